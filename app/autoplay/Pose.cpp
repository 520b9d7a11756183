/*
 * Reads and compares poses by offset, so a part missing from the map equals one stored with a zero
 * offset.
 */
#include "app/autoplay/Pose.h"

namespace Evade {

glm::vec3 OffsetOf(const Pose& pose, BodyEffectors part) {
    const auto it = pose.find(static_cast<int>(part));
    return it != pose.end() ? it->second : glm::vec3(0.0f);
}

bool SamePose(const Pose& a, const Pose& b) {
    // A gap of exactly the tolerance still counts as the same.
    for (BodyEffectors p : kPoseParts)
        if (glm::length(OffsetOf(a, p) - OffsetOf(b, p)) > kPoseTolerance) return false;
    return true;
}

} // namespace Evade
