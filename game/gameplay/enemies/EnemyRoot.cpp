#include "game/gameplay/enemies/EnemyRoot.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/enemies/Enemy.h"

EVADE_REGISTER_COMPONENT(EnemyRoot, "EnemyRoot",
    field(&EnemyRoot::IsBOSS, "IsBOSS"),
    field(&EnemyRoot::CurrentEnemy, "CurrentEnemy"))

void EnemyRoot::Awake() {
    if (!CurrentEnemy) CurrentEnemy.Reset(gameObject()->GetComponentInChildren<Enemy>(true));
}
