#pragma once
// An enemy's weapon holder: turns the enemy's attack into projectiles. A gun
// fires one bullet per muzzle for each count of a volley, a bow one arrow, a
// throwing hand one knife, rock or star. Every projectile comes from the pool,
// waits one frame where it was spawned, and is then aimed at a body part of the
// player chosen by how many projectiles the shooting scene already has in the
// air: the head first, then down the body, so a volley is spread over the body.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene/TemplateRef.h"
#include "engine/time/Routine.h"
#include "game/GameTypes.h"
#include "game/gameplay/enemies/EnemyEnums.h"
#include "game/TransformObject.h"

class Bullet;
class Enemy;
class Gun;

/// The body part a projectile is aimed at; `random` draws one at aim time.
struct AimChoice {
    BodyEffectors part = BodyEffectors::Head;
    bool random = false;
    bool operator==(const AimChoice&) const = default;
};
/// The aim of the projectile that finds `inFlight` others already listed in its
/// shooting scene. Level 1 aims every one at the head; elsewhere the first goes
/// to the head (the spine while the player balances on a beam), then the spine,
/// left foot, right hand, a random part, right foot, left hand, and random parts.
AimChoice ChooseAimPart(int inFlight, int levelNo, bool playerOnBeam);

class Shooter : public TransformObject {
public:
    /// A boss's projectiles are this much larger than their template.
    static constexpr float kBossProjectileScale = 1.75f;

    /// The held gun model, shown only for Pistol.
    Engine::Ref<Engine::GameObject> Pistol;
    /// The held bow model, shown only for Arrow.
    Engine::Ref<Engine::GameObject> Arrow;
    Engine::Ref<Engine::Transform> ArrowParent;
    Engine::TemplateRef ArrowTemplate;
    bool IsThrowable = false;
    bool IsArrow = false;
    Engine::TemplateRef Knife;
    Engine::TemplateRef Rock;
    Engine::TemplateRef NinjaStar;
    /// The throwing hand.
    Engine::Ref<Engine::Transform> ThrowableParent;
    /// The current throwable's template.
    Engine::TemplateRef throwable;
    /// Launched by this shooter and not yet removed (outlives shooting scenes).
    std::vector<Engine::Ref<::Bullet>> FiredBullets;
    /// The gun's bullet template.
    Engine::TemplateRef Bullet;
    /// The gun whose muzzles spawn bullets; found among the active descendants when empty.
    Engine::Ref<::Gun> Gun;
    /// The last thrown object spawned.
    Engine::Ref<Engine::GameObject> _throwableObject;

    /// Configures the holder for a weapon.
    void UpdateWeaponType(::GunType gunType);
    /// Shows the gun model for Pistol only and the bow for Arrow only.
    void ActivateWeapon(::GunType gunType);
    /// Launches `bulletCount` rounds (times the muzzles for a gun) for `enemy`.
    void ShootPlayer(int bulletCount, Enemy* enemy);
    /// Re-runs the hit test of every listed projectile that still exists.
    void CalculateBulletTrajectories();
    /// Takes a projectile off FiredBullets (the projectile's own removal).
    void RemoveFiredBullet(const ::Bullet* bullet);

    void OnEnable() override;

private:
    /// Waits one frame, then aims and launches the projectile (a routine of this holder).
    Engine::Routine _ActivateBullet(Engine::Ref<::Bullet> bullet, uint32_t serial, Engine::Ref<Enemy> enemy,
                                    bool resetScale);
    void Launch(::Bullet* bullet, Enemy* enemy, bool resetScale);
    void StartLaunch(Engine::GameObject* projectile, Enemy* enemy);
    void FindGun();
};
