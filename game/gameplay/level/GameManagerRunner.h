#pragma once
// A minimal second flow manager with a game state of its own: running, success or
// failure, and slow motion that ends whenever the state leaves running. Nothing in
// the game drives it; scenes built without the full game flow can.
#include "core/behaviour/Singleton.h"
#include "core/state/ObservedValue.h"
#include "engine/core/Layers.h"
#include "game/GameStates.h"

class GameManagerRunner : public Tolvar::Core::Singleton<GameManagerRunner> {
public:
    Engine::LayerMask PlayerRagdollLayer;
    float SlowMoTimeScale = 0.2f;
    Tolvar::Core::ObservedValue<GameState> CurrentGameState{GameState::GameWaitingForInput};

    void SetGameRunning();
    void SetGameEnd(bool isSuccess);
    GameState GetGameState() const { return CurrentGameState.Value(); }
    /// On: SlowMoTimeScale; off: 1. The physics step follows at 0.02 s x scale.
    void ToggleSlowMotion(bool isOn);

    void OnEnable() override;
    void OnDisable() override;

private:
    void GameStateChanged();
};
