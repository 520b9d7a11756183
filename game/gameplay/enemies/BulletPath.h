#pragma once
// Whether a projectile's line of flight meets the player's body. The projectile
// is a small sphere, so its path is a swept sphere: a ray through its centre
// would call a path green that still grazes a limb with the projectile's edge,
// and the contact would then disagree with the colour the player was shown.
//
// The candidates are the colliders on the given layers (the physics world keeps
// that list until colliders come, go or change layer; no pose sync is needed, as
// each is measured from its transform as it stands): each is measured exactly
// against the path's segment, spheres and capsules in closed form, boxes by a
// search along the segment (the distance from a line to a convex shape has a
// single minimum).
#include <glm/glm.hpp>

#include "engine/core/Layers.h"

namespace Engine {
class Collider;
}

namespace BulletPath {

/// Shortest distance between the segment [a, b] and the collider's shape as it
/// stands now (0 when they overlap). A shape this code does not know is taken as
/// its world bounds.
float SegmentDistance(const Engine::Collider& collider, const glm::vec3& a, const glm::vec3& b);

/// A collider on the mask's layers that a sphere of `radius`, moving from
/// `origin` along the unit `direction` for `length`, would touch; null when the
/// path is clear. Bad input (a zero or broken direction, a length of 0 or less)
/// touches nothing.
Engine::Collider* SweepSphere(const glm::vec3& origin, const glm::vec3& direction, float radius, float length,
                              Engine::LayerMask mask);

} // namespace BulletPath
