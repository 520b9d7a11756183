/*
 * Turns one shot into its effects on the world. Shoot sends the bow and the electric gun to a
 * projectile launch and the other guns to GunShotRay, where each pellet is tried against enemies
 * first, then destroyable props, then fracture props. The masks, the bullet mark and the current
 * checkpoint are read from the game manager at each use, so a change there counts from the next
 * shot. Both paths look at the ammo count once the gun has fired and, at zero, go through
 * MagazineEmptied, where playerShotAgain and refillPending_ keep refills from piling up.
 */
#include "game/gameplay/player/PlayerShooter.h"

#include <algorithm>

#include "core/util/Log.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/pool/ObjectPools.h"
#include "engine/ragdoll/Ragdoll.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/Props.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/enemies/Target.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/UICrossair.h"
#include "game/gameplay/level/Screens.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(PlayerShooter, "PlayerShooter",
    field(&PlayerShooter::GunType, "GunType", Tolvar::Core::EnumTable<PlayerGunType>()),
    field(&PlayerShooter::CurrentGun, "CurrentGun"),
    field(&PlayerShooter::BulletHitEffect, "BulletHitEffect"),
    field(&PlayerShooter::Target, "Target"),
    field(&PlayerShooter::ShootEffectTemplate, "ShootEffectTemplate"),
    field(&PlayerShooter::impulseSource, "impulseSource"))

namespace {

Engine::Routine DetachNextFrame(Engine::Ref<Engine::GameObject> tracer, glm::vec3 to) {
    // The tracer rides the muzzle for its first frame, then flies on its own.
    co_await Engine::WaitForNextFrame();
    // The tracer is held by reference and looked up again here and at the end of the flight,
    // because it may be gone by either time.
    Engine::GameObject* go = tracer.Get();
    if (!go) co_return;
    // Unparented before the move, or the tracer would go on following the gun while the tween
    // runs.
    go->transform()->SetParent(nullptr, true);
    Engine::Tweens::Move(go->transform(), to, 0.3)
        .SetEase(Engine::Ease::Linear)
        .SetDelay(Engine::Time::fixedDeltaTime())
        .OnComplete([tracer] {
            if (Engine::GameObject* g = tracer.Get()) Engine::ObjectPools::Get().Despawn(g);
        });
}

} // namespace

// --- Finding things ----------------------------------------------------------------------------

Engine::LayerMask PlayerShooter::EnemyLayerMask() const {
    // Without a game manager this and the getters below fall back to default-constructed values
    // instead of failing.
    const GameManager* gm = _gameManager();
    return gm ? gm->EnemyLayerMask : Engine::LayerMask();
}
Engine::LayerMask PlayerShooter::DestroyableLayerMask() const {
    const GameManager* gm = _gameManager();
    return gm ? gm->DestroyableLayerMask : Engine::LayerMask();
}
Engine::LayerMask PlayerShooter::FractureLayerMask() const {
    const GameManager* gm = _gameManager();
    return gm ? gm->FractureLayerMask : Engine::LayerMask();
}
Engine::LayerMask PlayerShooter::BulletHitMask() const {
    const GameManager* gm = _gameManager();
    return gm ? gm->BulletHitMask : Engine::LayerMask();
}
Engine::TemplateRef PlayerShooter::BulletMark() const {
    const GameManager* gm = _gameManager();
    return gm ? gm->BulletMark : Engine::TemplateRef();
}

Checkpoint* PlayerShooter::CurrentCheckpoint() const {
    const GameManager* gm = _gameManager();
    return gm ? gm->CurrentCheckpoint.Get() : nullptr;
}

Enemy* PlayerShooter::EnemyOfCollider(const Engine::Collider* collider) {
    if (!collider) return nullptr;
    // A ragdoll part: the enemy stands beside the ragdoll under the ragdoll's parent.
    if (const Engine::Ragdoll* ragdoll = collider->GetComponentInParent<Engine::Ragdoll>(true)) {
        const Engine::Transform* parent = ragdoll->transform()->parent();
        // Goes one step up from the ragdoll and searches down from there; when that finds no
        // enemy, the plain search up from the collider below still gets its chance.
        if (Enemy* e = parent ? parent->gameObject()->GetComponentInChildren<Enemy>(true) : nullptr) return e;
    }
    return collider->GetComponentInParent<Enemy>(true);
}

