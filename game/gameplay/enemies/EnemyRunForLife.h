#pragma once
// A bystander at a checkpoint: seated, or dancing one of five dances, until the
// player fires the first shot there; then it screams (a woman's or a man's voice),
// turns towards its run point and runs off at `Speed`, for good. It is no target:
// it stands aside of the way and is never in the fight.
#include "core/util/EnumNames.h"
#include "engine/core/Object.h"
#include "game/GameStates.h"
#include "game/TransformObject.h"

namespace Engine {
class Animator;
class CharacterController;
class Transform;
} // namespace Engine

class EnemyRunForLife : public TransformObject {
public:
    /// The dances; their names are the bystander animator's triggers.
    enum class DanceMovesRun4Life { BellyDance_1 = 0, BellyDance_2 = 1, Maraschino = 2, Samba = 3, HipHop = 4 };
    TOLVAR_ENUM_NAMES_IN_CLASS(DanceMovesRun4Life, BellyDance_1, BellyDance_2, Maraschino, Samba, HipHop)

    bool IsWoman = true;
    DanceMovesRun4Life DanceMove = DanceMovesRun4Life::BellyDance_1;
    bool IsDancing = false;
    /// Units per second.
    float Speed = 3.0f;
    Engine::Ref<Engine::Transform> EnemyRunPoint;
    bool isEnemyRunning = false;
    Engine::Ref<Engine::CharacterController> _characterController;
    Engine::Ref<Engine::Animator> _animator;

    /// The player's state now (Idle without a player).
    static PlayerState _playerState();

    /// Screams, turns towards the run point and runs.
    void StartRunning();

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    bool found_ = false;
};

