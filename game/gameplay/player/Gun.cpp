/*
 * Runs a gun's magazine and its shots. GunShot and Launch follow the same path: an empty magazine
 * ends the call, then come the effects or projectile, the sound and, unless ammunition is free,
 * the loss of one round and a display update. Start sizes the player's magazine from the scene,
 * the remote setting or a fixed value, and UpdateMagazineCount adds the upgrade. While subscribed
 * to the player's state, the gun also refills whenever the player starts running, except in
 * checkpoint mode. An enemy's gun skips the sizing, the subscription and the sounds.
 */
#include "game/gameplay/player/Gun.h"

#include <algorithm>

#include "core/util/Log.h"
#include "engine/core/GameObject.h"
#include "engine/pool/ObjectPools.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/BulletPlayer.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/QuestEvent.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/persistence/UserPrefs.h"
#include "game/gameplay/level/Screens.h"
#include "game/services/AudioController.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(Gun, "Gun",
    field(&Gun::ProjectileBullet, "ProjectileBullet"),
    field(&Gun::EffectBulletFire, "EffectBulletFire"),
    field(&Gun::ShotClips, "ShotClips"),
    field(&Gun::ShellClips, "ShellClips"),
    field(&Gun::EffectTransform, "EffectTransform"),
    field(&Gun::GunName, "GunName"),
    field(&Gun::CurrentAmmoCount, "CurrentAmmoCount"),
    field(&Gun::TotalAmmoCount, "TotalAmmoCount"),
    field(&Gun::Rigidbody, "Rigidbody"),
    field(&Gun::Arrow, "Arrow"),
    field(&Gun::AmmoEffectOnEnemy, "AmmoEffectOnEnemy"),
    field(&Gun::initialAmmoCount, "initialAmmoCount"))

namespace {

// Both objects are held as Refs because either can be destroyed during the frame's wait; they are
// looked up again afterwards and the launch is dropped if one is gone.
Engine::Routine LaunchNextFrame(Engine::Ref<BulletPlayer> bullet, Engine::Ref<Engine::Transform> target) {
    // One frame at the muzzle first, so the projectile starts from where the gun is now.
    co_await Engine::WaitForNextFrame();
    BulletPlayer* b = bullet.Get();
    Engine::Transform* t = target.Get();
    if (!b || !t) co_return;
    const glm::vec3 to = t->position() - b->transform()->position();
    // Closer than a millionth of a unit there is no usable direction, and normalizing a zero
    // vector would give NaN.
    if (glm::dot(to, to) < 1e-12f) co_return;
    b->ShootArrow(glm::normalize(to));
}

} // namespace

bool Gun::IsPlayerGun() const { return gameObject()->GetComponentInParent<PlayerShooter>(true) != nullptr; }

bool Gun::AmmoIsFree() {
    if (Globals::IsGodModeOn) return true;
    return QuestEvent::Get().IsUnlimitedBulletActive();
}

void Gun::Start() {
    if (!Rigidbody) Rigidbody.Reset(gameObject()->GetComponentInChildren<Engine::Rigidbody>(true));
    if (!IsPlayerGun()) return;   // an enemy's gun keeps the magazine its scene gives it
    OnEnable();                   // the player may have woken after this gun

    // The base size is chosen in rising priority: the scene's count in the new store, the remote
    // setting otherwise (20 when missing), and 80 for "dmg" in either case. This must be settled
    // before UpdateMagazineCount, which builds on it: "dmg" with upgrade level 5 ends at 85.
    initialAmmoCount = TotalAmmoCount;
    const GameManager* gm = _gameManager();
    if (!gm || !gm->NewStore) initialAmmoCount = UserPrefs::GetRemoteInt(Remote::ammo_count, kDefaultAmmoCount);
    if (GunName == "dmg") initialAmmoCount = kDeathMachineGunAmmo;

    LastAmmoCount = CurrentAmmoCount;
    CurrentAmmoCount = TotalAmmoCount;
    UpdateMagazineCount();
}

