/*
 * Turns a wanted pose into finger drags, one control point at a time. GoTo queues the parts that
 * differ from pose_, and Step, run once a frame, steers the active drag, starts the next or counts
 * down the wait. Targets are offsets from starts_, so NoteStarts must come before the drags.
 * NotePose then measures what was reached, which the next GoTo compares with.
 */
#include "app/autoplay/BodyDrags.h"

#include <algorithm>

#include "app/autoplay/BotFinger.h"
#include "app/autoplay/Perception.h"
#include "engine/core/GameObject.h"

namespace Evade {

namespace P = AutoplayPerception;

void BodyDrags::Reset() {
    starts_.clear();
    moves_.clear();
    pose_.clear();
    wait_ = 0;
    drag_ = {};
}

bool BodyDrags::Step(bool onBeam) {
    if (drag_.active) {
        Continue();
        return true;
    }
    if (!moves_.empty()) {
        const auto [part, offset] = moves_.front();
        moves_.erase(moves_.begin());
        // Start may give up without a drag; the move is then dropped, yet the frame still counts
        // as taken.
        Start(part, offset, onBeam);
        return true;
    }
    if (wait_ > 0) {   // let the body follow and the paths be tested again
        --wait_;
        return true;
    }
    return false;
}

void BodyDrags::NoteStarts() {
    for (BodyEffectors p : kPoseParts)
        if (!starts_.count(static_cast<int>(p)))
            if (Engine::GameObject* point = P::ControlPointOf(p)) starts_[static_cast<int>(p)] = point->transform()->position();
}

void BodyDrags::GoTo(const Pose& pose) {
    for (BodyEffectors p : kPoseParts) {
        const glm::vec3 want = OffsetOf(pose, p);
        // Compared with the pose last measured, not with moves still queued, so a second call
        // before the queue empties can queue a part twice.
        if (glm::length(want - OffsetOf(pose_, p)) > kPoseTolerance) moves_.push_back({p, want});
    }
}

void BodyDrags::Start(BodyEffectors part, glm::vec3 offset, bool onBeam) {
    Engine::GameObject* point = P::ControlPointOf(part);
    const auto target = PointTarget(part, offset, onBeam);
    if (!point || !target) return;
    const auto from = P::ToScreen(point->transform()->position());
    if (!from) return;
    drag_ = {};
    drag_.active = true;
    drag_.part = part;
    drag_.target = *target;
    drag_.last = point->transform()->position();
    finger_.Down(glm::vec2(*from));
}

void BodyDrags::Continue() {
    Engine::GameObject* point = P::ControlPointOf(drag_.part);
    const auto at = point ? P::ToScreen(point->transform()->position()) : std::nullopt;
    const auto to = P::ToScreen(drag_.target);
    ++drag_.step;
    bool done = !at || !to || drag_.step > Drag::kMaxSteps;
    // Step 1 has only the finger's landing behind it, so there is no move to judge yet.
    if (!done && drag_.step > 1) {
        // The point did not follow the last move: refused, or another point was taken.
        const glm::vec3 now = point->transform()->position();
        if (glm::length(now - drag_.last) < 1e-4f) ++drag_.stuck;
        else drag_.stuck = 0;
        drag_.last = now;
        if (drag_.stuck >= 2) done = true;
    }
    if (!done) {
        const glm::vec2 togo = glm::vec2(*to) - glm::vec2(*at);
        if (glm::length(togo) < 2.0f || glm::length(point->transform()->position() - drag_.target) < 0.02f)
            done = true;
        else
            finger_.MoveTo(finger_.Position() + togo * (glm::length(togo) > 400.0f ? 400.0f / glm::length(togo) : 1.0f));
    }
    if (!done) return;
    finger_.Up();
    drag_.active = false;
    // Counted down only once the queue is empty, since Step looks at moves_ first.
    wait_ = 2;
    NotePose();
}

void BodyDrags::NotePose() {
    // Where every point is now, not where this drag meant to put one: a finger that
    // came down where two points overlap may have taken the other one.
    for (BodyEffectors p : kPoseParts) {
        const int key = static_cast<int>(p);
        Engine::GameObject* each = P::ControlPointOf(p);
        if (each && starts_.count(key)) {
            const glm::vec3 offset = each->transform()->position() - starts_[key];
            // A tiny offset is skipped for a part without an entry, but a part back at its start
            // must overwrite its old one.
            if (glm::length(offset) > 1e-3f || pose_.count(key)) pose_[key] = offset;
        }
    }
}

std::optional<glm::vec3> BodyDrags::PointTarget(BodyEffectors part, glm::vec3 offset, bool onBeam) const {
    const auto start = starts_.find(static_cast<int>(part));
    if (start == starts_.end()) return std::nullopt;
    const float len = glm::length(offset);
    float cap = 0.9f * P::DistanceLimit(part);
    if (IsFoot(part) && onBeam) cap = std::min(cap, 0.17f);   // under the 0.2 that frees a foot
    // Shortens the offset but keeps its direction: with a cap of 0.17, a length of 0.34 is halved.
    if (len > cap) offset *= cap / len;
    return start->second + offset;
}

} // namespace Evade
