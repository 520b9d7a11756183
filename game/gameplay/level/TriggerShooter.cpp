/*
 * Runs the gunfight of one trigger volume, from the player walking in to the moment the scene's
 * bullets are gone. TriggerEntered latches the entry and leads to CreateShootingScene, which
 * empties the bullet list, lets the enemies fire or the player aim, and sets the flags for the new
 * scene. Update then works in two phases split by ShotFired: first it waits for a bullet close
 * enough to start dodging, then it looks for a chance to end dodging early. FixedUpdate separately
 * reports the end of bullet time. AddBullet and RemoveBullet maintain the list that both update
 * paths read.
 */
#include "game/gameplay/level/TriggerShooter.h"

#include <algorithm>
#include <optional>

#include "core/util/Log.h"
#include "engine/time/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/level/LevelManager.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(TriggerShooter, "TriggerShooter",
    field(&TriggerShooter::EnemiesAtThisPoint, "EnemiesAtThisPoint"))

namespace {

// The start animation makes the enemies aware this long before it ends.
constexpr float kAwareBeforeAnimationEnd = 0.75f;

// An empty optional compares unequal to every PlayerState, so the tests for Dodging simply read
// false when there is no state.
std::optional<PlayerState> PlayerStateNow() { return FlowPlayer::State(); }

bool GameIsRunning(const GameManager* gm) { return gm && gm->GetGameState() == GameState::GameRunning; }

} // namespace

void TriggerShooter::Update() {
    // Must stay above the isTriggered return: TriggerEntered refuses the player until this is set,
    // so setting it later would leave the volume closed for good.
    isFirstFrame = true;
    if (!isTriggered) return;
    GameManager* gm = _gameManager();
    if (!gm) return;

    if (ShotFired) {
        if (!GameIsRunning(gm) || PlayerStateNow() == PlayerState::Dodging) return;
        // The copy: starting to dodge may add or remove bullets.
        const std::vector<Engine::Ref<Bullet>> bullets = AllBullets;
        for (const auto& ref : bullets) {
            const Bullet* bullet = ref.Get();
            // The limit itself counts as close: with a limit of 3, a bullet at 3.2 is skipped and
            // one at 3.0 starts dodging.
            if (!bullet || bullet->GetDistance(false) > gm->BulletDistanceToStartDodging) continue;
            // Further calls are ignored by the player once it is dodging.
            FlowPlayer::SetPlayerDodging(bullet->GetDistance(true));
            // Ends the waiting phase. From the next frame Update takes the second branch, and
            // CheckIfBulletTimeUp is no longer held back.
            ShotFired = false;
            isCheckingBullets = gm->EndDodgeWhenAllGreen;
        }
        return;
    }

    // The test for a non-empty list matters: any_of over no bullets is false, which would read as
    // "nothing touches the player" and end the dodge at once.
    if (GameIsRunning(gm) && PlayerStateNow() == PlayerState::Dodging && isCheckingBullets && !AllBullets.empty()) {
        const bool anyTouching = std::any_of(AllBullets.begin(), AllBullets.end(), [](const Engine::Ref<Bullet>& b) {
            return b && b->isBulletTouchingPlayer();
        });
        if (!anyTouching && gm->EndDodgeWhenAllGreen) {
            // Cleared before the body is told, so the early end is requested once per dodge and
            // not again in the following frames.
            isCheckingBullets = false;
            ShotFired = false;
            if (BodyController* body = BodyController::Instance())
                body->EndDodgeModeImmediately(static_cast<int>(AllBullets.size()));
        }
    }
}

void TriggerShooter::FixedUpdate() { CheckIfBulletTimeUp(); }

// Reports once per scene: ShotFired holds it back until dodging starts, and bulletTimeUp blocks
// repeats until CreateShootingScene clears it.
void TriggerShooter::CheckIfBulletTimeUp() {
    if (ShotFired || bulletTimeUp) return;
    int count = 0;
    for (const auto& ref : AllBullets) {
        const Bullet* bullet = ref.Get();
        if (!bullet) continue;   // a bullet destroyed outright has left the scene
        // A bullet still flagged active whose object is switched off adds one here and loses it on
        // the next line, so it counts as gone.
        if (bullet->IsBulletActive) ++count;
        if (!bullet->gameObject()->activeInHierarchy()) --count;
    }
    if (count <= 0) {
        // Set before the call: if the report led straight to a new scene, setting it afterwards
        // would overwrite the false written there.
        bulletTimeUp = true;
        FlowPlayer::BulletTimeUp();
    }
}

void TriggerShooter::TriggerEntered(Engine::GameObject* other) {
    if (isTriggered || !isFirstFrame || !other || !other->CompareTag("Player")) return;
    isTriggered = true;

    GameManager* gm = _gameManager();
    if (gm && gm->PlayerStartType != PlayerStart::None) {
        FlowPlayer::SetPlayerAnimationBeforeDodge();
        const float length = gm->AnimationLength_BeforeDodge;
        // With a 2 s animation the enemies become aware at 1.25 s and the scene is created at 2 s.
        CallMethodWithDelay([this] { MakeCurrentEnemiesAware(); }, length - kAwareBeforeAnimationEnd, this);
        CallMethodWithDelay([this] { CreateShootingScene(); }, length, this);
    } else {
        MakeCurrentEnemiesAware();
        CreateShootingScene();
    }
}

