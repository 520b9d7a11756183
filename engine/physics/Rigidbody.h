#pragma once
// A rigid body: makes its object (and the colliders on it and below it that have
// no nearer body) move under forces, or, when kinematic, follow its transform
// and push others. A plain component following its object's activation.
//
// Transforms and bodies stay in step both ways: before each physics step the
// world reads every kinematic body's transform (and a dynamic body's, when
// something else moved it since the last step: a teleport); after the step it
// writes every awake dynamic body's pose back.
//
// Impulses and velocity changes act at once (the velocity reads back changed);
// forces and accelerations gather until the next step and act over it.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

namespace detail {
struct PhysicsRegistration;
struct BodyState;
class PhysicsWorld;
}

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;
    const char* TypeName() const override { return "Rigidbody"; }

    /// Kilograms. A zero, negative or broken mass is warned about and clamped to kMinMass.
    float mass() const { return mass_; }
    void SetMass(float kg);
    static constexpr float kMinMass = 1e-3f;

    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);

    /// Linear drag per second (0 = none) and angular drag.
    float drag() const { return drag_; }
    void SetDrag(float value);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float value);

    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    /// Radians per second about the world axes.
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);

    /// The body's placement (its object's world position and rotation).
    glm::vec3 position() const;
    glm::quat rotation() const;
    /// Places the object; a kinematic body sweeps there during the next step, a dynamic one teleports.
    void MovePosition(const glm::vec3& p);
    void MoveRotation(const glm::quat& q);

    /// Centre of mass in world space (the mean of the attached colliders' centres).
    glm::vec3 worldCenterOfMass() const;
    /// Velocity of the body at a world point.
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// A force in the body's own axes.
    void AddRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    /// A force applied at a world point (it also turns the body).
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
    /// A blast at `position`: the body is pushed along the line from the blast
    /// (lowered by `upwardsModifier`, which lifts what it throws) to the nearest
    /// point of its bounds, with a strength falling linearly from `force` at the
    /// centre to 0 at `radius`. Nothing happens beyond the radius; a radius of 0
    /// means the full force at any distance.
    void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    /// Solid bodies of one group (not 0) never touch each other: the parts of one
    /// ragdoll, which its joints hold together and apart. 0, the default, is no group.
    uint64_t collisionGroup() const { return collisionGroup_; }
    void SetCollisionGroup(uint64_t group);

protected:
    void OnOwnerActivated() override;
    void OnOwnerDeactivated() override;

private:
    friend class detail::PhysicsWorld;
    friend struct detail::PhysicsRegistration;
    /// True (after a warning naming the object) when v has a NaN or infinity.
    bool RejectNonFinite(const glm::vec3& v, const char* what) const;
    void ApplyForce(const glm::vec3& force, ForceMode mode);
    /// The mass, clamped (with a warning naming the object) when a template or a caller set a bad one.
    float SafeMass();

    float mass_ = 1.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    uint64_t collisionGroup_ = 0;
    // Velocities while the body is outside the world (kept for when it enters).
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    std::unique_ptr<detail::BodyState> state_;
};

} // namespace Engine
