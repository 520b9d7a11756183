/*
 * Carries one pooled projectile from spawn through flight and contacts back to the pool. OnSpawned
 * resets the flight state, BulletShot sets the heading and gives one impulse, and FixedUpdate then
 * adds up the distance flown, which decides when the aim line freezes and when the flight ends.
 * The sweep made during flight leaves its answer in _isBulletTouchingPlayer, and OnTriggerEnter
 * goes by that answer, so the outcome matches the colour on screen. Each ending passes through
 * Despawn while MyShooter is still set, because the lists and the tornado's kill are reached
 * through it.
 */
#include "game/gameplay/enemies/Bullet.h"

#include <algorithm>

#include "core/util/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/enemies/BulletPath.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/Props.h"
#include "game/gameplay/enemies/Tornado.h"
#include "game/gameplay/enemies/EnemyPlayer.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/enemies/Shooter.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/services/AudioController.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(Bullet, "Bullet",
    field(&Bullet::IsTrailActive, "IsTrailActive"),
    field(&Bullet::LineRenderer, "LineRenderer"),
    field(&Bullet::trailRenderer, "trailRenderer"),
    field(&Bullet::bulletCollider, "bulletCollider"))

namespace {

// The hit test looks this far ahead: as far as any enemy stands from the player.
constexpr float kHitTestReach = 100.0f;

// Null when any link is absent: the game flow, its current checkpoint or that checkpoint's
// trigger.
TriggerShooter* CurrentShooterTrigger() {
    const GameManager* gm = GameManager::Instance();
    const Checkpoint* cp = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    return cp ? cp->ShooterTrigger.Get() : nullptr;
}

// An empty result equals no state, so with the state unknown the hit test still runs and a red
// contact still kills.
std::optional<PlayerState> PlayerStateNow() { return EnemyPlayer::State(); }

// Kinematic bodies are skipped, so callers must stop a body while it is dynamic.
void StopBody(Engine::Rigidbody* body) {
    if (!body || body->isKinematic()) return;
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
}

} // namespace

// --- Life in the pool --------------------------------------------------------------------

void Bullet::Awake() {
    RigidbodyObject::Awake();
    // Read once, before a launch can make the body dynamic; OnDespawned restores this value.
    if (Engine::Rigidbody* body = Rigidbody()) templateKinematic_ = body->isKinematic();
}

void Bullet::OnEnable() {
    if (!activated_) FirstActivation();
}

void Bullet::FirstActivation() {
    activated_ = true;
    _isBulletTouchingPlayer = false;
    Engine::GameObject* go = gameObject();
    // References already set are kept; just the empty ones are searched for among the children.
    if (!bulletCollider) bulletCollider.Reset(go->GetComponentInChildren<Engine::Collider>(true));
    if (!trailRenderer) trailRenderer.Reset(go->GetComponentInChildren<Engine::TrailRenderer>(true));
    if (!LineRenderer) LineRenderer.Reset(go->GetComponentInChildren<Engine::LineRenderer>(true));
    if (IsTrailActive)
        if (Engine::TrailRenderer* trail = trailRenderer.Get()) trail->SetEnabled(false);
}

void Bullet::DrawAimLine() {
    Engine::LineRenderer* line = LineRenderer.Get();
    if (!line) return;
    // Both points are world positions; in local space the line would be shifted and turned with
    // the projectile.
    line->useWorldSpace = true;
    line->SetPositionCount(2);
    line->SetPosition(0, AimLineStart);
    line->SetPosition(1, AimLineEnd);
    line->startColor = line->endColor = AimLineColor;
}

void Bullet::OnSpawned() {
    ++spawnSerial_;
    isOut_ = true;
    isReturning_ = false;
    coveredDistance = 0.0f;
    IsBulletFired = false;
    // Until its first hit test a new projectile counts as dangerous: the shooting
    // scene must not call the dodge over before the line has been measured.
    _isBulletTouchingPlayer = true;
    IsBulletActive = true;
    IsDespawnable = false;
    AimLineColor = kTouchingColor;
    // A reused projectile starts its line and trail where it is now, not where it last flew.
    AimLineStart = AimLineEnd = transform()->position();
    DrawAimLine();
    if (Engine::TrailRenderer* trail = trailRenderer.Get()) trail->Clear();
}

void Bullet::OnDespawned() {
    isOut_ = false;
    isReturning_ = false;
    MyShooter.Reset();
    IsBulletActive = false;
    IsBulletFired = false;
    coveredDistance = 0.0f;
    if (Engine::Rigidbody* body = Rigidbody()) {
        // Stop first, then restore: StopBody would skip a body that is already kinematic and leave
        // its velocity alone.
        StopBody(body);
        // Back to the template's state, so a waiting projectile follows its muzzle again.
        body->SetIsKinematic(templateKinematic_);
    }
    transform()->SetLocalScale(glm::vec3(1.0f));
}

