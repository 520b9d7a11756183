#pragma once
// What the bot's dodge pose search is given, read from the world as it stands:
// the player's ragdoll parts as capsules, each end weighted by how the full-body
// solver carries it with the six control points; the paths of the bullets in
// flight; and where each point may be dragged (in the plane square to the
// camera's view, within the game's limits, a foot on a beam short of the
// distance that frees it). Reading only: nothing here changes the world.
#include <array>
#include <map>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "app/autoplay/PoseSearch.h"

namespace Evade::Autoplay {

/// How far the bot drags a point: a little short of the limit, so a drag is never refused.
inline constexpr float kReachShare = 0.9f;
/// A foot on a beam stays under the 0.2 from its start that frees it.
inline constexpr float kBeamFootReach = 0.17f;

/// How the solver carries a bone's own joint and the joint at its far end with
/// the points; by the rig's bone names (none for a bone the rig does not have).
struct BoneCarry {
    PointWeights joint{}, end{};
};
std::optional<BoneCarry> CarryOfBone(std::string_view bone);

/// The search's problem for the body as it stands now. `starts` are where dodge
/// mode put each point (by PosePoint index), `pose` the offsets from them the
/// points have now. None without a camera or a body to read.
std::optional<PoseProblem> ReadPoseProblem(const std::array<std::optional<glm::vec3>, kPointCount>& starts,
                                           const PoseOffsets& pose, bool onBeam, float margin);

/// How far a bullet swept from `from` to `to` (a sphere of `radius`) passes from the
/// surface of the player's body as its ragdoll's colliders stand now (negative
/// inside it); none without a body to read.
std::optional<float> GapToPlayer(const glm::vec3& from, const glm::vec3& to, float radius);

} // namespace Evade::Autoplay