Hostage* PlayerShooter::HostageOfCollider(const Engine::Collider* collider) {
    return collider ? collider->GetComponentInParent<Hostage>(true) : nullptr;
}

bool PlayerShooter::FracturePropAt(Engine::GameObject* prop, const glm::vec3& worldPoint) {
    if (!prop) return false;
    return MeshFracture::Get().Fracture(prop, prop->transform()->InverseTransformPoint(worldPoint));
}

Gun* PlayerShooter::FindGun() {
    // The gun found is kept until the reference goes empty, so a newly equipped gun has to come in
    // through InitializeGun, which searches again each time.
    if (!CurrentGun) CurrentGun.Reset(gameObject()->GetComponentInChildren<Gun>(false));
    return CurrentGun.Get();
}

void PlayerShooter::Start() {
    // A marker already assigned is kept. The leading :: is needed because the member Target hides
    // the class of the same name.
    if (!Target) Target.Reset(Engine::World::Get().FindObjectOfType<::Target>(true));
}

void PlayerShooter::InitializeGun(PlayerGunType gunType) {
    GunType = gunType;
    CurrentGun.Reset(gameObject()->GetComponentInChildren<Gun>(false));
}

// --- Shots ---------------------------------------------------------------------------------------

Engine::Ray PlayerShooter::PelletRay(const Engine::Ray& ray, int pellet) {
    // The shift is along world axes and moves only the origin, so pellets fly parallel and do not
    // fan out. From origin (0, 1.5, 0), pellet 2 starts at (0.125, 1.5, 0). Pellet 0 and any index
    // above 4 keep the centre ray.
    glm::vec3 shift(0.0f);
    switch (pellet) {
    case 1: shift = {0, kPelletSpread, 0}; break;
    case 2: shift = {kPelletSpread, 0, 0}; break;
    case 3: shift = {-kPelletSpread, 0, 0}; break;
    case 4: shift = {0, -kPelletSpread, 0}; break;
    default: break;
    }
    return Engine::Ray(ray.origin + shift, ray.direction);
}

void PlayerShooter::Shoot() {
    Gun* gun = FindGun();
    if (!gun) return;
    if (gun->CurrentAmmoCount <= 0) {
        // Nothing to fire. If no refill is coming, the player would wait forever among
        // living enemies: ask for the refill and the enemies' fire now, as the last
        // bullet would have (still once between two dodges).
        if (!refillPending_) MagazineEmptied(kRefillDelayRay);
        return;
    }
    IsGunShot = true;

    if (GunType == PlayerGunType::Arrow || GunType == PlayerGunType::ElectricGun) ShootWithCollision();
    else GunShotRay();

    // Comes after the shot because the offer depends on the ammo count the shot leaves behind.
    OfferReload();
    if (IGameScreens* ui = Screens::Game()) ui->Toggle_DragToShoot(false);
}

void PlayerShooter::OfferReload() {
    const GameManager* gm = _gameManager();
    const Gun* gun = CurrentGun.Get();
    if (!gm || gm->IsReloadFeatureOn == 0 || !gun) return;
    IGameScreens* ui = Screens::Game();
    if (!ui) return;
    // With MinReloadBulletCount at 3, counts 1 to 3 show the button and 0 hides it, while 4 or
    // more leave it as it is.
    if (gun->CurrentAmmoCount >= 1 && gun->CurrentAmmoCount <= gm->MinReloadBulletCount) ui->Toggle_AmmoReloadButton(true);
    else if (gun->CurrentAmmoCount <= 0) ui->Toggle_AmmoReloadButton(false);
}

