#pragma once
// The player's projectile (the bow's arrow, the electric gun's bolt), spawned
// from the pool at the gun's first muzzle. Its first collision decides: an enemy
// of the current checkpoint is hit, a hostage is killed, a fragile prop breaks,
// an explosive one goes off. Without an impact effect it sticks where it hit.
#include "engine/physics/Collider.h"
#include "engine/pool/ObjectPools.h"
#include "engine/scene/TemplateRef.h"
#include "game/TransformObject.h"

class BulletPlayer : public RigidbodyObject, public Engine::IPoolable {
public:
    /// Spawned where it hits (optional).
    Engine::TemplateRef BulletEffect;
    /// The first collision has been handled.
    bool contactHappened = false;
    Engine::Ref<Engine::Collider> m_Collider;
    /// Launch impulse per unit of direction.
    float BulletForce = 100.0f;

    /// Seconds a projectile with an impact effect lingers after hitting a prop or a wall.
    static constexpr double kLingerSeconds = 1.5;

    /// Leaves the muzzle and flies along `direction`.
    void ShootArrow(const glm::vec3& direction);

    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    /// Stops dead at the contact, pointing into the surface; parented to it when asked.
    void Stick(const Engine::Collision& collision, bool parentToIt);
    void Despawn(double delay = 0);
};
