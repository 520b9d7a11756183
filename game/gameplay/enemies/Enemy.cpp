#include "game/gameplay/enemies/Enemy.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "core/util/TransformExtensions.h"
#include "engine/anim/Animator.h"
#include "engine/ik/AimIK.h"
#include "engine/ragdoll/Ragdoll.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Renderers.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/enemies/BossManager.h"
#include "game/gameplay/enemies/EnemyWidgets.h"
#include "game/gameplay/enemies/EnemyPlayer.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/enemies/Shooter.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/Gun.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/services/AudioController.h"
#include "game/gameplay/level/Screens.h"

using Tolvar::Core::EnumName;
using Tolvar::Core::EnumTable;
using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;
using DodgeAction = EnemyRoot::EnemyDodgeAction;

EVADE_REGISTER_COMPONENT(Enemy, "Enemy",
    field(&Enemy::EnemyAwareness, "EnemyAwareness", EnumTable<::EnemyAwareness>()),
    field(&Enemy::GunType, "GunType", EnumTable<::GunType>()),
    field(&Enemy::Shooter, "Shooter"),
    field(&Enemy::enemyHealth, "enemyHealth"),
    field(&Enemy::headShotCount, "headShotCount"))

namespace {

// Animator layers by index.
constexpr int kAimLayer = 1;
constexpr int kIdleLayer = 2;
// Hitscan shots are tested this far.
constexpr float kHitRange = 100.0f;
// Push factors of the ragdoll: a body shot, a headshot.
constexpr float kBodyPush = 4.0f;
constexpr float kHeadPush = 3.5f;
// A boss's headshot deals this many body hits.
constexpr float kBossHeadshotFactor = 1.5f;
// The bow is held sideways until the player starts shooting.
constexpr float kArrowIdleYaw = -90.0f;
// How long a cover move keeps the enemy down or on the move before it stands up
// again. The rolls and the walk back loop with root motion: left to run they
// carry the enemy off the track, out of the picture and out of a shot's reach;
// a dive can end behind a crate. So it then steps back to where the level put it,
// a place the shooting camera frames and a shot reaches.
constexpr float kCoverSeconds = 1.5f;
constexpr float kStepBackSeconds = 0.5f;

std::optional<PlayerState> PlayerStateNow() { return EnemyPlayer::State(); }

bool IsHeadPart(const Engine::GameObject* part) { return part && part->name().find("Head") != std::string::npos; }

} // namespace

int Enemy::healthDecrease() { return Globals::HealthDecrease; }

// --- Set-up --------------------------------------------------------------------------------

void Enemy::Init() {
    if (isInited) return;
    Engine::GameObject* self = gameObject();
    aimIK.Reset(self->GetComponent<IEnemyAimIK>());
    if (!aimIK) ownAimIK_ = AdaptAimIK(self->GetComponent<Engine::AimIK>());
    if (!Shooter) Shooter.Reset(self->GetComponentInChildren<::Shooter>(true));
    Engine::GameObject* parent = self->ParentObject();
    Engine::GameObject* around = parent ? parent : self;
    _ragdollController.Reset(around->GetComponentInChildren<IEnemyRagdoll>(true));
    if (!_ragdollController) ownRagdoll_ = AdaptRagdoll(around->GetComponentInChildren<Engine::Ragdoll>(true));
    if (IEnemyRagdoll* r = ragdoll()) r->SetKinematicMode();
    _enemyRoot.Reset(self->GetComponentInParent<EnemyRoot>(true));
    if (!_animator && !ownAnimator_) {
        _animator.Reset(self->GetComponentInChildren<IEnemyAnimator>(true));
        if (!_animator) ownAnimator_ = AdaptAnimator(self->GetComponentInChildren<Engine::Animator>(true));
    }
    isInited = true;
    if (IEnemyAnimator* a = animator()) a->SetApplyRootMotion(false);
    if (const GameManager* gm = GameManager::Instance()) headShotCount = gm->HeadShotCount;
}

void Enemy::Awake() {
    RigidbodyObject::Awake();
    if (!_enemyRoot) _enemyRoot.Reset(gameObject()->GetComponentInParent<EnemyRoot>(true));
}

