#pragma once
// What an enemy drives of its character: the animator (three layers by index:
// 0 base, 1 aiming, 2 idle animation; triggers by name; root motion), the aim
// IK (kept at weight 0) and the active ragdoll (kinematic or active while
// alive, limp when killed, hit receivers on its parts). The enemy asks nothing
// more of the character than these interfaces. It takes a component that
// implements one as it is; otherwise it wraps the engine's Animator, AimIK and
// Ragdoll of the character with the adapters below.
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

namespace Engine {
class AimIK;
class Animator;
class Ragdoll;
class Rigidbody;
class Transform;
}

class IEnemyAnimator {
public:
    virtual ~IEnemyAnimator() = default;
    virtual void SetTrigger(std::string_view name) = 0;
    virtual void SetLayerWeight(int layer, float weight) = 0;
    virtual void SetApplyRootMotion(bool on) = 0;
    /// The transform root motion moves (the character model); none when nothing moves.
    virtual Engine::Transform* Body() const { return nullptr; }
};

class IEnemyAimIK {
public:
    virtual ~IEnemyAimIK() = default;
    virtual void SetAimWeight(float weight) = 0;
};

class IEnemyRagdoll {
public:
    virtual ~IEnemyRagdoll() = default;
    virtual void SetKinematicMode() = 0;
    virtual void SetActiveMode() = 0;
    /// The body goes limp.
    virtual void KillRagdoll() = 0;
    /// Every part stops: velocities of the muscles and of their rigid bodies.
    virtual void ClearVelocities() = 0;
    /// The bone the first part follows.
    virtual Engine::Transform* RootTarget() const = 0;
    /// Whether a part of this ragdoll has this rigid body (and so a hit receiver).
    virtual bool HasHitReceiver(const Engine::Rigidbody* part) const = 0;
    /// A hit on the part with this rigid body: unpin amount, impulse and world point.
    virtual void Hit(Engine::Rigidbody* part, float unpin, const glm::vec3& force, const glm::vec3& point) = 0;
};

/// The engine's components seen as what an enemy drives; null for a null component.
std::unique_ptr<IEnemyAnimator> AdaptAnimator(Engine::Animator* animator);
std::unique_ptr<IEnemyAimIK> AdaptAimIK(Engine::AimIK* aimIK);
std::unique_ptr<IEnemyRagdoll> AdaptRagdoll(Engine::Ragdoll* ragdoll);
