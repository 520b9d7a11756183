#include "game/gameplay/enemies/BossManager.h"

#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(BossManager, "BossManager",
    field(&BossManager::IsBossActivated, "IsBossActivated"),
    field(&BossManager::lastCheckpoint, "lastCheckpoint"),
    field(&BossManager::boss, "boss"))

bool BossManager::IsBossFightOn() {
    return Tolvar::Utils::UserPrefs::GetRemoteQuillon<int>(Remote::boss_fight_onoff, 0) > 0;
}

void BossManager::Update() {
    if (setUp_) return;
    setUp_ = true;
    FindBoss();
    SetBoss();
}

void BossManager::FindBoss() {
    const std::vector<Checkpoint*> checkpoints = GameManager::LevelCheckpoints();
    lastCheckpoint.Reset(checkpoints.empty() ? nullptr : checkpoints.back());
    if (!IsBossFightOn()) return;
    const Checkpoint* last = lastCheckpoint.Get();
    const TriggerShooter* trigger = last ? last->ShooterTrigger.Get() : nullptr;
    // A final checkpoint of one enemy has nobody to hide it behind. It is not marked
    // as entered either: an entered boss stops the player's run, and the player has
    // yet to run there.
    if (!trigger || trigger->EnemiesAtThisPoint.size() <= 1) return;
    // Through the roots the trigger lists, whose enemies may not have started yet.
    for (const auto& ref : trigger->EnemiesAtThisPoint) {
        EnemyRoot* root = ref.Get();
        if (!root || !root->IsBOSS) continue;
        Enemy* enemy = root->CurrentEnemy ? root->CurrentEnemy.Get() : root->GetComponentInChildren<Enemy>(true);
        if (!enemy) continue;
        boss.Reset(enemy);
        bossRoot_.Reset(root);
    }
}

void BossManager::SetBoss() {
    if (!IsBossFightOn()) return;
    if (!boss) return;
    if (EnemyRoot* root = bossRoot_.Get()) root->gameObject()->SetActive(false);
}

void BossManager::ActivateBoss() {
    if (!IsBossFightOn() || IsBossActivated) return;
    EnemyRoot* root = boss ? bossRoot_.Get() : nullptr;
    if (!root) {
        // A level without a boss: its final checkpoint ends as any other.
        if (!noBossLogged_) Log::Info(this, "No boss at the final checkpoint: nobody enters");
        noBossLogged_ = true;
        return;
    }
    root->ActivateBoss();
    IsBossActivated = true;
    Log::InfoBold(this, "Boss activated");
    CallMethodWithDelay(
        [this] {
            if (Checkpoint* cp = lastCheckpoint.Get())
                if (TriggerShooter* trigger = cp->ShooterTrigger.Get()) trigger->CreateShootingScene();
        },
        kVolleyDelay, this);
}