void Enemy::OnEnable() {
    if (!firstEnabled_) {
        firstEnabled_ = true;
        Init();
        // A weak reference: the game flow may outlive this enemy (it never unsubscribes).
        if (GameManager* gm = GameManager::Instance())
            gm->Event_SlowMoToggled.Subscribe([self = Engine::Ref<Enemy>(this)](bool on) {
                if (Enemy* e = self.Get()) e->SlowMoToggled(on);
            });
    }
    EnemyPlayer::SubscribeState([self = Engine::Ref<Enemy>(this)] {
        if (Enemy* e = self.Get()) e->PlayerStateChanged();
    }, this);
}

void Enemy::Start() {
    // The root set this enemy up before the character's animator and ragdoll woke,
    // and an animator without its controller yet ignores what it is told: tell them again.
    if (IEnemyAnimator* a = animator()) a->SetApplyRootMotion(false);
    const EnemyRoot* root = _enemyRoot.Get();
    const bool idle = EnemyAwareness == ::EnemyAwareness::UnAware && root;
    SetAwareness(EnemyAwareness, idle ? std::string(EnumName(root->IdleAnimation)) : std::string());
}

void Enemy::OnDisable() {
    EnemyPlayer::UnsubscribeState(this);
}

void Enemy::SetEnemyGunType(::GunType newGunType) {
    GunType = newGunType;
    Init();
    UpdateEnemyGunType();
}

void Enemy::UpdateEnemyGunType() {
    if (::Shooter* s = Shooter.Get()) s->UpdateWeaponType(GunType);
}

// --- Awareness, facing and cover -------------------------------------------------------------

void Enemy::SetAwareness(::EnemyAwareness awareness, const std::string& triggerName) {
    EnemyAwareness = awareness;
    IEnemyAnimator* a = animator();
    if (awareness == ::EnemyAwareness::Aware) {
        if (IEnemyRagdoll* r = ragdoll()) r->SetActiveMode();
        if (IEnemyAimIK* ik = aimIKControl()) ik->SetAimWeight(0.0f);
        if (::Shooter* s = Shooter.Get()) s->UpdateWeaponType(GunType);
        if (!a) return;
        a->SetLayerWeight(kIdleLayer, 0.0f);
        switch (GunType) {
        case ::GunType::Pistol:
        case ::GunType::MachineGun: a->SetLayerWeight(kAimLayer, 1.0f); break;
        case ::GunType::Arrow:
            a->SetTrigger("Arrow");
            a->SetLayerWeight(kAimLayer, 1.0f);
            break;
        case ::GunType::Knife:
        case ::GunType::Rock: a->SetLayerWeight(kAimLayer, 0.0f); break;
        default: break;   // Shotgun, Rifle, NinjaStar keep the aiming layer as it is
        }
        return;
    }
    if (IEnemyAimIK* ik = aimIKControl()) ik->SetAimWeight(0.0f);
    if (!triggerName.empty() && a) {
        a->SetLayerWeight(kIdleLayer, 1.0f);
        a->SetTrigger(triggerName);
    }
}

void Enemy::Update() {
    // A dead enemy is a limp ragdoll: turning its model would drag the body round.
    if (EnemyAwareness != ::EnemyAwareness::Aware || isKilled) return;
    const auto state = PlayerStateNow();
    const bool playerShooting = state == PlayerState::Shooting;
    const GameManager* gm = GameManager::Instance();

    if (gm && gm->EnemiesCover && playerShooting && !dodged) {
        dodged = true;
        GetToNonShootPosition();
        const EnemyRoot* root = _enemyRoot.Get();
        CallMethodWithDelay([self = Engine::Ref<Enemy>(this)] {
            if (Enemy* e = self.Get()) e->Dodge();
        }, root ? root->DodgeTimer : 0.5f, this);
    }
    if (dodged && !playerShooting) {
        dodged = false;
        if (IsShotNotThrown()) GetToShootPosition();
        else GetToNonShootPosition();
    }

    if (const auto target = EnemyPlayer::Position()) {
        const float yaw = GunType == ::GunType::Arrow && !playerShooting ? kArrowIdleYaw : 0.0f;
        Tolvar::Utils::TransformExtensions::LookTowardsWithY(transform(), *target, yaw);
    }
}

bool Enemy::IsShotNotThrown() const { return !IsThrownWeapon(GunType) && GunType != ::GunType::Arrow; }

void Enemy::GetToNonShootPosition() {
    if (IEnemyAnimator* a = animator()) {
        a->SetApplyRootMotion(false);
        a->SetLayerWeight(kAimLayer, 0.0f);
    }
}

