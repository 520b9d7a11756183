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
    if (GameManager* gm = _gameManager())
        if (Checkpoint* checkpoint = gm->CurrentCheckpoint.Get()) checkpoint->CheckPointEnemyKilled(this);
}