void Gun::OnEnable() {
    // The engine's call and the one from Start can both arrive, so the flag keeps the handler from
    // being subscribed twice. Without a controller the flag stays false and a later call can try
    // again.
    if (subscribed_ || !IsPlayerGun()) return;
    if (PlayerController* player = PlayerController::Instance()) {
        player->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
        subscribed_ = true;
    }
}

void Gun::OnDisable() {
    if (!subscribed_) return;
    // Cleared even when the controller is already gone, so that a later OnEnable subscribes to the
    // new one.
    subscribed_ = false;
    if (PlayerController* player = PlayerController::Instance()) player->CurrPlayerState.OnValueChange.Unsubscribe(this);
}

void Gun::PlayerStateChanged() {
    const PlayerController* player = PlayerController::Instance();
    if (!player || player->CurrPlayerState.Value() != PlayerState::Running) return;
    if (IGameScreens* ui = Screens::Game()) ui->DeactivateLevelProgressUI();
    const GameManager* gm = _gameManager();
    // With checkpoint mode on, the bullets left carry over to the next checkpoint.
    if (gm && gm->IsCheckpointModeOn) return;
    Log::Info(this, "GUN RELOADING on RUNNING STATE");
    // Reload sets the count without touching the displays, so both are refreshed right after it.
    Reload();
    UpdateAmmoCount();
    if (IMagazineDisplay* magazine = Screens::Magazine()) magazine->UpdateUIWithBulletCount(TotalAmmoCount, 0);
}

void Gun::UpdateMagazineCount() {
    // Computed from the base size, not from the previous total, so repeated calls do not pile up
    // the upgrade: base 20 and level 3 give 23 every time. It also refills the magazine.
    CurrentAmmoCount = TotalAmmoCount = initialAmmoCount + UserPrefs::GetIdleAmmoLevel();
    if (IMagazineDisplay* magazine = Screens::Magazine()) magazine->UpdateUIWithBulletCount(TotalAmmoCount, 0);
    UpdateAmmoCount();
    UpdateBossHealths();
}

void Gun::UpdateAmmoCount() {
    if (IGameScreens* ui = Screens::Game()) ui->UpdateAmmoCount(CurrentAmmoCount);
}

void Gun::UpdateBossHealths() {
    const GameManager* gm = _gameManager();
    if (gm && gm->IsMatrixModeOn) return;
    for (Checkpoint* cp : GameManager::LevelCheckpoints()) {
        TriggerShooter* trigger = cp ? cp->ShooterTrigger.Get() : nullptr;
        if (!trigger) continue;
        for (const auto& ref : trigger->EnemiesAtThisPoint)
            if (EnemyRoot* root = ref.Get(); root && root->IsBOSS) root->UpdateHealth();
    }
}

void Gun::GunShot() {
    // This comes before the free ammunition check, so an empty magazine does not fire even when
    // shots cost nothing.
    if (CurrentAmmoCount <= 0) return;
    if (EffectBulletFire.IsSet())
        for (const auto& muzzle : EffectTransform)
            if (Engine::Transform* m = muzzle.Get())
                if (Engine::GameObject* fx = Engine::ObjectPools::Get().Spawn(EffectBulletFire, m)) {
                    fx->transform()->SetLocalPosition(glm::vec3(0.0f));
                    fx->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
                    Engine::ObjectPools::Get().Despawn(fx, kMuzzleEffectSeconds);
                }
    PlayShotSound();
    if (AmmoIsFree()) return;
    --CurrentAmmoCount;
    UpdateAmmoCount();
}