void Enemy::GetToShootPosition() {
    if (IEnemyAnimator* a = animator()) {
        a->SetApplyRootMotion(false);
        a->SetLayerWeight(kAimLayer, 1.0f);
        if (const EnemyRoot* root = _enemyRoot.Get()) a->SetTrigger(EnumName(root->IdleAnimation));
    }
}

void Enemy::UpdateIdleAnimation(const std::string& triggerName) {
    if (IEnemyAnimator* a = animator()) {
        a->SetLayerWeight(kIdleLayer, 1.0f);
        a->SetTrigger(triggerName);
    }
}

void Enemy::Dodge() {
    if (dodgedOnce) return;
    dodgedOnce = true;
    IEnemyAnimator* a = animator();
    if (!a) return;
    if (Engine::Transform* body = a->Body()) coverStart_ = body->localPosition();
    a->SetApplyRootMotion(true);
    a->SetLayerWeight(kAimLayer, 0.0f);
    if (IsBoss()) {
        const auto move = Tolvar::Core::Enumeration<DodgeAction>::GetRandom(
            [](DodgeAction d) { return EnumName(d).starts_with("Boss_"); }, Engine::GameRandom());
        if (move) a->SetTrigger(EnumName(*move));
    } else if (const EnemyRoot* root = _enemyRoot.Get()) {
        a->SetTrigger(EnumName(root->DodgeAction));
    }
    // The enemy's own routine, not a scheduler call: clearing a checkpoint cancels every
    // scheduler call, and the enemies further on (aware, they took cover too) would
    // stay down, or walk and roll away, for good.
    CallMethod([self = Engine::Ref<Enemy>(this)] {
        if (Enemy* e = self.Get()) e->LeaveCover();
    }, kCoverSeconds);
}

void Enemy::LeaveCover() {
    if (isKilled) return;
    IEnemyAnimator* a = animator();
    if (!a) return;
    a->SetApplyRootMotion(false);
    // Still under fire: back up where the player can hit it, the gun raised if it has one.
    if (IsShotNotThrown()) {
        GetToShootPosition();
    } else if (const EnemyRoot* root = _enemyRoot.Get()) {
        a->SetTrigger(EnumName(root->IdleAnimation));
    }
    Engine::Transform* body = a->Body();
    if (body && coverStart_) Engine::StartRoutine(this, StepBack(body->localPosition(), *coverStart_));
    coverStart_.reset();
}

Engine::Routine Enemy::StepBack(glm::vec3 from, glm::vec3 to) {
    double elapsed = 0.0;
    while (elapsed < kStepBackSeconds) {
        co_await Engine::WaitForNextFrame();
        if (isKilled) co_return;   // the ragdoll owns the body now
        IEnemyAnimator* a = animator();
        Engine::Transform* body = a ? a->Body() : nullptr;
        if (!body) co_return;
        elapsed += Engine::Time::deltaTime();
        const float u = static_cast<float>(std::min(1.0, elapsed / kStepBackSeconds));
        body->SetLocalPosition(glm::mix(from, to, u * u * (3.0f - 2.0f * u)));
    }
}

