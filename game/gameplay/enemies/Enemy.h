#pragma once
// The live enemy of a character model (the EnemyRoot above it holds the
// settings). It starts unaware, playing its idle animation, or aware; the
// player reaching its checkpoint makes it aware. Aware, it turns towards the
// player every frame, fires or throws once per shooting scene, ducks into cover
// while the player shoots (when the level asks for cover), and loses health to
// the player's shots:
//
//   body hit       HealthDecrease (30)
//   headshot       kills; with the remote headshot_bullet n >= 2, the n-th headshot
//                  kills and the ones before it deal body damage
//   boss headshot  1.5 x HealthDecrease (45)
//
// Dying is final: the character turns into a limp ragdoll, its gun drops, and
// the death is reported to its own checkpoint.
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/GameStates.h"
#include "game/gameplay/enemies/EnemyEnums.h"
#include "game/gameplay/enemies/EnemyRig.h"
#include "game/TransformObject.h"

class EnemyRoot;
class Shooter;

class Enemy : public RigidbodyObject {
public:
    /// Current awareness (the type is spelt ::EnemyAwareness inside this class).
    ::EnemyAwareness EnemyAwareness = ::EnemyAwareness::UnAware;
    /// Weapon type, copied from the root.
    ::GunType GunType = ::GunType::Pistol;
    /// The weapon holder among the enemy's descendants.
    Engine::Ref<::Shooter> Shooter;
    int enemyHealth = 0;
    bool isKilled = false;
    Engine::Ref<EnemyRoot> _enemyRoot;
    bool isInited = false;
    /// The cover reaction of the current shooting phase has started.
    bool dodged = false;
    /// The cover move has played (once per enemy life).
    bool dodgedOnce = false;
    /// Headshots still needed for a headshot kill.
    int headShotCount = 1;
    /// The freeze countdown widget attached to this enemy, if any.
    Engine::Ref<Engine::GameObject> myFreezeFeatureUI;

    /// The global damage of one hit.
    static int healthDecrease();

    /// Idempotent set-up: weapon holder, ragdoll, root, animator, headshot rule.
    void Init();
    /// Makes the enemy aware or unaware; the trigger name (an idle animation) may be empty.
    virtual void SetAwareness(::EnemyAwareness awareness, const std::string& triggerName = "");
    /// Starts this enemy's attack of the current shooting scene (once per scene).
    virtual void Shoot();
    /// The release frame of the throw animation (bound in the animation, not called by code).
    void ShootThrow();
    /// Shots of a boss left alone: 1 for a positive setting, else 2, 3 or 4 by level.
    static int CalculateBulletCount(int bulletCount);
    /// A hitscan shot of the player along the ray.
    void Hit(const Engine::Ray& ray);
    /// A physical player projectile touched the enemy.
    void Hit(const Engine::Collision& collision);
    void DecreaseHealth(int decreaseBy);
    /// Dies once and reports to its own checkpoint.
    virtual void Kill();
    /// True while not killed.
    bool IsEnemyAlive() const { return !isKilled; }
    /// The root's IsBOSS.
    bool IsBoss() const;
    /// The boss, with every other enemy of the current checkpoint dead.
    bool IsBossAndAlone() const;

    /// The cover move (once per enemy life); LeaveCover ends it a moment later.
    void Dodge();
    /// Stops the cover move's root motion and stands the enemy up, stepping back to
    /// where the move started.
    void LeaveCover();
    void GetToShootPosition();
    void GetToNonShootPosition();
    /// Idle layer on, then the trigger.
    void UpdateIdleAnimation(const std::string& triggerName);
    void SetEnemyGunType(::GunType newGunType);
    void UpdateEnemyGunType();

    void SlowMoToggled(bool isOn);
    void PlayerStateChanged();
    void CreateFreezeFeature();
    void DestroyFreezeFeature(bool recreateShootingScene);
    void ResetFreezeTimer();

    EnemyRoot* GetEnemyRoot() const { return _enemyRoot.Get(); }
    ::Shooter* GetShooter() const { return Shooter.Get(); }
    /// The bone the ragdoll's first part follows; null without a ragdoll.
    Engine::Transform* GetPuppetRoot() const;
    /// The hat holder's transform, or the enemy's own without one.
    Engine::Transform* GetHatTransform() const;
    void SetEnemyHealth(int health) { enemyHealth = health; }
    /// Passes enemyHealth to the root's bar.
    void UpdateHealthBar();

    IEnemyAnimator* animator() const { return _animator ? _animator.Get() : ownAnimator_.get(); }
    IEnemyRagdoll* ragdoll() const { return _ragdollController ? _ragdollController.Get() : ownRagdoll_.get(); }
    IEnemyAimIK* aimIKControl() const { return aimIK ? aimIK.Get() : ownAimIK_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    /// "ShootThrow", sent by the throw animation at its release frame.
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    /// A headshot's damage by the rules above; returns whether it was a headshot kill.
    bool HeadshotDamage();
    void HeadshotFeedback(const Engine::Transform* at);
    /// A push of the ragdoll part with this rigid body, if it has a receiver.
    void Push(Engine::Rigidbody* part, const glm::vec3& force, const glm::vec3& point) const;
    bool IsShotNotThrown() const;

    Engine::Ref<IEnemyRagdoll> _ragdollController;
    Engine::Ref<IEnemyAnimator> _animator;
    Engine::Ref<IEnemyAimIK> aimIK;
    // The character's engine components, wrapped when no component implements the interfaces.
    std::unique_ptr<IEnemyAnimator> ownAnimator_;
    /// Where the body stood (locally) when the cover move began.
    std::optional<glm::vec3> coverStart_;
    Engine::Routine StepBack(glm::vec3 from, glm::vec3 to);
    std::unique_ptr<IEnemyRagdoll> ownRagdoll_;
    std::unique_ptr<IEnemyAimIK> ownAimIK_;
    bool firstEnabled_ = false;
};
