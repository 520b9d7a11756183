/*
 * Holds the logic behind the small physics value types: box tests, ray normalising, and the way
 * from a hit or collision to the object that owns the collider. It also keeps one constant table
 * per enumeration, and the list, value-to-name and name-to-value functions of that enumeration all
 * read the same table, so a new enumerator needs one new row here. The tables have static storage,
 * so the returned spans stay valid for the whole run.
 */
#include "engine/physics/PhysicsTypes.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/NameTables.h"

namespace Engine {

namespace {

constexpr std::pair<ForceMode, const char*> kForceModes[] = {
    {ForceMode::Force, "Force"},
    {ForceMode::Acceleration, "Acceleration"},
    {ForceMode::Impulse, "Impulse"},
    {ForceMode::VelocityChange, "VelocityChange"},
};

// Named combinations have rows beside the single flags: FreezePosition is 2 + 4 + 8 = 14. A mix
// such as X and Y position, 6, matches no row.
constexpr std::pair<RigidbodyConstraints, const char*> kConstraints[] = {
    {RigidbodyConstraints::None, "None"},
    {RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
    {RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
    {RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
    {RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
    {RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
    {RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
    {RigidbodyConstraints::FreezePosition, "FreezePosition"},
    {RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
    {RigidbodyConstraints::FreezeAll, "FreezeAll"},
};

constexpr std::pair<QueryTriggerInteraction, const char*> kQueryTriggers[] = {
    {QueryTriggerInteraction::UseGlobal, "UseGlobal"},
    {QueryTriggerInteraction::Ignore, "Ignore"},
    {QueryTriggerInteraction::Collide, "Collide"},
};

// Single flags only: a move that touched Sides and Below has the value 5, which is not in the
// table.
constexpr std::pair<CollisionFlags, const char*> kCollisionFlags[] = {
    {CollisionFlags::None, "None"},
    {CollisionFlags::Sides, "Sides"},
    {CollisionFlags::Above, "Above"},
    {CollisionFlags::Below, "Below"},
};

} // namespace

// Both ends are inclusive, so a point on a face is inside and a box with zero extents still
// contains its centre.
bool Bounds::Contains(const glm::vec3& p) const {
    glm::vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Clamps each axis on its own, so a point inside comes back unchanged. For a box at the origin
// with extents of 1, (3, 0.5, -2) gives (1, 0.5, -1).
glm::vec3 Bounds::ClosestPoint(const glm::vec3& p) const { return glm::clamp(p, min(), max()); }

Ray::Ray(const glm::vec3& o, const glm::vec3& d) : origin(o) {
    // The length is tested before dividing, because dividing a zero vector by its length would
    // give NaN.
    float len = glm::length(d);
    // A zero or broken direction is kept as it is so that queries can refuse it loudly.
    direction = (std::isfinite(len) && len > 1e-12f) ? d / len : d;
}

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

GameObject* Collision::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? collider->transform() : nullptr; }
// An exit collision carries no contacts, so asking it for contact 0 lands here and yields a
// default point with null colliders.
ContactPoint Collision::GetContact(int i) const {
    if (i < 0 || i >= contactCount || !contactData) return {};
    return contactData[i];
}

std::span<const std::pair<ForceMode, const char*>> ForceModeNames() { return kForceModes; }
std::span<const std::pair<RigidbodyConstraints, const char*>> RigidbodyConstraintsNames() { return kConstraints; }
std::span<const std::pair<QueryTriggerInteraction, const char*>> QueryTriggerInteractionNames() {
    return kQueryTriggers;
}
std::span<const std::pair<CollisionFlags, const char*>> CollisionFlagsNames() { return kCollisionFlags; }

const char* ForceModeName(ForceMode m) { return NameIn(kForceModes, m); }
std::optional<ForceMode> ForceModeFromName(std::string_view n) { return ValueIn(kForceModes, n); }

const char* RigidbodyConstraintsName(RigidbodyConstraints c) { return NameIn(kConstraints, c); }
std::optional<RigidbodyConstraints> RigidbodyConstraintsFromName(std::string_view n) {
    return ValueIn(kConstraints, n);
}

const char* QueryTriggerInteractionName(QueryTriggerInteraction q) { return NameIn(kQueryTriggers, q); }
std::optional<QueryTriggerInteraction> QueryTriggerInteractionFromName(std::string_view n) {
    return ValueIn(kQueryTriggers, n);
}

const char* CollisionFlagsName(CollisionFlags f) { return NameIn(kCollisionFlags, f); }
std::optional<CollisionFlags> CollisionFlagsFromName(std::string_view n) { return ValueIn(kCollisionFlags, n); }

} // namespace Engine