void Enemy::SlowMoToggled(bool /*isOn*/) {
    if (IEnemyRagdoll* r = ragdoll()) r->ClearVelocities();
    if (Engine::Rigidbody* body = Rigidbody(); body && !body->isKinematic()) {
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
}

// --- The attack ------------------------------------------------------------------------------

bool Enemy::IsBoss() const {
    const EnemyRoot* root = _enemyRoot.Get();
    return root && root->IsBOSS;
}

bool Enemy::IsBossAndAlone() const {
    if (!IsBoss()) return false;
    const GameManager* gm = GameManager::Instance();
    const Checkpoint* cp = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    if (!cp) return true;
    for (const Enemy* e : cp->Enemies())
        if (e != this && !e->IsBoss() && e->IsEnemyAlive()) return false;
    return true;
}

int Enemy::CalculateBulletCount(int bulletCount) {
    if (bulletCount > 0) return 1;
    const int levelNo = LevelManager::LevelNoOfThisRun();
    if (levelNo <= 10) return 2;
    if (levelNo <= 20) return 3;
    return 4;
}

void Enemy::Shoot() {
    if (isKilled) return;
    if (BossManager::IsBossFightOn() && IsBoss() && !IsBossAndAlone()) return;
    switch (GunType) {
    case ::GunType::Knife:
    case ::GunType::Rock:
    case ::GunType::NinjaStar:
        if (IEnemyAnimator* a = animator()) {
            a->SetLayerWeight(kAimLayer, 0.0f);
            a->SetTrigger("Throw");
        }
        break;
    case ::GunType::Pistol:
    case ::GunType::MachineGun:
    case ::GunType::Arrow: ShootThrow(); break;
    default: break;   // Shotgun and Rifle enemies hold their fire
    }
}

void Enemy::ShootThrow() {
    const int count = IsBossAndAlone() ? CalculateBulletCount(UserPrefs::GetBossBulletCount()) : 1;
    if (::Shooter* s = Shooter.Get()) s->ShootPlayer(count, this);
    else Log::Warning(this, "\"" + gameObject()->name() + "\" has no weapon holder; it cannot fire");
}

bool Enemy::OnMessage(const std::string& name, const std::any& /*arg*/) {
    if (name != "ShootThrow") return false;
    ShootThrow();
    return true;
}

// --- Hits ------------------------------------------------------------------------------------

void Enemy::Push(Engine::Rigidbody* part, const glm::vec3& force, const glm::vec3& point) const {
    IEnemyRagdoll* r = ragdoll();
    const EnemyRoot* root = _enemyRoot.Get();
    if (r && part && r->HasHitReceiver(part)) r->Hit(part, root ? root->unpin : 10.0f, force, point);
}

bool Enemy::HeadshotDamage() {
    if (IsBoss()) {
        DecreaseHealth(static_cast<int>(static_cast<float>(healthDecrease()) * kBossHeadshotFactor));
        AudioController::Play(&AudioController::HumanHit);
        return false;
    }
    if (headShotCount < 2) {
        DecreaseHealth(enemyHealth);
        return true;
    }
    --headShotCount;
    DecreaseHealth(healthDecrease());
    if (!isKilled) AudioController::Play(&AudioController::HumanHit);
    return isKilled;
}

void Enemy::HeadshotFeedback(const Engine::Transform* at) {
    Quillon::Event("headshot_achieved", LevelManager::LevelNoOfThisRun());
    if (IFloatingTexts* texts = InScene<IFloatingTexts>::Find())
        texts->CreateTextOnScreen("HEADSHOT", at ? at->position() : transform()->position());
    AudioController::Play(&AudioController::HumanHeadShoot);
}

void Enemy::Hit(const Engine::Ray& ray) {
    const EnemyRoot* root = _enemyRoot.Get();
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(ray, hit, kHitRange, root ? root->layers : Engine::Physics::DefaultRaycastLayers()))
        return;
    Engine::GameObject* part = hit.collider ? hit.collider->gameObject() : nullptr;
    if (!part || !part->CompareTag("RagdollEnemy")) return;
    const float force = root ? root->force : 10.0f;
    auto push = [&](float factor) { Push(hit.rigidbody, ray.direction * force * factor, hit.point); };

    if (isKilled) {
        push(kBodyPush);
        return;
    }
    if (!IsHeadPart(part)) {
        DecreaseHealth(healthDecrease());
        if (isKilled) UserPrefs::UpdateKillCount(1, false);
        push(kBodyPush);
        AudioController::Play(&AudioController::HumanHit);
        return;
    }
    if (HeadshotDamage()) {
        Engine::LogInfo("HEADSHOT DENEME");
        HeadshotFeedback(part->transform());
        UserPrefs::UpdateHeadshotCount(1, false);
        UserPrefs::UpdateKillCount(1, false);
    }
    push(kHeadPush);
    if (EnemyRoot* r = _enemyRoot.Get()) r->DetachHat();
}

void Enemy::Hit(const Engine::Collision& collision) {
    const EnemyRoot* root = _enemyRoot.Get();
    const glm::vec3 point = collision.contactCount > 0 ? collision.GetContact(0).point : transform()->position();
    Push(collision.rigidbody, -(transform()->forward() * (root ? root->force : 10.0f)), point);
    if (isKilled) return;
    Engine::GameObject* part = collision.collider ? collision.collider->gameObject() : nullptr;
    if (!IsHeadPart(part)) {
        DecreaseHealth(healthDecrease());
        AudioController::Play(&AudioController::HumanHit);
        return;
    }
    if (HeadshotDamage()) HeadshotFeedback(part->transform());
    if (EnemyRoot* r = _enemyRoot.Get()) r->DetachHat();
}

