/*
 * Turns an enemy's attack into pooled projectiles. UpdateWeaponType sets the two flags that choose
 * between the throwing, bow and gun branches of ShootPlayer. The branches meet in StartLaunch,
 * whose routine waits a frame and then calls Launch, which detaches, aims and fires the
 * projectile. Launch also lists it twice: in FiredBullets for later hit tests, and with the
 * current checkpoint's shooter trigger, whose list length decides where a following projectile is
 * aimed.
 */
#include "game/gameplay/enemies/Shooter.h"

#include <algorithm>
#include <string>

#include "core/util/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/services/AudioController.h"
#include "game/gameplay/enemies/EnemyPlayer.h"
#include "engine/pool/ObjectPools.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/Gun.h"

using Tolvar::Core::Log;

// throwable, FiredBullets and _throwableObject are left out because they are run-time state;
// throwable stays unset until UpdateWeaponType picks a template.
EVADE_REGISTER_COMPONENT(Shooter, "Shooter",
    field(&Shooter::Pistol, "Pistol"),
    field(&Shooter::Arrow, "Arrow"),
    field(&Shooter::ArrowParent, "ArrowParent"),
    field(&Shooter::ArrowTemplate, "ArrowTemplate"),
    field(&Shooter::IsThrowable, "IsThrowable"),
    field(&Shooter::IsArrow, "IsArrow"),
    field(&Shooter::Knife, "Knife"),
    field(&Shooter::Rock, "Rock"),
    field(&Shooter::NinjaStar, "NinjaStar"),
    field(&Shooter::ThrowableParent, "ThrowableParent"),
    field(&Shooter::Bullet, "Bullet"),
    field(&Shooter::Gun, "Gun"))

AimChoice ChooseAimPart(int inFlight, int levelNo, bool playerOnBeam) {
    // Tested before the level, so on level 1 too the first shot at a player on a beam goes to the
    // spine. Off the beam, counts 0, 1, 2 and 3 on level 2 give head, spine, left foot and right
    // hand.
    if (inFlight <= 0) return {playerOnBeam ? BodyEffectors::Spine : BodyEffectors::Head, false};
    if (levelNo == 1) return {BodyEffectors::Head, false};
    switch (inFlight) {
    case 1: return {BodyEffectors::Spine, false};
    case 2: return {BodyEffectors::LeftFoot, false};
    case 3: return {BodyEffectors::RightHand, false};
    case 5: return {BodyEffectors::RightFoot, false};
    case 6: return {BodyEffectors::LeftHand, false};
    default: return {BodyEffectors::None, true};   // 4, and 7 on
    }
}

namespace {

TriggerShooter* CurrentShooterTrigger() {
    // A missing link anywhere in the chain gives null; Launch then counts nothing in flight and
    // skips AddBullet.
    const GameManager* gm = GameManager::Instance();
    const Checkpoint* cp = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    return cp ? cp->ShooterTrigger.Get() : nullptr;
}

void Show(const Engine::Ref<Engine::GameObject>& object, bool visible) {
    if (Engine::GameObject* go = object.Get()) go->SetActive(visible);
}

} // namespace

void Shooter::OnEnable() { FindGun(); }

void Shooter::FindGun() {
    // An assigned gun is kept. The search skips inactive objects, so ShootPlayer calls this again
    // in case the gun was hidden at the earlier tries.
    if (!Gun) Gun.Reset(gameObject()->GetComponentInChildren<::Gun>(false));
}

void Shooter::UpdateWeaponType(::GunType gunType) {
    switch (gunType) {
    case GunType::Pistol:
    case GunType::Rifle:
    case GunType::MachineGun:
        IsThrowable = false;
        IsArrow = false;
        FindGun();
        break;
    case GunType::Knife:
    case GunType::Rock:
    case GunType::NinjaStar:
        IsThrowable = true;
        IsArrow = false;
        // The template is settled here, so ShootPlayer needs just the flag and not the weapon
        // type.
        throwable = gunType == GunType::Knife ? Knife : gunType == GunType::Rock ? Rock : NinjaStar;
        break;
    case GunType::Arrow:
        IsThrowable = false;
        IsArrow = true;
        break;
    default:   // Shotgun and unknown values keep the holder as it is
        break;
    }
    // Runs for the default case too: a Shotgun leaves the flags alone but hides both the pistol
    // and the bow model.
    ActivateWeapon(gunType);
}

