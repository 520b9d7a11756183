/*
 * Solves a two-bone limb in closed form and takes back earlier solver output from a list of
 * transforms. SolveTwoBone writes rotations only: upper first, then lower from the joint positions
 * that result. PoseGuard works on local values and expects the order Restore, Begin, solve, then
 * Commit or Forget.
 */
#include "engine/ik/IKMath.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void SolveTwoBone(Transform* upper, Transform* lower, Transform* end, const glm::vec3& goal,
                  const glm::vec3& bendHint, float reachLimit) {
    if (!upper || !lower || !end) return;
    const glm::vec3 a = upper->position(), b = lower->position(), c = end->position();
    const float l1 = glm::length(b - a), l2 = glm::length(c - b);
    if (l1 < 1e-6f || l2 < 1e-6f) return;
    glm::vec3 d = goal - a;
    float dist = glm::length(d);
    // The negated comparison also returns on a NaN distance, before any rotation is written.
    if (!(dist > 1e-6f)) return;
    const glm::vec3 dir = d / dist;
    const float maxReach = (l1 + l2) * std::clamp(reachLimit, 0.01f, 1.0f);
    // Capped by maxReach because std::clamp needs low <= high: lengths 3 and 1 with a limit of 0.4
    // bring 2.0001 down to 1.6.
    const float minReach = std::min(std::abs(l1 - l2) + 1e-4f, maxReach);
    dist = std::clamp(dist, minReach, maxReach);

    // Keep the limb's own bend plane; fall back to the hint when it is straight.
    glm::vec3 perp = (b - a) - glm::dot(b - a, dir) * dir;
    if (glm::length(perp) < 1e-3f * l1) {
        perp = bendHint - glm::dot(bendHint, dir) * dir;
        if (glm::length(perp) < 1e-6f) {
            glm::vec3 any = std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
            perp = any - glm::dot(any, dir) * dir;
        }
    }
    const glm::vec3 bendDir = glm::normalize(perp);

    // Law of cosines for the angle at a: lengths 3 and 4 with dist 5 give cosA 0.6 and sinA 0.8,
    // so newB lies 1.8 along dir and 2.4 along bendDir.
    const float cosA = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0f, 1.0f);
    const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const glm::vec3 newB = a + dir * (l1 * cosA) + bendDir * (l1 * sinA);

    upper->SetRotation(FromToRotation(b - a, newB - a) * upper->rotation());
    // Read again because turning upper has moved both joints.
    const glm::vec3 b2 = lower->position(), c2 = end->position();
    const glm::vec3 goalC = a + dir * dist;
    lower->SetRotation(FromToRotation(c2 - b2, goalC - b2) * lower->rotation());
}

void PoseGuard::Add(Transform* t, bool withPosition) {
    if (!t) return;
    Entry e;
    e.t = Ref<Transform>(t);
    e.withPosition = withPosition;
    entries_.push_back(e);
}

void PoseGuard::Restore() {
    for (auto& e : entries_) {
        Transform* t = e.t.Get();
        if (!t || !e.committed) continue;
        // The match must be exact, and rotation and position are judged separately, so a newly
        // animated value is kept.
        if (t->localRotation() == e.outRot) t->SetLocalRotation(e.inRot);
        if (e.withPosition && t->localPosition() == e.outPos) t->SetLocalPosition(e.inPos);
    }
}

void PoseGuard::Begin() {
    for (auto& e : entries_)
        if (Transform* t = e.t.Get()) {
            e.inRot = t->localRotation();
            e.inPos = t->localPosition();
        }
}

void PoseGuard::Forget() {
    for (auto& e : entries_) e.committed = false;
}

void PoseGuard::Commit() {
    for (auto& e : entries_)
        if (Transform* t = e.t.Get()) {
            e.outRot = t->localRotation();
            e.outPos = t->localPosition();
            e.committed = true;
        }
}

} // namespace Engine
