/*
 * Runs one stop of the level, from the player's arrival to the moment its enemies are dead. Start
 * finds the shooter trigger, the source of the enemy list, and builds a camera node per enemy.
 * TriggerEntered advances the run and shows the final rewards; CheckPointEnemyKilled compares
 * kills with the enemy list, then saves the hostages and sends the player on after a pause.
 * killedEnemies collects kills even before this checkpoint is the current one.
 */
#include "game/gameplay/level/Checkpoint.h"

#include <algorithm>

#include "core/util/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Scheduler.h"
#include "game/gameplay/enemies/BossManager.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/level/Chest.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(Checkpoint, "Checkpoint",
    field(&Checkpoint::ConfettiGO, "ConfettiGO"),
    field(&Checkpoint::IsFinalCheckPoint, "IsFinalCheckPoint"),
    field(&Checkpoint::spFinal, "spFinal"),
    field(&Checkpoint::ShooterTrigger, "ShooterTrigger"),
    field(&Checkpoint::Hostages, "Hostages"),
    field(&Checkpoint::Chest, "Chest"),
    field(&Checkpoint::ChestGO, "ChestGO"),
    field(&Checkpoint::ParaciklerGO, "ParaciklerGO"),
    field(&Checkpoint::PhoneBooth, "PhoneBooth"))

namespace {

// Camera target nodes stand at chest height over an enemy's feet.
constexpr float kTargetNodeHeight = 1.25f;

void Show(const Engine::Ref<Engine::GameObject>& object, bool visible) {
    if (Engine::GameObject* go = object.Get()) go->SetActive(visible);
}

bool IsMatrixRun() {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->IsMatrixModeOn;
}

} // namespace

void Checkpoint::FindShooterTrigger() {
    // A trigger assigned in the scene wins; otherwise the parent's children are searched, inactive
    // ones included. If none is found, Enemies() stays empty.
    if (ShooterTrigger) return;
    if (Engine::GameObject* parent = gameObject()->ParentObject())
        ShooterTrigger.Reset(parent->GetComponentInChildren<TriggerShooter>(true));
}

void Checkpoint::Start() {
    // Has to come first, because Enemies() below reads the trigger and would give no camera nodes
    // without it.
    FindShooterTrigger();
    SetFinalPointTexture();
    Show(ConfettiGO, false);

    // The camera manager finds a node's enemy by the text after the last '_'.
    TargetGroupTransform.clear();
    Engine::Transform* parent = gameObject()->ParentObject() ? gameObject()->ParentObject()->transform() : nullptr;
    int i = 0;
    // The first enemy, with instance id 4711, gets the node "Enemy_Target_1_4711", so the text
    // after the last '_' is the id.
    for (Enemy* enemy : Enemies()) {
        ++i;
        Engine::GameObject* node = Engine::GameObject::Create(
            "Enemy_Target_" + std::to_string(i) + "_" + std::to_string(enemy->GetInstanceID()), parent);
        glm::vec3 p = enemy->transform()->position();
        p.y = kTargetNodeHeight;
        node->transform()->SetPosition(p);
        TargetGroupTransform.emplace_back(node->transform());
    }

    SetParaciklarveSandik();
}

// Built afresh on each call in the trigger's order. Roots without a current enemy are skipped, so
// an index here need not match the index in EnemiesAtThisPoint.
std::vector<Enemy*> Checkpoint::Enemies() const {
    std::vector<Enemy*> enemies;
    const TriggerShooter* trigger = ShooterTrigger.Get();
    if (!trigger) return enemies;
    for (const auto& root : trigger->EnemiesAtThisPoint)
        if (const EnemyRoot* r = root.Get())
            if (Enemy* e = r->CurrentEnemy.Get()) enemies.push_back(e);
    return enemies;
}

bool Checkpoint::IsEnemyExist(const Enemy* enemy) const {
    if (!enemy) return false;
    const auto enemies = Enemies();
    return std::find(enemies.begin(), enemies.end(), enemy) != enemies.end();
}

void Checkpoint::UpdateGroupTransformPositions() {
    const auto enemies = Enemies();
    // Nodes and enemies are paired by index, which relies on Enemies() keeping the order it had in
    // Start. The double bound covers a list that has become shorter or longer.
    for (size_t i = 0; i < TargetGroupTransform.size() && i < enemies.size(); ++i) {
        Engine::Transform* node = TargetGroupTransform[i].Get();
        if (!node) continue;
        glm::vec3 p = enemies[i]->transform()->position();
        // A boss's node sits higher: with feet at y 1 it goes to 3, an ordinary enemy's to 1.25.
        p.y += enemies[i]->IsBoss() ? 2.0f : 0.25f;
        node->SetPosition(p);
    }
}

void Checkpoint::SetFinalPointTexture() { Show(spFinal, IsFinalCheckPoint); }

void Checkpoint::SetHostageOff() {
    // Every one of them: a hostage left behind would stand there, unsaveable.
    for (const auto& ref : Hostages)
        if (Hostage* h = ref.Get()) Engine::Destroy(h->gameObject());
    // Emptied so that later loops over the hostages do not meet the destroyed ones.
    Hostages.clear();
}

void Checkpoint::SetHostageScale() {
    for (const auto& ref : Hostages) {
        if (Hostage* h = ref.Get()) {
            h->gameObject()->SetActive(true);
            h->transform()->SetLocalScale(glm::vec3(1.0f));
        }
    }
}

