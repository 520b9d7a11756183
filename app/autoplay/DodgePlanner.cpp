#include "app/autoplay/DodgePlanner.h"

#include <algorithm>
#include <string_view>

#include "engine/platform/Log.h"
#include "game/gameplay/enemies/Bullet.h"

namespace Evade {

namespace P = AutoplayPerception;

namespace {

/// The point that carries the rest of the stretch of body a bone belongs to.
BodyEffectors Companion(BodyEffectors part, std::string_view bone) {
    switch (part) {
    case BodyEffectors::Head: return BodyEffectors::Spine;
    case BodyEffectors::Spine: return bone == "Hips" ? BodyEffectors::None : BodyEffectors::Head;
    case BodyEffectors::RightHand:
    case BodyEffectors::LeftHand: return BodyEffectors::Head;
    case BodyEffectors::RightFoot:
    case BodyEffectors::LeftFoot: return bone.find("Upper") != std::string_view::npos ? BodyEffectors::Spine
                                                                                       : BodyEffectors::None;
    default: return BodyEffectors::None;
    }
}

/// Directions in the plane a drag moves a point in (square to the camera's view).
struct DragPlane {
    glm::vec3 view, right, up;
    /// Across a path: square to it and to the view (the camera's right when the path runs along the view).
    glm::vec3 Across(glm::vec3 path) const {
        const glm::vec3 c = glm::cross(path, view);
        return glm::length(c) > 0.2f ? glm::normalize(c) : right;
    }
    /// Down, as far as the plane has it.
    glm::vec3 Down() const {
        glm::vec3 down = glm::vec3(0, -1, 0) - view * glm::dot(glm::vec3(0, -1, 0), view);
        return glm::length(down) > 0.2f ? glm::normalize(down) : -up;
    }
};

DragPlane PlaneOf(const DodgeSituation& s) { return {s.view, s.right, s.up}; }

/// The whole body to one side, crouched or not: `side` is a unit vector across the paths.
Pose Shift(glm::vec3 side, glm::vec3 down, bool crouch) {
    Pose pose;
    auto limit = [](BodyEffectors p) { return P::DistanceLimit(p); };
    const float trunk = crouch ? 0.6f : 0.9f;
    for (BodyEffectors p : {BodyEffectors::Head, BodyEffectors::Spine})
        pose[static_cast<int>(p)] = side * trunk * limit(p) + (crouch ? down * 0.7f * limit(p) : glm::vec3(0.0f));
    // The limbs as far as the trunk goes, so that none is left across the paths.
    const float carried = 0.9f * limit(BodyEffectors::Head);
    for (BodyEffectors p : {BodyEffectors::RightHand, BodyEffectors::LeftHand})
        pose[static_cast<int>(p)] = side * carried + (crouch ? down * 0.3f : glm::vec3(0.0f));
    for (BodyEffectors p : {BodyEffectors::RightFoot, BodyEffectors::LeftFoot})
        pose[static_cast<int>(p)] = side * 0.8f * limit(BodyEffectors::Spine);
    return pose;
}

/// Tries for one part: its point in eight directions of the drag plane (the
/// first away from the path), alone and then with the point that carries the
/// rest of that stretch of body.
std::vector<Pose> PlanFor(const Pose& from, BodyEffectors part, std::string_view bone, glm::vec3 away, glm::vec3 along) {
    const BodyEffectors with = Companion(part, bone);
    const float reach = 0.9f * P::DistanceLimit(part);
    const float reachWith = with != BodyEffectors::None ? 0.9f * P::DistanceLimit(with) : 0.0f;
    const float k = 0.7071f;
    const glm::vec3 dirs[] = {away,   (away + along) * k,  (away - along) * k,  along,
                              -along, (-away + along) * k, (-away - along) * k, -away};
    std::vector<Pose> plan;
    for (const glm::vec3& d : dirs) {
        Pose p = from;
        p[static_cast<int>(part)] = d * reach;
        plan.push_back(p);
    }
    if (with != BodyEffectors::None)
        for (const glm::vec3& d : dirs) {
            Pose p = from;
            p[static_cast<int>(part)] = d * reach;
            p[static_cast<int>(with)] = d * reachWith;
            plan.push_back(p);
        }
    return plan;
}

} // namespace

void DodgePlanner::Reset() {
    plans_.clear();
    best_.clear();
    bestReds_ = 1 << 30;
    trying_ = false;
    shiftTried_ = 0;
    randomTries_ = 0;
    searchTries_ = 0;
    searches_ = 0;
    searchedBullets_ = 0;
}

std::optional<Pose> DodgePlanner::Next(const DodgeSituation& s) {
    const int reds = P::RedCount(s.bullets);
    Learn(s, reds);
    if (reds == 0) return std::nullopt;
    // A bullet meets the body's surface a little before it reaches its aim point,
    // so the last few seconds are for going back to the best pose found, whatever
    // is still untried.
    if (SecondsLeft(s) < std::min(3.0, s.dodgeSeconds * 0.15)) {
        if (!SamePose(s.current, best_)) return best_;
        return std::nullopt;
    }
    if (reds > bestReds_ && !SamePose(s.current, best_) && !HasIdeas())
        return best_;   // nothing more to try: back to the best pose found

    std::optional<Pose> next = NextTry(s, reds);
    if (!next) return std::nullopt;   // nothing left to try: hold the best pose
    // A try that needs no drag is no try: the paths it would be judged by are the ones just seen.
    trying_ = !SamePose(*next, s.current);
    return next;
}

void DodgePlanner::Learn(const DodgeSituation& s, int reds) {
    if (trying_) {   // the pose just tried: keep it when it helped, else back to the best
        trying_ = false;
        // A worse pose is not undone first: the next try starts from the best one
        // and moves only the points that differ from where they are now.
        if (reds < bestReds_) {
            best_ = s.current;
            bestReds_ = reds;
            plans_.clear();   // what is left to try is tried from here
            randomTries_ = 0;
            searchTries_ = 0;   // and the joint search, on the body read where it now stands
        }
    } else if (reds != bestReds_ && SamePose(s.current, best_)) {
        bestReds_ = reds;   // new bullets, or old ones gone
    }
}

double DodgePlanner::SecondsLeft(const DodgeSituation& s) {
    double left = s.timerLeft;
    // And the bullets themselves: real seconds until the nearest red one is at the body.
    for (const auto& b : s.bullets)
        if (b.red && s.timeScale > 0.0) {
            const double togo = std::max(0.0, static_cast<double>(b.distance) - 0.4);
            left = std::min(left, togo / (s.bulletSpeed * s.timeScale));
        }
    return left;
}

std::optional<Pose> DodgePlanner::NextTry(const DodgeSituation& s, int reds) {
    if (s.bullets.size() != searchedBullets_) {   // bullets came or went: the search starts over
        searchedBullets_ = s.bullets.size();
        searchTries_ = 0;
        searches_ = 0;
    }
    // The joint search first: it costs no game time to think, and a pose it
    // finds clears the volley in one set of drags, which a short dodge timer
    // (five seconds in a challenge) needs. Then the whole body across the paths
    // and the parts one at a time, for what the model of the body gets wrong.
    std::optional<Pose> next = SearchedTry(s, reds);
    if (!next && shiftTried_ < 8) return WholeBodyTry(s);
    if (!next) next = PartTry(s, reds);
    if (!next && reds > 0) next = RandomTry(s, reds);
    return next;
}

std::optional<Pose> DodgePlanner::SearchedTry(const DodgeSituation& s, int reds) {
    if (!s.model || searchTries_ >= kSearchTries) return std::nullopt;
    Autoplay::PoseProblem problem = *s.model;
    // The clearance grows with every search for these bullets, not only since the
    // last better pose: a model that keeps calling clear what the game colours red
    // is asked for more room each time (up to six margins).
    problem.margin = kSearchMargin * static_cast<float>(1 + std::min(searches_, 5));
    ++searchTries_;
    ++searches_;
    const Autoplay::PoseAnswer answer = Autoplay::SearchPose(problem, random_());
    Pose pose;
    for (BodyEffectors p : kPoseParts) pose[static_cast<int>(p)] = answer.offsets[static_cast<int>(p) - 1];
    if (trace_)
        Engine::LogInfo("Autoplay: " + std::to_string(reds) + " red; joint search " + std::to_string(searchTries_) +
                        " (the model has " + std::to_string(Autoplay::Evaluate(problem, problem.current).touching) +
                        " touching here, " + std::to_string(answer.touching) + " there)");
    if (SamePose(pose, s.current)) return std::nullopt;
    return pose;
}

Pose DodgePlanner::WholeBodyTry(const DodgeSituation& s) {
    const DragPlane plane = PlaneOf(s);
    glm::vec3 paths(0.0f);
    for (const auto& b : s.bullets)
        if (b.red) paths += b.bullet->GetDirection();
    const glm::vec3 a = plane.Across(glm::length(paths) > 1e-3f ? glm::normalize(paths) : s.view);
    const glm::vec3 b = glm::normalize(glm::cross(s.view, a));
    const int k = shiftTried_++;
    if (trace_) Engine::LogInfo("Autoplay: whole body, try " + std::to_string(shiftTried_));
    const float d = 0.7071f;
    const glm::vec3 sides[] = {a, -a, b, -b, (a + b) * d, (a - b) * d, (-a + b) * d, (-a - b) * d};
    return Shift(sides[k], plane.Down(), false);
}

std::optional<Pose> DodgePlanner::PartTry(const DodgeSituation& s, int reds) {
    const DragPlane plane = PlaneOf(s);
    for (const auto& b : s.bullets) {
        if (!b.red || b.touches == BodyEffectors::None) continue;
        const auto key = std::make_pair(static_cast<const void*>(b.bullet), b.bone);
        auto it = plans_.find(key);
        if (it == plans_.end()) {
            // Away from the path: the side of it the bone stands on, on the screen.
            const glm::vec3 o = b.bullet->transform()->position(), d = b.bullet->GetDirection();
            const glm::vec3 closest = o + d * glm::dot(b.bonePosition - o, d);
            glm::vec3 away = plane.Across(d);
            if (glm::dot(b.bonePosition - closest, away) < -0.02f) away = -away;
            const glm::vec3 along = glm::normalize(glm::cross(s.view, away));
            it = plans_.emplace(key, std::make_pair(PlanFor(best_, b.touches, b.bone, away, along), size_t{0})).first;
        }
        auto& [plan, at] = it->second;
        if (at >= plan.size()) continue;   // out of ideas for this one
        if (trace_)
            Engine::LogInfo("Autoplay: " + std::to_string(reds) + " red; path meets " + b.bone + ", try " +
                            std::to_string(at + 1) + " of " + std::to_string(plan.size()));
        return plan[at++];
    }
    return std::nullopt;
}

std::optional<Pose> DodgePlanner::RandomTry(const DodgeSituation& s, int reds) {
    // Out of planned tries: random poses near the best one (the part a red path
    // meets and one or two others), still keeping only what helps.
    const P::SeenBullet* red = nullptr;
    for (const auto& b : s.bullets)
        if (b.red && b.touches != BodyEffectors::None) red = &b;
    if (!red) return std::nullopt;
    const DragPlane plane = PlaneOf(s);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> anyPart(0, 5), extra(0, 2);
    const glm::vec3 a = plane.Across(red->bullet->GetDirection());
    const glm::vec3 b = glm::normalize(glm::cross(s.view, a));
    Pose p = best_;
    auto jiggle = [&](BodyEffectors part) {
        glm::vec2 r(unit(random_), unit(random_));
        if (glm::length(r) > 1.0f) r /= glm::length(r);
        p[static_cast<int>(part)] = (a * r.x + b * r.y) * 0.9f * P::DistanceLimit(part);
    };
    jiggle(red->touches);
    const BodyEffectors with = Companion(red->touches, red->bone);
    if (with != BodyEffectors::None) jiggle(with);
    for (int i = extra(random_); i > 0; --i) jiggle(kPoseParts[anyPart(random_)]);
    if (randomTries_ >= kRandomTries) return std::nullopt;
    ++randomTries_;
    if (trace_) Engine::LogInfo("Autoplay: " + std::to_string(reds) + " red; a random pose");
    return p;
}

} // namespace Evade