// Works on the game manager's current checkpoint, not on EnemiesAtThisPoint, and does nothing
// without one.
void TriggerShooter::MakeCurrentEnemiesAware() {
    const GameManager* gm = _gameManager();
    const Checkpoint* current = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    if (!current) return;
    for (Enemy* enemy : current->Enemies()) enemy->SetAwareness(EnemyAwareness::Aware);
}

bool TriggerShooter::AnyEnemyAlive() const {
    return std::any_of(EnemiesAtThisPoint.begin(), EnemiesAtThisPoint.end(), [](const Engine::Ref<EnemyRoot>& root) {
        const Enemy* e = root ? root->CurrentEnemy.Get() : nullptr;
        return e && e->IsEnemyAlive();
    });
}

// With a scene created at 12.0, a request at 12.3 is refused while a listed bullet is active; at
// 12.5 the guard has run out and a new volley is allowed.
bool TriggerShooter::VolleyJustFired() const {
    if (!sceneCreatedAt_ || Engine::Time::time() - *sceneCreatedAt_ >= kSceneAgainGuard) return false;
    return std::any_of(AllBullets.begin(), AllBullets.end(),
                       [](const Engine::Ref<Bullet>& b) { return b && b->IsBulletActive; });
}

void TriggerShooter::CreateShootingScene() {
    // Two callers can ask in the same moment (a boss's entry and the player's
    // refill): a second volley on top of one just fired would leave the first one's
    // bullets untracked, flying at a player who never starts dodging them.
    if (VolleyJustFired()) {
        Log::Info(this, "A volley is already on its way: no second one");
        return;
    }
    Log::InfoBold(this, "SHOOTING SCENE IS RE-CREATED!");
    // Emptied before the living-enemy test, so a request with everyone dead still drops the old
    // bullets but leaves the scene flags as they were.
    AllBullets.clear();
    if (!AnyEnemyAlive()) return;
    sceneCreatedAt_ = Engine::Time::time();

    const GameManager* gm = _gameManager();
    const PlayerDodge order = gm ? gm->PlayerDodgeType : PlayerDodge::DodgeFirst;
    const auto fire = [this] {
        for (const auto& root : EnemiesAtThisPoint) {
            Enemy* enemy = root ? root->CurrentEnemy.Get() : nullptr;
            if (!enemy) continue;
            enemy->Shoot();
            CheckOverride();
        }
    };
    switch (order) {
    case PlayerDodge::DodgeFirst:
    case PlayerDodge::DodgeAlways:
        FlowPlayer::SetPlayerIdle();
        fire();
        break;
    // In the opening scene the player aims and no enemy fires here. isFirstOne is cleared below,
    // so each repeated scene makes the enemies fire.
    case PlayerDodge::ShootFirst:
        if (isFirstOne) {
            FlowPlayer::SetPlayerShooting();
        } else {
            fire();
        }
        break;
    }
    // Also set when the player shoots first and the list is empty; otherwise the next physics step
    // would find no bullets and report bullet time over.
    ShotFired = true;
    bulletTimeUp = false;
    isFirstOne = false;
    isCheckingBullets = false;
}

// Compares roots rather than enemies. The null test on root keeps an enemy without one from
// matching an empty reference in the list.
bool TriggerShooter::IsEnemyOnThisCheckpoint(const Enemy* enemy) const {
    if (!enemy) return false;
    const EnemyRoot* root = enemy->GetEnemyRoot();
    return std::any_of(EnemiesAtThisPoint.begin(), EnemiesAtThisPoint.end(),
                       [root](const Engine::Ref<EnemyRoot>& r) { return root && r.Get() == root; });
}

// Runs after each enemy's shot, but acts only if this trigger belongs to the level's first
// checkpoint and the level asks for the override.
void TriggerShooter::CheckOverride() {
    const LevelManager* lm = LevelManager::Instance();
    const Level* level = lm ? lm->CurrentLevel.Get() : nullptr;
    if (!level || level->Checkpoints.empty() || !level->OverrideAnimatorSpeedWhenShot) return;
    const Checkpoint* first = level->Checkpoints.front().Get();
    if (!first || first->ShooterTrigger.Get() != this) return;
    FlowPlayer::OverrideAnimatorSpeedWhenShot(level->OverridenAnimatorSpeedWhenShot);
}

void TriggerShooter::AddBullet(Bullet* bullet) {
    Log::Info(this, "Bullet added!");
    if (bullet) AllBullets.emplace_back(bullet);
}

// Erases the first match only; a bullet that is not listed changes nothing.
void TriggerShooter::RemoveBullet(Bullet* bullet) {
    Log::Info(this, "Bullet removed!");
    auto it = std::find_if(AllBullets.begin(), AllBullets.end(),
                           [bullet](const Engine::Ref<Bullet>& b) { return b.Get() == bullet; });
    if (it != AllBullets.end()) AllBullets.erase(it);
}

void TriggerShooter::OnTriggerEnter(Engine::Collider* other) {
    if (other) TriggerEntered(other->gameObject());
}