void Checkpoint::SetParaciklarveSandik() {
    Show(PhoneBooth, false);
    // True for levels 3, 8, 13 and so on. On other levels ParaciklerGO keeps the state the scene
    // gave it.
    if (LevelManager::LevelNoOfThisRun() % 5 == 3) {
        Show(ParaciklerGO, false);
        Show(ChestGO, UserPrefs::GetRemoteBool(Remote::chest_shown_on_start, true));
    } else {
        Show(ChestGO, false);
    }
    // Comes last so that it overrides the level's choice above: a matrix run shows the phone booth
    // alone.
    if (IsMatrixRun()) {
        Show(ChestGO, false);
        Show(ParaciklerGO, false);
        Show(PhoneBooth, true);
    }
}

void Checkpoint::CheckPointEnemyKilled(Enemy* enemy) {
    // Only this checkpoint's enemies count towards clearing it.
    if (!IsEnemyExist(enemy)) return;
    // An enemy reported twice counts once; otherwise the total could match while another enemy
    // still lives.
    const bool known = std::any_of(killedEnemies.begin(), killedEnemies.end(),
                                   [enemy](const Engine::Ref<Enemy>& k) { return k.Get() == enemy; });
    if (!known) killedEnemies.emplace_back(enemy);

    bool hostageKilled = false;
    for (const auto& ref : Hostages)
        if (const Hostage* h = ref.Get(); h && h->IsHostageKilled) hostageKilled = true;

    // Kills whose enemy no longer exists are dropped, as Enemies() drops empty references. With 3
    // enemies, 2 killed and one of those destroyed, this compares 1 with 2, and the checkpoint
    // stays open.
    size_t killed = 0;
    for (const auto& k : killedEnemies)
        if (k) ++killed;
    const std::vector<Enemy*> enemies = Enemies();
    // Copied into the callback below, so the ending follows the state at the last kill and not the
    // one after the pause.
    const bool bossFight = IsFinalCheckPoint && BossManager::IsBossFightOn();

    // An enemy further on killed early is counted, but its checkpoint moves the
    // run on only once it is the one being played.
    const GameManager* gm = GameManager::Instance();
    if (gm && gm->CurrentCheckpoint.Get() != this) return;

    // The IsEnemyExist test above ensures at least one enemy, so this can never hold as 0 == 0.
    if (killed == enemies.size()) {
        if (hostageKilled) return;   // the run has already failed
        for (const auto& ref : Hostages)
            if (Hostage* h = ref.Get()) h->SaveHostage();
        Engine::Scheduler::Get().CancelAll();

        // The pause before running on is this checkpoint's own routine, not a
        // scheduler call: the player's guards cancel every scheduler call when no
        // enemy is left, and at a boss finale that would leave the level unended.
        CallMethod(
            [this, bossFight] {
                // A boss finale advances the checkpoint here and puts the player on it at once;
                // otherwise the player runs on, and entering the next trigger does that.
                if (bossFight) {
                    if (GameManager* gm = _gameManager()) gm->SetNextCheckpoint();
                    FlowPlayer::SetPlayerOnCheckpoint();
                } else {
                    FlowPlayer::SetPlayerRunning();
                }
                Quillon::Event("shooting_completed", LevelManager::LevelNoOfThisRun());
                // Waits until after the pause, together with the move onwards.
                if (TriggerShooter* trigger = ShooterTrigger.Get()) trigger->SetEnabled(false);
            },
            GameManager::Instance() ? GameManager::Instance()->WaitBeforeRunToCheckpoint : 1.0f);
        return;
    }

    if (bossFight) {
        // Counts the living directly. In a boss fight with 4 enemies the third kill leaves one,
        // and that wakes the boss.
        const auto alive = std::count_if(enemies.begin(), enemies.end(), [](const Enemy* e) { return e->IsEnemyAlive(); });
        if (alive == 1)
            if (BossManager* boss = BossManager::Instance()) boss->ActivateBoss();
    }
}

void Checkpoint::TriggerEntered(Engine::GameObject* other) {
    if (alreadyEntered || !other || !other->CompareTag("Player")) return;
    // Set before the run is advanced, so a second collider or a return into the trigger cannot
    // advance it twice.
    alreadyEntered = true;
    if (GameManager* gm = _gameManager()) gm->SetNextCheckpoint();
    FlowPlayer::SetPlayerOnCheckpoint();

    // Ordinary checkpoints and matrix runs stop here, without confetti or chest.
    if (!IsFinalCheckPoint || IsMatrixRun()) return;
    const int levelNo = LevelManager::LevelNoOfThisRun();
    // Every fifth level offers a hat; the confetti waits for the hat screen then.
    if (!(levelNo % 5 == 0 && !UserPrefs::IsAllHatsUnlocked())) Show(ConfettiGO, true);
    // Levels 3, 8, 13 and so on. The chest is shown here even if the remote setting kept it hidden
    // at the start, and opens only when both its object and its component are set.
    if (levelNo % 5 == 3) {
        Show(ChestGO, true);
        if (ChestGO && Chest) Chest->OpenChest();
    }
}

void Checkpoint::OnTriggerEnter(Engine::Collider* other) {
    // Passes on the object alone, so TriggerEntered does not depend on a collider.
    if (other) TriggerEntered(other->gameObject());
}
