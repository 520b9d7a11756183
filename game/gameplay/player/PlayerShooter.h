#pragma once
// The player's shots. Each shot of the shooting pose comes here (through the
// controller's ShootGun, only while shooting): most guns resolve it at once with
// rays from the camera through the crosshair, one per pellet; the bow and the
// electric gun launch a projectile at the aim marker. When the magazine runs
// dry the gun is refilled and the checkpoint's enemies fire again, at most once
// between two dodges (playerShotAgain); after that only the reload offer refills.
#include "engine/camera/CameraBrain.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/TemplateRef.h"
#include "engine/time/Scheduler.h"
#include "game/GameTypes.h"
#include "game/TransformObject.h"

class Checkpoint;
class Enemy;
class Gun;
class Hostage;
class Target;

namespace Engine {
class Collider;
}

class PlayerShooter : public TransformObject {
public:
    /// Set at every shot and never cleared.
    bool IsGunShot = false;
    PlayerGunType GunType = PlayerGunType::DesertEagle;
    /// The gun in the hand: the first active Gun below the shooter.
    Engine::Ref<Gun> CurrentGun;
    /// Impact effect of ray shots.
    Engine::TemplateRef BulletHitEffect;
    /// The aim marker; found in the scene at start when empty.
    Engine::Ref<::Target> Target;
    /// The automatic refill with a new shooting scene has been used since the last dodge.
    bool playerShotAgain = false;
    /// Tracer of each ray shot.
    Engine::TemplateRef ShootEffectTemplate;
    /// Shakes the camera a little at each ray shot.
    Engine::Ref<Engine::CameraImpulseSource> impulseSource;

    // Pellet rays start this far from the crosshair ray, in world units.
    static constexpr float kPelletSpread = 0.125f;
    static constexpr float kEnemyRange = 50.0f;
    static constexpr float kHitRange = 100.0f;
    /// Game seconds from the last bullet to the refill (ray guns, projectile guns).
    static constexpr float kRefillDelayRay = 0.5f;
    static constexpr float kRefillDelayProjectile = 1.0f;
    /// Game seconds an impact effect and a bullet mark stay out of their pools.
    static constexpr double kEffectSeconds = 1.0;
    static constexpr double kBulletMarkSeconds = 8.0;

    /// The controller's gun assignment: the type, and the first active Gun below.
    void InitializeGun(PlayerGunType gunType);
    /// One shot of the current gun. With an empty magazine and no refill on its way,
    /// it asks for the refill and new shooting scene instead (once per dodge).
    void Shoot();
    void ShootWithCollision();
    void GunShotRay();
    void CreateShootEffect(const Engine::Ray& ray);
    void CreateHitEffect(const glm::vec3& position);
    void CreateBulletMark(const Engine::RaycastHit& hit);

    /// The origin of pellet i of a shot along `ray`: 1 up, 2 and 3 along ±x, 4 down.
    static Engine::Ray PelletRay(const Engine::Ray& ray, int pellet);
    /// The enemy whose ragdoll (or body) this collider belongs to; null when none.
    static Enemy* EnemyOfCollider(const Engine::Collider* collider);
    /// The hostage this collider belongs to; null when none.
    static Hostage* HostageOfCollider(const Engine::Collider* collider);
    /// Breaks a fragile prop at a world point (the fracture works in the prop's own space).
    static bool FracturePropAt(Engine::GameObject* prop, const glm::vec3& worldPoint);

    /// A refill with a new shooting scene is on its way.
    bool IsRefillPending() const { return refillPending_; }

    // The game flow's masks and bullet mark.
    Engine::LayerMask EnemyLayerMask() const;
    Engine::LayerMask DestroyableLayerMask() const;
    Engine::LayerMask FractureLayerMask() const;
    Engine::LayerMask BulletHitMask() const;
    Engine::TemplateRef BulletMark() const;

    void Start() override;

private:
    Gun* FindGun();
    /// After the last bullet: pose off, and the once-per-dodge refill with a new shooting scene.
    void MagazineEmptied(float refillDelay);
    void ScheduleRefill(float delay);
    void OfferReload();
    Checkpoint* CurrentCheckpoint() const;
    bool refillPending_ = false;
};