void Shooter::ActivateWeapon(::GunType gunType) {
    Show(Pistol, gunType == GunType::Pistol);
    Show(Arrow, gunType == GunType::Arrow);
}

void Shooter::ShootPlayer(int bulletCount, Enemy* enemy) {
    // Tested first, so throwing wins if a scene sets both flags; UpdateWeaponType itself never
    // leaves both set.
    if (IsThrowable) {
        for (int i = 0; i < bulletCount; ++i) {
            Engine::GameObject* spawned = nullptr;
            Engine::GameObject* prototype = throwable.IsSet() ? throwable.Root() : nullptr;
            // Checked again for each round. A dead or null enemy throws nothing and logs nothing,
            // while a missing template or hand logs a warning per round.
            if (prototype && ThrowableParent && IsThrowable && enemy && enemy->IsEnemyAlive()) {
                spawned = Engine::ObjectPools::Get().Spawn(prototype, ThrowableParent.Get());
                if (spawned) {
                    _throwableObject.Reset(spawned);
                    Engine::Transform* t = spawned->transform();
                    // The pose is local to the throwing hand, so the object starts exactly in it.
                    // glm::quat takes w first, which makes (1, 0, 0, 0) the identity rotation.
                    t->SetLocalPosition(glm::vec3(0.0f));
                    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
                    t->SetLocalScale(glm::vec3(1.0f));
                }
            } else if (!prototype || !ThrowableParent) {
                Log::Warning(this, "No throwable template or throwing hand on \"" + gameObject()->name() + "\"; nothing thrown");
            }
            AudioController::Play(&AudioController::ThrowSound);
            if (spawned) StartLaunch(spawned, enemy);
        }
        return;
    }
    if (IsArrow) {
        // Checked once before the loop, so a badly set up bow warns once per volley and not per
        // arrow.
        Engine::GameObject* prototype = ArrowTemplate.IsSet() ? ArrowTemplate.Root() : nullptr;
        if (!prototype || !ArrowParent) {
            Log::Warning(this, "No arrow template or arrow point on \"" + gameObject()->name() + "\"; nothing shot");
            return;
        }
        for (int i = 0; i < bulletCount; ++i) {
            Engine::GameObject* spawned = Engine::ObjectPools::Get().Spawn(prototype, ArrowParent.Get());
            if (!spawned) continue;
            // Scale is not touched here, because Launch sets it after detaching the arrow.
            spawned->transform()->SetLocalPosition(glm::vec3(0.0f));
            spawned->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
            StartLaunch(spawned, enemy);
        }
        return;
    }
    // An empty volley leaves before the checks below, so it logs no warning about a missing gun or
    // template.
    if (bulletCount <= 0) return;
    FindGun();
    ::Gun* gun = Gun.Get();
    Engine::GameObject* prototype = Bullet.IsSet() ? Bullet.Root() : nullptr;
    if (!gun || !prototype) {
        Log::Warning(this, std::string(!gun ? "No gun" : "No bullet template") + " on \"" + gameObject()->name() +
                               "\"; nothing fired");
        return;
    }
    if (gun->EffectTransform.empty()) {
        Log::Warning(this, "The gun \"" + gun->gameObject()->name() + "\" has no muzzle; nothing fired");
        return;
    }
    for (int i = 0; i < bulletCount; ++i) {
        // Muzzles multiply the volley: 3 rounds from a gun with 2 muzzles make 6 projectiles.
        // Empty muzzle entries and failed spawns are skipped without stopping the rest.
        for (const auto& muzzle : gun->EffectTransform) {
            if (!muzzle) continue;
            Engine::GameObject* spawned = Engine::ObjectPools::Get().Spawn(prototype, muzzle.Get());
            if (!spawned) continue;
            spawned->transform()->SetLocalPosition(glm::vec3(0.0f));
            StartLaunch(spawned, enemy);
        }
    }
}

