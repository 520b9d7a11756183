#pragma once
// An enemy standing at a checkpoint, as far as the level and its checkpoints
// need one: whether it lives, its awareness, its attack of a shooting scene and
// its death, which it reports to the current checkpoint. The full behaviour
// (models, health, headshots, cover moves, ragdoll, weapons) comes with the
// enemies work; these members keep their names and meaning there.
#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Object.h"
#include "game/GameStates.h"

class EnemyRoot;

class Enemy : public GameBehaviour {
public:
    /// Current awareness (the type is spelt ::EnemyAwareness inside this class).
    ::EnemyAwareness EnemyAwareness = ::EnemyAwareness::UnAware;
    bool isKilled = false;
    Engine::Ref<EnemyRoot> _enemyRoot;

    /// True while not killed.
    bool IsEnemyAlive() const { return !isKilled; }
    /// The root's IsBOSS.
    bool IsBoss() const;
    EnemyRoot* GetEnemyRoot() const { return _enemyRoot.Get(); }

    /// Makes the enemy aware or unaware; the trigger name (an idle animation) may be empty.
    virtual void SetAwareness(::EnemyAwareness awareness, const std::string& triggerName = "");
    /// Starts this enemy's attack of the current shooting scene (once per scene).
    virtual void Shoot() {}
    /// Dies once and reports to the game flow's current checkpoint.
    virtual void Kill();

    void Awake() override;

protected:
    unsigned Passes() const override { return 0; }
};