void Enemy::DecreaseHealth(int decreaseBy) {
    if (isKilled) return;
    enemyHealth -= decreaseBy;
    UpdateHealthBar();
    if (enemyHealth <= 0) {
        Kill();
        return;
    }
    // A hit that does not kill jolts the upper body back on top of whatever it is
    // doing (aiming, crouched in cover, idling), then lets it go on.
    if (decreaseBy > 0)
        if (IEnemyAnimator* a = animator()) a->SetTrigger("Flinch");
}

void Enemy::UpdateHealthBar() {
    if (EnemyRoot* root = _enemyRoot.Get()) root->UpdateHealthBar(enemyHealth);
}

// --- Death -------------------------------------------------------------------------------------

void Enemy::Kill() {
    if (isKilled) return;
    if (const GameManager* gm = GameManager::Instance(); gm && gm->ColorizeEnemyOnDead)
        for (Engine::MeshRenderer* mesh : gameObject()->GetComponentsInChildren<Engine::MeshRenderer>(true))
            mesh->material.color = gm->EnemyDeadColor;
    isKilled = true;
    DestroyFreezeFeature(true);
    AudioController::Play(&AudioController::HumanDead);
    enemyHealth = 0;
    UpdateHealthBar();
    if (IEnemyRagdoll* r = ragdoll()) r->KillRagdoll();

    // Its own checkpoint: the current one, unless a stray shot or blast reached an
    // enemy further on, whose checkpoint must still count it when the player gets there.
    GameManager* gm = _gameManager();
    Checkpoint* checkpoint = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    if (!checkpoint || !checkpoint->IsEnemyExist(this))
        for (Checkpoint* c : GameManager::LevelCheckpoints())
            if (c->IsEnemyExist(this)) checkpoint = c;
    if (checkpoint) checkpoint->CheckPointEnemyKilled(this);

    AudioController::Haptic(HapticType::HeavyImpact);
    if (::Shooter* s = Shooter.Get())
        if (::Gun* gun = s->Gun.Get()) gun->UnParent();
}

void Enemy::OnTriggerEnter(Engine::Collider* other) {
    if (other && other->gameObject()->CompareTag("EnemyKill")) Kill();
}

void Enemy::OnCollisionEnter(const Engine::Collision& collision) {
    if (collision.collider && collision.collider->gameObject()->CompareTag("EnemyKill")) Kill();
}

// --- The freeze countdown ------------------------------------------------------------------------

void Enemy::PlayerStateChanged() {
    if (PlayerStateNow() != PlayerState::Shooting) {
        DestroyFreezeFeature(false);
        return;
    }
    const GameManager* gm = GameManager::Instance();
    // A countdown of no time at all would end at once, every time shooting starts:
    // freeze_second 0 or below switches the feature off.
    if (IsEnemyAlive() && gm && gm->IsFreezeFeatureOn && gm->FreezeSecondInterval > 0.0f) CreateFreezeFeature();
}

void Enemy::CreateFreezeFeature() {
    // One widget per enemy: a second one would leave the first counting on, orphaned,
    // and its end would tear down the new one. The one there starts again instead.
    if (myFreezeFeatureUI) {
        ResetFreezeTimer();
        return;
    }
    if (IGameScreens* ui = Screens::Game()) myFreezeFeatureUI.Reset(ui->CreateFreezeFeature(this));
}

void Enemy::DestroyFreezeFeature(bool recreateShootingScene) {
    Engine::GameObject* widget = myFreezeFeatureUI.Get();
    if (!widget) return;
    Engine::Destroy(widget);
    myFreezeFeatureUI.Reset();
    if (IsEnemyAlive() && recreateShootingScene)
        if (GameManager* gm = _gameManager()) gm->SetShootingSceneAgain();
}

void Enemy::ResetFreezeTimer() {
    if (Engine::GameObject* widget = myFreezeFeatureUI.Get())
        if (IFreezeCountdown* countdown = widget->GetComponentInChildren<IFreezeCountdown>(true)) countdown->ResetTimer();
}

// --- Accessors -----------------------------------------------------------------------------------

Engine::Transform* Enemy::GetPuppetRoot() const {
    const IEnemyRagdoll* r = ragdoll();
    return r ? r->RootTarget() : nullptr;
}

Engine::Transform* Enemy::GetHatTransform() const {
    const EnemyRoot* root = _enemyRoot.Get();
    if (root)
        if (const Hat* hat = root->CurrentHat.Get()) return hat->transform();
    return transform();
}