void Shooter::StartLaunch(Engine::GameObject* projectile, Enemy* enemy) {
    ::Bullet* bullet = projectile->GetComponent<::Bullet>();
    // Without a Bullet the object could never be launched, so it goes back to the pool instead of
    // staying attached to the hand or muzzle.
    if (!bullet) {
        Log::Warning(this, "The projectile \"" + projectile->name() + "\" has no Bullet; put away");
        Engine::ObjectPools::Get().Despawn(projectile);
        return;
    }
    // The spawn serial is taken now, because a pooled object can be reused during the wait and a
    // reference alone would not show it.
    Engine::StartRoutine(this, _ActivateBullet(Engine::Ref<::Bullet>(bullet), bullet->SpawnSerial(),
                                               Engine::Ref<Enemy>(enemy), true));
}

Engine::Routine Shooter::_ActivateBullet(Engine::Ref<::Bullet> bullet, uint32_t serial, Engine::Ref<Enemy> enemy,
                                         bool resetScale) {
    // Until the wait ends the projectile is still a child of the hand or muzzle and moves with it.
    // If the serial was 5 at the start and reads 6 afterwards, the object belongs to another spawn
    // and this routine quits.
    co_await Engine::WaitForNextFrame();
    ::Bullet* b = bullet.Get();
    // Put away (or handed out again) while it waited: this flight is not ours any more.
    if (!b || !b->IsOut() || b->SpawnSerial() != serial || b->IsBulletFired) co_return;
    Launch(b, enemy.Get(), resetScale);
}

void Shooter::Launch(::Bullet* bullet, Enemy* enemy, bool resetScale) {
    TriggerShooter* trigger = CurrentShooterTrigger();
    // Read before AddBullet below, so the projectile does not count itself: with an empty list it
    // gets 0 and takes the opening aim.
    const int inFlight = trigger ? static_cast<int>(trigger->AllBullets.size()) : 0;

    Engine::Transform* t = bullet->transform();
    // Detached before the scale is set, so the hand's or muzzle's own scale does not multiply it.
    // An ordinary projectile ends at 1, a boss's at 1 * 1.75 = 1.75.
    t->SetParent(nullptr, true);
    if (resetScale) {
        t->SetLocalScale(glm::vec3(1.0f));
        if (enemy && enemy->IsBoss()) t->SetLocalScale(t->localScale() * kBossProjectileScale);
    }

    const AimChoice aim = ChooseAimPart(inFlight, LevelManager::LevelNoOfThisRun(), EnemyPlayer::OnBeam());
    // Comes back empty when the body part has no position; the fallbacks below make sure a point
    // exists before it is dereferenced.
    std::optional<glm::vec3> point = EnemyPlayer::BodyPartPosition(aim.part, aim.random);
    if (!point) {
        // No body to aim at: the head height over the player, or straight on.
        if (auto player = EnemyPlayer::Position())
            point = *player + glm::vec3(0.0f, 1.6f, 0.0f);
        else
            point = t->position() + t->forward() * 20.0f;
    }

    // Owner and list entry are in place before BulletShot, so RemoveFiredBullet can already find
    // the projectile while the shot starts.
    bullet->MyShooter.Reset(this);
    FiredBullets.emplace_back(bullet);
    bullet->BulletShot(*point);
    if (trigger) trigger->AddBullet(bullet);
}

void Shooter::CalculateBulletTrajectories() {
    // The list must not change during this loop: an erase through RemoveFiredBullet would
    // invalidate the iteration.
    for (const auto& ref : FiredBullets)
        if (::Bullet* b = ref.Get()) b->CalculateBulletHitsPlayer();
}

void Shooter::RemoveFiredBullet(const ::Bullet* bullet) {
    // Erases the first match and keeps the order of the others; a projectile that is not listed
    // changes nothing.
    auto it = std::find_if(FiredBullets.begin(), FiredBullets.end(),
                           [bullet](const Engine::Ref<::Bullet>& b) { return b.Get() == bullet; });
    if (it != FiredBullets.end()) FiredBullets.erase(it);
}
