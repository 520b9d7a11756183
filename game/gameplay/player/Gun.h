#pragma once
// A gun model: its muzzles, its magazine and what a shot shows. The player's
// guns hang under the right hand with the shooter above them; an enemy's gun
// uses only its muzzles, its magazine size (a boss's health is counted in the
// player's rounds) and the drop when the enemy dies. A gun with no shooter
// above it is an enemy's and leaves the player's displays alone.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/TemplateRef.h"
#include "game/TransformObject.h"

class BulletPlayer;

class Gun : public TransformObject {
public:
    /// The electric gun's projectile.
    Engine::TemplateRef ProjectileBullet;
    /// Spawned at every muzzle at each ray shot (optional).
    Engine::TemplateRef EffectBulletFire;
    /// Muzzles; the first is the burst point where projectiles start and tracers begin.
    std::vector<Engine::Ref<Engine::Transform>> EffectTransform;
    /// The weapon rig's "equip_" state name; "dmg" for the death machine gun.
    std::string GunName;
    int CurrentAmmoCount = 0;
    int TotalAmmoCount = 0;
    /// The gun's own body; when empty, the first one on the gun or below it.
    Engine::Ref<Engine::Rigidbody> Rigidbody;
    /// The bow's projectile.
    Engine::TemplateRef Arrow;
    /// Pellets per ray shot (below 2: one).
    int AmmoEffectOnEnemy = 0;
    /// Magazine before upgrades.
    int initialAmmoCount = 0;
    /// Bullets left before the last refill.
    int LastAmmoCount = 0;
    /// The weapon's own sounds: one shot clip picked per shot, and the empty shell
    /// landing a moment later (clip names under audio/).
    std::vector<std::string> ShotClips;
    std::vector<std::string> ShellClips;
    /// Real seconds from the shot to the shell's landing.
    static constexpr double kShellDropSeconds = 0.45;

    /// The death machine gun's magazine before upgrades, whatever the scene says.
    static constexpr int kDeathMachineGunAmmo = 80;
    /// Magazine of the old store, when the remote setting is missing.
    static constexpr int kDefaultAmmoCount = 20;
    /// Game seconds a muzzle effect stays out of its pool.
    static constexpr double kMuzzleEffectSeconds = 0.3;

    /// A ray shot: muzzle effects, sound, one bullet less.
    void GunShot();
    /// Launches the electric gun's projectile at the target; the projectile, or null.
    BulletPlayer* ShootProjectile(Engine::Transform* target);
    /// Launches the bow's arrow at the target; the arrow, or null.
    BulletPlayer* ShootArrow(Engine::Transform* target);
    /// Full magazine; the displays are left alone.
    void Reload();
    /// Refills `percentage` percent of what is missing (at least one bullet) and shows it.
    void ReloadWithPercentage(int percentage = 100);
    /// The magazine from its base size and the ammunition upgrade level, shown full.
    void UpdateMagazineCount();
    /// Shows the bullets left on the ammunition counter.
    void UpdateAmmoCount();
    /// Bosses count their health in the player's rounds.
    void UpdateBossHealths();
    /// The first muzzle's origin in the world (the gun's own without muzzles).
    glm::vec3 GetBurstPosition();
    /// Drops the gun: its body turns dynamic and it leaves its parent, so it falls.
    void UnParent();

    /// Held by the player's shooter (not an enemy's gun).
    bool IsPlayerGun() const;
    /// God mode or the quest's unlimited bullets: shots cost nothing.
    static bool AmmoIsFree();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    BulletPlayer* Launch(const Engine::TemplateRef& projectile, Engine::Transform* target);
    /// The shot's sound and haptic, then the shell's sound.
    void PlayShotSound();
    void PlayerStateChanged();
    bool subscribed_ = false;
};
