/*
 * Holds an observed game state and ties slow motion to it: the setters write the state, and the
 * subscription that lasts from enable to disable runs GameStateChanged, which restores normal time
 * in every state but running.
 */
#include "game/gameplay/level/GameManagerRunner.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

EVADE_REGISTER_COMPONENT(GameManagerRunner, "GameManagerRunner",
    field(&GameManagerRunner::PlayerRagdollLayer, "PlayerRagdollLayer"),
    field(&GameManagerRunner::SlowMoTimeScale, "SlowMoTimeScale"))

void GameManagerRunner::SetGameRunning() { CurrentGameState.SetValue(GameState::GameRunning); }

void GameManagerRunner::SetGameEnd(bool isSuccess) {
    CurrentGameState.SetValue(isSuccess ? GameState::GameSuccess : GameState::GameFailed);
}

void GameManagerRunner::ToggleSlowMotion(bool isOn) {
    const double scale = isOn ? SlowMoTimeScale : 1.0;
    Engine::Time::SetTimeScale(scale);
    // At the default scale of 0.2 the step becomes 0.2 x 0.02 = 0.004 s.
    Engine::Time::SetFixedDeltaTime(scale * 0.02);
}

void GameManagerRunner::OnEnable() { CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this); }

void GameManagerRunner::OnDisable() { CurrentGameState.OnValueChange.Unsubscribe(this); }

void GameManagerRunner::GameStateChanged() {
    if (GetGameState() != GameState::GameRunning) ToggleSlowMotion(false);
}
