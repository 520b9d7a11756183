#pragma once
// How the bot puts the body into a pose in dodge mode: one drag of one control
// point at a time, as a finger does it. A drag steers: every frame the finger
// moves by what is left between the point and its target on the screen, so a
// camera that swings or a depth that differs a little does not leave the point
// short. It ends there, or when the point stops following (a move past its
// limit is refused). After the last drag the body gets two frames to follow
// before the paths are looked at again.
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/autoplay/Pose.h"

namespace Evade {

class BotFinger;

class BodyDrags {
public:
    explicit BodyDrags(BotFinger& finger) : finger_(finger) {}

    /// A new dodge: nothing queued, no point placed yet.
    void Reset();
    /// Forgets a drag under way (a new phase: its finger has been lifted).
    void CancelDrag() { drag_ = {}; }

    /// Carries on with the drags (or the wait after them). True when this frame
    /// was taken by them; false when the body stands and the paths can be read.
    bool Step(bool onBeam);
    /// Notes where dodge mode put each point not noted yet (offsets count from there).
    void NoteStarts();
    /// Queues the drags that take the body from the pose it has to this one.
    void GoTo(const Pose& pose);
    /// Where the points stand now, as offsets from their starts.
    const Pose& Current() const { return pose_; }
    /// Where dodge mode put each point, by body part.
    const std::map<int, glm::vec3>& Starts() const { return starts_; }

private:
    struct Drag {
        bool active = false;
        BodyEffectors part = BodyEffectors::None;
        glm::vec3 target{0.0f}, last{0.0f};
        int step = 0, stuck = 0;
        static constexpr int kMaxSteps = 10;
    };

    void Start(BodyEffectors part, glm::vec3 offset, bool onBeam);
    void Continue();
    /// Where every point is now, after a drag.
    void NotePose();
    /// Where a part's point goes for an offset, or none before dodge mode placed it.
    std::optional<glm::vec3> PointTarget(BodyEffectors part, glm::vec3 offset, bool onBeam) const;

    BotFinger& finger_;
    Drag drag_;
    std::vector<std::pair<BodyEffectors, glm::vec3>> moves_;
    Pose pose_;
    std::map<int, glm::vec3> starts_;
    int wait_ = 0;
};

} // namespace Evade
