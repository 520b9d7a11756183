#pragma once
// The top of an enemy's object: its editor settings and the live Enemy of the
// shown model. Here only what the checkpoints read; model choice, weapons, hats
// and health bands come with the enemies work.
#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Object.h"

class Enemy;

class EnemyRoot : public GameBehaviour {
public:
    /// This enemy is the boss of the final checkpoint.
    bool IsBOSS = false;
    /// The live enemy of the shown model; when the template leaves it empty, the
    /// first Enemy among the root's descendants.
    Engine::Ref<Enemy> CurrentEnemy;

    void Awake() override;

protected:
    unsigned Passes() const override { return 0; }
};
