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

void BossManager::Start() {
    FindBoss();
    SetBoss();
}

void BossManager::FindBoss() {
    const std::vector<Checkpoint*> checkpoints = GameManager::LevelCheckpoints();
    lastCheckpoint.Reset(checkpoints.empty() ? nullptr : checkpoints.back());
    if (!IsBossFightOn()) return;
    const Checkpoint* last = lastCheckpoint.Get();
    const std::vector<Enemy*> enemies = last ? last->Enemies() : std::vector<Enemy*>{};
    // A final checkpoint of one enemy has nobody to hide it behind. It is not marked
    // as entered either: an entered boss stops the player's run, and the player has
    // yet to run there.
    if (enemies.size() <= 1) return;
    for (Enemy* e : enemies)
        if (const EnemyRoot* root = e->GetEnemyRoot(); root && root->IsBOSS) boss.Reset(e);
}

void BossManager::SetBoss() {
    if (!IsBossFightOn()) return;
    if (Enemy* b = boss.Get())
        if (EnemyRoot* root = b->GetEnemyRoot()) root->gameObject()->SetActive(false);
}

void BossManager::ActivateBoss() {
    if (!IsBossFightOn() || IsBossActivated) return;
    Enemy* b = boss.Get();
    EnemyRoot* root = b ? b->GetEnemyRoot() : nullptr;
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
