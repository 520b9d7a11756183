#pragma once
// A pose of the player's body as the bot sets it in dodge mode: for each body
// part, the world offset of its control point from where dodge mode put it.
// A part left out stands where it was put.
#include <map>

#include <glm/glm.hpp>

#include "game/GameTypes.h"

namespace Evade {

using Pose = std::map<int, glm::vec3>;   ///< body part -> world offset of its point

/// The six body parts with a control point, in the order the bot moves them.
inline constexpr BodyEffectors kPoseParts[] = {BodyEffectors::Head,      BodyEffectors::Spine,
                                               BodyEffectors::RightHand, BodyEffectors::LeftHand,
                                               BodyEffectors::RightFoot, BodyEffectors::LeftFoot};

/// How near a point must be to its place for a drag to leave it alone.
inline constexpr float kPoseTolerance = 0.02f;

/// A part's offset in a pose (zero when it is left out).
glm::vec3 OffsetOf(const Pose& pose, BodyEffectors part);
/// The same pose within what a drag can place a point to.
bool SamePose(const Pose& a, const Pose& b);
inline bool IsFoot(BodyEffectors p) { return p == BodyEffectors::RightFoot || p == BodyEffectors::LeftFoot; }

} // namespace Evade