void PlayerShooter::GunShotRay() {
    Gun* gun = FindGun();
    if (!gun) return;
    Engine::Ray ray;
    // The crosshair decides the aim when there is one; next comes the main camera through the
    // marker's place on the screen, and last the shooter's own forward direction.
    if (UICrossair* crossair = UICrossair::Instance()) {
        ray = crossair->ShootRay();
    } else if (const Engine::Camera* cam = Engine::Camera::main(); cam && Target) {
        ray = cam->ViewportPointToRay(cam->WorldToViewportPoint(Target->transform()->position()));
    } else {
        ray = Engine::Ray(transform()->position(), transform()->forward());
    }

    CreateShootEffect(ray);
    if (Engine::CameraImpulseSource* impulse = impulseSource.Get()) impulse->GenerateImpulse();

    if (!Gun::AmmoIsFree())
        if (IMagazineDisplay* magazine = Screens::Magazine()) magazine->DecreaseBullet();

    // A gun whose value is 0 or less still fires one pellet; a value of 5 gives the centre ray and
    // all four shifted ones.
    const int pellets = std::max(1, gun->AmmoEffectOnEnemy);
    Checkpoint* cp = CurrentCheckpoint();
    for (int i = 0; i < pellets; ++i) {
        const Engine::Ray pellet = PelletRay(ray, i);

        Engine::RaycastHit hit;
        // This cast only places the impact effect and the mark. What the pellet does to its target
        // is decided by the separate casts below.
        if (Engine::Physics::Raycast(pellet, hit, kHitRange, BulletHitMask())) {
            CreateHitEffect(hit.point);
            CreateBulletMark(hit);
        }

        // Each cast sees only its own mask, so the order of the casts sets the priority, not the
        // distance alone. Any hit here uses up the pellet, even when the tag matches neither case
        // or the enemy is not one of the checkpoint's, so it never goes on to a prop.
        if (Engine::Physics::Raycast(pellet, hit, kEnemyRange, EnemyLayerMask())) {
            Engine::Collider* c = hit.collider;
            if (c->CompareTag("RagdollEnemy")) {
                Enemy* enemy = EnemyOfCollider(c);
                // An enemy of a later checkpoint seen through the scene is not a target yet.
                if (enemy && cp && cp->IsEnemyExist(enemy)) enemy->Hit(ray);
            } else if (c->CompareTag("RagdollHostage")) {
                Log::Info(this, "Hostage shot!");
                if (Hostage* hostage = HostageOfCollider(c)) hostage->KillHostage(hit.rigidbody);
            }
            continue;
        }

        // Fracture props are tried only when no destroyable was hit, and only those with a
        // rigidbody react, since the hit is passed on as an impulse.
        if (!Engine::Physics::Raycast(pellet, hit, kHitRange, DestroyableLayerMask())) {
            if (Engine::Physics::Raycast(pellet, hit, kHitRange, FractureLayerMask()) && hit.rigidbody) {
                const GameManager* gm = _gameManager();
                Engine::Rigidbody* body = hit.rigidbody;
                // Read before the flag is cleared, because a body that was still kinematic gets
                // double force: with the fallback of 100, the first hit pushes with 200 and later
                // ones with 100 while it stays non-kinematic.
                const bool wasKinematic = body->isKinematic();
                body->SetIsKinematic(false);
                glm::vec3 push = hit.point - transform()->position();
                // Pushes away from the shooter, not along the camera ray. A hit point practically
                // on the shooter gives no direction to normalize, so the ray's direction stands
                // in.
                push = glm::dot(push, push) > 1e-12f ? glm::normalize(push) : ray.direction;
                const float force = (gm ? gm->FractureObjectBulletForce : 100.0f) * (wasKinematic ? 2.0f : 1.0f);
                body->AddForceAtPosition(push * force, hit.point, Engine::ForceMode::Impulse);
            }
            continue;
        }
        Engine::GameObject* go = hit.gameObject();
        // Both tags break the prop at the hit point; an explodable one is set off first. Other
        // tags on this layer mask are left alone.
        if (go->CompareTag("DestroyableObject")) {
            FracturePropAt(go, hit.point);
        } else if (go->CompareTag("ExplodableObject")) {
            ExplodingProps::Get().Explode(go);
            FracturePropAt(go, hit.point);
        }
    }

    // Called once per shot, outside the pellet loop, however many pellets flew. The empty check
    // has to follow it to see the count after this shot.
    gun->GunShot();
    if (gun->CurrentAmmoCount <= 0) MagazineEmptied(kRefillDelayRay);
}