void Gun::PlayShotSound() {
    // An enemy's gun is heard through its own shot (the enemies' fire sounds are the bullets' hits).
    if (!IsPlayerGun()) return;
    AudioController* audio = AudioController::Instance();
    if (!audio) return;
    // When, in the run's real seconds: a recorded run's sound can be checked against it.
    Log::Info(this, "shot of " + GunName + " at " + std::to_string(Engine::Time::unscaledTime()) + " s");
    if (!ShotClips.empty()) audio->PlayAudioClip(ShotClips, HapticType::RigidImpact);
    else audio->Vibrate(HapticType::RigidImpact);
    if (ShellClips.empty()) return;
    Engine::CallOptions options;
    options.owner = this;
    options.timeMode = Engine::TimeMode::Unscaled;
    // The Ref lets the delayed call notice that the gun was destroyed before the shell landed.
    // Unscaled time keeps the 0.45 seconds real during slow motion.
    Engine::Ref<Gun> self(this);
    Engine::Scheduler::Get().CallAfter(kShellDropSeconds, [self] {
        if (Gun* g = self.Get())
            if (AudioController* a = AudioController::Instance()) a->PlayAudioClip(g->ShellClips, HapticType::None);
    }, options);
}

BulletPlayer* Gun::ShootProjectile(Engine::Transform* target) { return Launch(ProjectileBullet, target); }
BulletPlayer* Gun::ShootArrow(Engine::Transform* target) { return Launch(Arrow, target); }

// Spawns the projectile at the first muzzle, or at the gun itself without one. A failed spawn is
// logged and returns null, but still sounds and costs a round.
BulletPlayer* Gun::Launch(const Engine::TemplateRef& projectile, Engine::Transform* target) {
    if (CurrentAmmoCount <= 0) return nullptr;
    Engine::Transform* muzzle = EffectTransform.empty() ? nullptr : EffectTransform.front().Get();
    if (!muzzle) muzzle = transform();
    Engine::GameObject* go = Engine::ObjectPools::Get().Spawn(projectile, muzzle);
    BulletPlayer* bullet = go ? go->GetComponent<BulletPlayer>() : nullptr;
    if (go) {
        go->transform()->SetLocalPosition(glm::vec3(0.0f));
        go->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
        go->transform()->SetLocalScale(glm::vec3(1.0f));
    } else {
        Log::Warning(this, "No projectile to fire: " + projectile.Path());
    }
    PlayShotSound();
    if (!AmmoIsFree()) {
        --CurrentAmmoCount;
        UpdateAmmoCount();
        if (IMagazineDisplay* magazine = Screens::Magazine()) magazine->DecreaseBullet();
    }
    // The flight starts a frame later in LaunchNextFrame. Without a target the projectile is
    // returned without being launched here.
    if (bullet && target)
        Engine::StartRoutine(this, LaunchNextFrame(Engine::Ref<BulletPlayer>(bullet), Engine::Ref<Engine::Transform>(target)));
    return bullet;
}

void Gun::Reload() {
    // Must be saved before the next line overwrites the count; PlayerController reads it through
    // GunLastAmmoCount.
    LastAmmoCount = CurrentAmmoCount;
    CurrentAmmoCount = TotalAmmoCount;
}

void Gun::ReloadWithPercentage(int percentage) {
    const int missing = TotalAmmoCount - CurrentAmmoCount;
    // Integer division rounds down: with 13 of 20 left, 50 percent gives 350 / 100 = 3, so 16. At
    // 10 percent the 0 is raised to 1, so 14. On a full magazine the extra bullet is cut off by
    // the minimum below.
    const int refill = std::max(1, percentage * missing / 100);
    CurrentAmmoCount = std::min(TotalAmmoCount, CurrentAmmoCount + refill);
    if (IMagazineDisplay* magazine = Screens::Magazine())
        magazine->UpdateUIWithBulletCount(TotalAmmoCount, CurrentAmmoCount);
    UpdateAmmoCount();
}

glm::vec3 Gun::GetBurstPosition() {
    Engine::Transform* muzzle = EffectTransform.empty() ? nullptr : EffectTransform.front().Get();
    return (muzzle ? muzzle : transform())->position();
}

void Gun::UnParent() {
    // Looked up here as well, in case the gun is dropped before Start has run.
    if (!Rigidbody) Rigidbody.Reset(gameObject()->GetComponentInChildren<Engine::Rigidbody>(true));
    if (Engine::Rigidbody* body = Rigidbody.Get()) body->SetIsKinematic(false);
    transform()->SetParent(nullptr, true);
}
