#include "game/gameplay/enemies/Enemy.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"

EVADE_REGISTER_COMPONENT(Enemy, "Enemy",
    field(&Enemy::EnemyAwareness, "EnemyAwareness", Tolvar::Core::EnumTable<::EnemyAwareness>()))

void Enemy::Awake() {
    if (!_enemyRoot) _enemyRoot.Reset(gameObject()->GetComponentInParent<EnemyRoot>(true));
}

bool Enemy::IsBoss() const {
    const EnemyRoot* root = _enemyRoot.Get();
    return root && root->IsBOSS;
}

void Enemy::SetAwareness(::EnemyAwareness awareness, const std::string& /*triggerName*/) { EnemyAwareness = awareness; }

void Enemy::Kill() {
    if (isKilled) return;
    isKilled = true;
    // Its own checkpoint: the current one, unless a stray shot or blast reached an
    // enemy further on, whose checkpoint must still count it when the player gets there.
    GameManager* gm = _gameManager();
    Checkpoint* checkpoint = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    if (!checkpoint || !checkpoint->IsEnemyExist(this))
        for (Checkpoint* c : GameManager::LevelCheckpoints())
            if (c->IsEnemyExist(this)) checkpoint = c;
    if (checkpoint) checkpoint->CheckPointEnemyKilled(this);
}