void Bullet::Despawn() {
    if (!isOut_) return;   // two contacts in one step: the first one has put it away
    // Must come before the reset, since OnDespawned clears MyShooter and the lists would then keep
    // this projectile.
    RemoveFromLists();
    // When the pool call returns false the reset runs here, so isOut_ still falls and a second
    // call returns early.
    if (!Engine::ObjectPools::Get().Despawn(gameObject())) OnDespawned();
}

void Bullet::RemoveFromLists() {
    if (Shooter* shooter = MyShooter.Get()) {
        shooter->RemoveFiredBullet(this);
        if (TriggerShooter* trigger = CurrentShooterTrigger()) trigger->RemoveBullet(this);
    }
}

// --- Launch and flight ---------------------------------------------------------------------

float Bullet::BulletForce() {
    const GameManager* gm = GameManager::Instance();
    return gm ? gm->BulletForce : 15.0f;
}

float Bullet::GetDistance(bool tweaked) const {
    const Engine::Transform* t = transform();
    glm::vec3 aim = targetPosition;
    // With the aim point 10 units straight ahead this gives 9.7.
    if (tweaked) aim -= t->forward() * 0.3f;
    return glm::length(aim - t->position());
}

void Bullet::BulletShot(const glm::vec3& target) {
    IsBulletFired = true;
    Engine::Rigidbody* body = Rigidbody();
    if (body) {
        // The body must be dynamic before StopBody and the impulse can act on it.
        if (body->isKinematic()) body->SetIsKinematic(false);
        StopBody(body);
    }
    targetPosition = target;
    // Fixed at launch as the yardstick for coveredDistance, which has stood at 0 since the spawn
    // because FixedUpdate skips unfired projectiles.
    startDistance = GetDistance(false);
    const glm::vec3 toTarget = target - transform()->position();
    const float length = glm::length(toTarget);
    // A target on top of the projectile keeps its own heading instead of a NaN.
    direction = length > 1e-6f ? toTarget / length : transform()->forward();
    IsBulletActive = true;

    transform()->LookAt(transform()->position() + direction * 10.0f);
    // Multiplying by the mass cancels it out of the resulting speed: at force 15 and mass 0.2 the
    // impulse is 3, and 3 / 0.2 is 15 units per second from rest.
    if (body) body->AddForce(transform()->forward() * BulletForce() * body->mass(), Engine::ForceMode::Impulse);
    AimLineStart = AimLineEnd = transform()->position();
    DrawAimLine();
}

void Bullet::FixedUpdate() {
    if (!IsBulletFired || IsDespawnable) return;
    Engine::Rigidbody* body = Rigidbody();
    const float speed = body ? glm::length(body->velocity()) : 0.0f;
    // Sums path length, not displacement, so the same count serves the flight back. At 15 units
    // per second a 0.02 s step adds 0.3.
    coveredDistance += static_cast<float>(Engine::Time::fixedDeltaTime()) * speed;

    const bool tornado = Tornado::Get().IsTornadoOn();
    if (IsBulletActive) {
        const glm::vec3 p = transform()->position();
        AimLineStart = p;
        // The tornado shrinks the line to a point and skips the sweep, so _isBulletTouchingPlayer
        // keeps its last answer for the turn-back below.
        if (tornado) {
            AimLineEnd = p;
        } else {
            AimLineEnd = p + direction * kAimLineLength;
            CalculateBulletHitsPlayer();
        }
        DrawAimLine();
    }

    const float past = coveredDistance - startDistance;
    if (past >= 0.0f && tornado && !isReturning_ && _isBulletTouchingPlayer) {
        // At its aim point inside the body: the contact may not have come yet (the
        // distance counts the step ahead), and the turn-back must not hang on that.
        TurnBackToShooter();
        return;
    }
    // Two cases get here: a returning projectile that has flown startDistance once more, and one
    // at its aim point that was not touching the player. Both cost the shooter its life.
    if (past >= 0.0f && tornado) {
        IsBulletActive = false;
        IsBulletFired = false;
        _isBulletTouchingPlayer = false;
        // Before Despawn, which clears the MyShooter this needs.
        KillShooterOwners();
        Despawn();
        return;
    }
    // With startDistance 12 the line and the hit answer freeze beyond 13 units flown, and the
    // projectile is put away beyond 14.
    if (past > 1.0f) IsBulletActive = false;
    if (past > 2.0f) {
        IsDespawnable = true;
        IsBulletFired = false;
        Despawn();
    }
}

float Bullet::Radius() const {
    const Engine::Collider* c = bulletCollider.Get();
    if (!c) return 0.0f;
    const Engine::Bounds b = c->bounds();
    // The smallest half extent, so length does not widen the swept path: extents 0.05, 0.05 and
    // 0.4 give 0.05. Without a collider the radius is 0 and the sweep becomes a plain ray.
    return std::min({b.extents.x, b.extents.y, b.extents.z});
}