void PlayerShooter::ShootWithCollision() {
    Gun* gun = FindGun();
    if (!gun) return;
    // May be null when there is no marker; the gun is then launched with a null aim.
    Engine::Transform* aim = Target ? Target->transform() : nullptr;
    if (GunType == PlayerGunType::Arrow) gun->ShootArrow(aim);
    else gun->ShootProjectile(aim);
    if (gun->CurrentAmmoCount <= 0) MagazineEmptied(kRefillDelayProjectile);
}

void PlayerShooter::MagazineEmptied(float refillDelay) {
    // The shooting pose ends on each empty magazine, even when the refill below has already been
    // used.
    if (PlayerController* player = PlayerController::Instance()) player->ToggleShootingAnimation(false);
    if (playerShotAgain) return;
    playerShotAgain = true;
    ScheduleRefill(refillDelay);
}

void PlayerShooter::ScheduleRefill(float delay) {
    // Set for the whole delay, so pulling the trigger on an empty gun meanwhile does not ask for
    // another refill.
    refillPending_ = true;
    CallMethod(
        [this] {
            refillPending_ = false;
            // The gun is looked up when the delay is over, not captured, as it may have changed by
            // then. It is reloaded before the new shooting scene starts, so the player does not
            // enter that scene with the empty magazine.
            if (Gun* gun = FindGun()) gun->Reload();
            Checkpoint* cp = CurrentCheckpoint();
            if (TriggerShooter* trigger = cp ? cp->ShooterTrigger.Get() : nullptr) trigger->CreateShootingScene();
        },
        delay);
}

// --- Effects -------------------------------------------------------------------------------------

void PlayerShooter::CreateShootEffect(const Engine::Ray& ray) {
    Gun* gun = CurrentGun.Get();
    if (!gun || !ShootEffectTemplate.IsSet()) return;
    // One tracer per muzzle, not per pellet, and all of them follow the unshifted ray.
    for (const auto& muzzle : gun->EffectTransform) {
        Engine::Transform* m = muzzle.Get();
        if (!m) continue;
        Engine::GameObject* tracer = Engine::ObjectPools::Get().Spawn(ShootEffectTemplate, m);
        if (!tracer) continue;
        // A pooled tracer may still carry the pose of its last flight, so it is put back on the
        // muzzle before its end point is worked out from its position.
        tracer->transform()->SetLocalPosition(glm::vec3(0.0f));
        tracer->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
        // From a muzzle at (0, 1, 0) with direction (0, 0, 1) the end point is (0, 1, 100), which
        // the tween covers in 0.3 seconds.
        const glm::vec3 to = tracer->transform()->position() + ray.direction * 100.0f;
        Engine::StartRoutine(this, DetachNextFrame(Engine::Ref<Engine::GameObject>(tracer), to));
    }
}

void PlayerShooter::CreateHitEffect(const glm::vec3& position) {
    if (!BulletHitEffect.IsSet()) return;
    Engine::ObjectPools& pools = Engine::ObjectPools::Get();
    if (Engine::GameObject* fx = pools.Spawn(BulletHitEffect, position, glm::quat(1, 0, 0, 0)))
        pools.Despawn(fx, kEffectSeconds);   // back to the pool once it has played
}

void PlayerShooter::CreateBulletMark(const Engine::RaycastHit& hit) {
    const Engine::TemplateRef mark = BulletMark();
    if (!mark.IsSet()) return;
    // A zero normal cannot be normalized and gives the mark no facing, so no mark is placed.
    if (glm::dot(hit.normal, hit.normal) < 1e-12f) return;
    // The up vector must not be parallel to the normal. On a floor with normal (0, 1, 0) the world
    // up would be, so z is used there; a wall with normal (1, 0, 0) keeps y.
    const glm::vec3 up = std::abs(hit.normal.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::quat look = Engine::LookRotation(glm::normalize(hit.normal), up);
    Engine::GameObject* go = Engine::ObjectPools::Get().Spawn(mark, hit.point, look);
    if (!go) return;
    // Lifted 0.01 units along the normal so that the mark does not flicker in the same plane as
    // the surface.
    go->transform()->SetPosition(hit.point + go->transform()->forward() * 0.01f);
    Engine::ObjectPools::Get().Despawn(go, kBulletMarkSeconds);
}
