#pragma once
// Small value types shared by the physics layer and its callers: rays, hits,
// contacts, the collision record handed to behaviours, and the enumerations
// (each with its name table, because templates store the names).
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <string_view>

#include <glm/glm.hpp>

namespace Engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};   ///< half the size
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    bool Contains(const glm::vec3& p) const;
    glm::vec3 ClosestPoint(const glm::vec3& p) const;
};

/// A half-line. The direction is kept normalised by the constructor.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    Ray() = default;
    Ray(const glm::vec3& o, const glm::vec3& d);
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// What a ray cast found. Pointers are valid for the current call only.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;   ///< the body the collider is attached to, if any
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};           ///< surface normal at the point, facing the ray
    float distance = 0.0f;            ///< along the ray from its origin
    Transform* transform() const;
    GameObject* gameObject() const;
};

/// One point of a contact between two colliders, as seen from `thisCollider`.
struct ContactPoint {
    glm::vec3 point{0.0f};       ///< on the other collider's surface
    glm::vec3 normal{0.0f};      ///< from the other collider towards this one
    float separation = 0.0f;     ///< negative when the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// A solid contact handed to OnCollisionEnter/Stay/Exit. Everything in it
/// (the contact array included) is valid only during that call.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    Rigidbody* rigidbody = nullptr;    ///< the other collider's body, if any
    glm::vec3 relativeVelocity{0.0f};  ///< other body's velocity minus this one's
    glm::vec3 impulse{0.0f};           ///< total impulse the solver applied on this side
    const ContactPoint* contactData = nullptr;
    int contactCount = 0;

    GameObject* gameObject() const;
    Transform* transform() const;
    std::span<const ContactPoint> contacts() const {
        return {contactData, static_cast<size_t>(contactCount)};
    }
    /// Contact i; a default point when out of range.
    ContactPoint GetContact(int i) const;
};

/// How AddForce and its relatives change a body's motion.
enum class ForceMode : uint8_t {
    Force = 0,           ///< newtons, spread over the next step (uses mass)
    Acceleration = 1,    ///< metres per second squared over the next step (ignores mass)
    Impulse = 2,         ///< newton-seconds, at once (uses mass)
    VelocityChange = 3,  ///< metres per second, at once (ignores mass)
};
const char* ForceModeName(ForceMode mode);
std::span<const std::pair<ForceMode, const char*>> ForceModeNames();
std::optional<ForceMode> ForceModeFromName(std::string_view name);

/// Axes a rigid body may not move along or turn about (world axes), as flags.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}
/// The name of a single value or a named combination ("FreezeRotation"); "" for other mixes.
const char* RigidbodyConstraintsName(RigidbodyConstraints c);
std::span<const std::pair<RigidbodyConstraints, const char*>> RigidbodyConstraintsNames();
std::optional<RigidbodyConstraints> RigidbodyConstraintsFromName(std::string_view name);

/// Whether one query sees trigger colliders.
enum class QueryTriggerInteraction : uint8_t {
    UseGlobal = 0,   ///< follow Physics::queriesHitTriggers()
    Ignore = 1,
    Collide = 2,
};
const char* QueryTriggerInteractionName(QueryTriggerInteraction q);
std::span<const std::pair<QueryTriggerInteraction, const char*>> QueryTriggerInteractionNames();
std::optional<QueryTriggerInteraction> QueryTriggerInteractionFromName(std::string_view name);

/// Which sides of a character controller touched something during its last move (flags).
enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}
const char* CollisionFlagsName(CollisionFlags f);
std::span<const std::pair<CollisionFlags, const char*>> CollisionFlagsNames();
std::optional<CollisionFlags> CollisionFlagsFromName(std::string_view name);

} // namespace Engine