void Bullet::CalculateBulletHitsPlayer() {
    const auto state = PlayerStateNow();
    // Leaving early keeps the previous colour and answer; a projectile not yet tested therefore
    // stays red.
    if (state == PlayerState::BulletCamera || state == PlayerState::Running || Tornado::Get().IsTornadoOn()) return;
    const GameManager* gm = GameManager::Instance();
    const Engine::LayerMask mask = gm ? gm->PlayerRagdollLayer : Engine::LayerMask();
    // The sweep reaches 100 units but the line is drawn for 30, so it can be red before its
    // visible end meets the body.
    const bool hit = BulletPath::SweepSphere(transform()->position(), direction, Radius(), kHitTestReach, mask) != nullptr;
    AimLineColor = hit ? kTouchingColor : kClearColor;
    _isBulletTouchingPlayer = hit;
    DrawAimLine();
}

// --- Contacts -------------------------------------------------------------------------------

void Bullet::OnTriggerEnter(Engine::Collider* other) {
    // Waiting at its muzzle, or already put away by an earlier contact of this step.
    if (!other || !IsBulletFired || !isOut_) return;
    Engine::GameObject* go = other->gameObject();

    if (go->CompareTag("RagdollPlayer")) {
        if (!_isBulletTouchingPlayer || isReturning_) return;   // green: it flies on through the body
        if (Tornado::Get().IsTornadoOn()) {
            TurnBackToShooter();
        } else if (EnemyPlayer::IsProtected()) {
            Despawn();
            if (BodyController* body = BodyController::Instance()) body->EndDodgeModeImmediately(0);
        } else {
            // A running player survives, but the projectile is still used up.
            if (PlayerStateNow() != PlayerState::Running) {
                EnemyPlayer::SetPlayerDead(other->attachedRigidbody());
                AudioController::Play(&AudioController::HumanHit);
                AudioController::Play(&AudioController::HumanDead);
            }
            Despawn();
        }
        return;
    }
    if (go->CompareTag("DestroyableObject")) {
        MeshFracture::Get().Fracture(go, go->transform()->InverseTransformPoint(transform()->position()));
        return;
    }
    if (go->CompareTag("Hat")) {
        Hat* hat = go->GetComponentInParent<Hat>(true);
        // Just the hat the player wears is knocked off; another hat is passed without effect.
        if (hat && hat == EnemyPlayer::PlayerHat()) hat->ToggleHatAttachment(false);
        return;
    }
    // Trigger volumes (checkpoints, the shooting scenes' triggers) are no walls.
    if (other->isTrigger()) return;
    // This contact and the distance check in FixedUpdate can both end the return. Whichever comes
    // first clears IsBulletFired and isOut_, so the other does nothing.
    if (isReturning_ && IsOwnShooterCollider(other)) {
        // Back at the shooter: the tornado's return counts as arrival here too.
        IsBulletActive = false;
        IsBulletFired = false;
        KillShooterOwners();
        Despawn();
        return;
    }
    Log::InfoBold(this, "BULLET DESPAWNED BY " + go->name());
    Despawn();
}

void Bullet::TurnBackToShooter() {
    Shooter* shooter = MyShooter.Get();
    Engine::Rigidbody* body = Rigidbody();
    if (!shooter || !body) return;
    // Without this the impulse would only cancel the outward speed, 15 against 15, and the
    // projectile would hang still.
    StopBody(body);
    transform()->LookAt(shooter->transform()->position());
    // One launch impulse: the return flight has the speed of the way out.
    body->AddForce(transform()->forward() * BulletForce() * body->mass(), Engine::ForceMode::Impulse);
    // Restarts the count, so FixedUpdate measures the way back against the same startDistance.
    coveredDistance = 0.0f;
    isReturning_ = true;
}

bool Bullet::IsOwnShooterCollider(const Engine::Collider* other) const {
    const Shooter* shooter = MyShooter.Get();
    if (!shooter || !other) return false;
    const EnemyRoot* own = shooter->gameObject()->GetComponentInParent<EnemyRoot>(true);
    // Compares roots because the collider hit may be any part below the enemy's root. The null
    // test keeps two missing roots from counting as a match.
    return own && other->gameObject()->GetComponentInParent<EnemyRoot>(true) == own;
}

void Bullet::KillShooterOwners() {
    Shooter* shooter = MyShooter.Get();
    if (!shooter) return;
    const GameManager* gm = GameManager::Instance();
    const Checkpoint* cp = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    if (!cp) return;
    // Looks through the current checkpoint's enemies only. Kill ignores an enemy that is already
    // dead.
    for (Enemy* enemy : cp->Enemies())
        if (enemy->GetShooter() == shooter) enemy->Kill();
}
