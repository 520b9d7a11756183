#pragma once
// What the bot plans in dodge mode: the next pose to try, found by trial and
// error as a player does it — set the points one way, look at the paths, keep
// what made fewer of them red. First, while the model of the body it is shown
// lasts, a search over all six points together for a pose that keeps every
// part off every path (PoseSearch), tried like any other and asked again from
// every pose that made fewer paths red; then the whole-body tries below.
//
// A drag moves a point in the plane square to the camera's view, so every
// direction here lies in it: "across" a path is the one of those square to the
// path, "along" the other. The first tries carry the whole body across the
// paths (every point the same way, the hands and feet as far as the trunk so
// that no limb is left behind in them), one way, the other, up, down and the
// four ways between. Then the nearest red path's bone gets its own tries: its
// point in eight directions, first away from the path, then the same with the
// point that carries the rest of that stretch of body (the shoulders for the
// chest, the hips for the head). Then random poses near the best one. Each try
// starts from the best pose so far; a worse one is left as soon as the next is
// set. In the last seconds of the dodge timer the body goes back to the best
// pose found.
//
// The planner only reads what it is shown (DodgeSituation) and answers with a
// pose; BodyDrags carries the pose out and the bot decides when to ask.
#include <cstddef>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/autoplay/Perception.h"
#include "app/autoplay/Pose.h"
#include "app/autoplay/PoseSearch.h"

namespace Evade {

/// What the planner is shown once the body stands still after the last drags.
struct DodgeSituation {
    /// The bullets in flight, nearest to their aim point first.
    std::vector<AutoplayPerception::SeenBullet> bullets;
    /// The pose the body has now.
    Pose current;
    /// The camera's forward, right and up directions (drags move in the plane square to forward).
    glm::vec3 view{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    /// The dodge timer: its length and what is left of it, in real seconds.
    double dodgeSeconds = 5.0, timerLeft = 5.0;
    /// The time scale now, and how fast a bullet flies in game units per second.
    double timeScale = 1.0, bulletSpeed = 1.0;
    /// The body, the paths and the points' reach as the search models them (none: not read).
    std::optional<Autoplay::PoseProblem> model;
};

class DodgePlanner {
public:
    /// `random` is the bot's generator (shared, so a run is a function of its seed);
    /// `trace` writes every decision to the log.
    DodgePlanner(std::mt19937_64& random, bool trace) : random_(random), trace_(trace) {}

    /// A new dodge: nothing tried, no best pose.
    void Reset();
    /// The pose to take next (a try, or back to the best one), or none to hold
    /// the pose the body has.
    std::optional<Pose> Next(const DodgeSituation& s);

    /// Random poses tried in one dodge before the best one found is held.
    static constexpr int kRandomTries = 40;
    /// Rounds of the joint search for the same bullets, each on the body read
    /// where the last one left it, asking a wider clearance each time for what
    /// the model does not know.
    static constexpr int kSearchTries = 4;
    static constexpr float kSearchMargin = 0.03f;

private:
    /// Keeps the pose just tried when it made fewer paths red.
    void Learn(const DodgeSituation& s, int reds);
    /// Real seconds until the pose must stand: the timer, or the nearest red bullet.
    static double SecondsLeft(const DodgeSituation& s);
    std::optional<Pose> NextTry(const DodgeSituation& s, int reds);
    std::optional<Pose> SearchedTry(const DodgeSituation& s, int reds);
    Pose WholeBodyTry(const DodgeSituation& s);
    std::optional<Pose> PartTry(const DodgeSituation& s, int reds);
    std::optional<Pose> RandomTry(const DodgeSituation& s, int reds);
    bool HasIdeas() const { return randomTries_ < kRandomTries; }

    std::mt19937_64& random_;
    bool trace_ = false;
    /// Per red path (bullet, bone met): the tries planned for it and how many were made.
    std::map<std::pair<const void*, std::string>, std::pair<std::vector<Pose>, size_t>> plans_;
    Pose best_;
    int bestReds_ = 1 << 30;
    bool trying_ = false;
    int shiftTried_ = 0;
    int randomTries_ = 0;
    int searchTries_ = 0;
    int searches_ = 0;   ///< joint searches for the bullets in flight, in all
    size_t searchedBullets_ = 0;
};

} // namespace Evade
