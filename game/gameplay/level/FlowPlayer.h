#pragma once
// The level flow's calls into the player (the game flow, the checkpoints and the
// shooter triggers make them): the scene's PlayerController when there is one,
// else the player's stand-in links of GameFlowLinks, with which the level's tests
// run the flow without a character. With neither, nothing happens and there is
// no player state.
#include <optional>

#include "game/GameStates.h"

namespace FlowPlayer {

std::optional<PlayerState> State();
void SetPlayerRunning();
void SetPlayerIdle();
void SetPlayerDance();
void SetPlayerOnCheckpoint();
void SetPlayerShooting();
void SetPlayerDodging(float bulletDistance);
void SetPlayerAnimationBeforeDodge();
void BulletTimeUp();
void OverrideAnimatorSpeedWhenShot(float speed);
/// The current gun's magazine size; nothing without a player or gun.
std::optional<int> GunTotalAmmoCount();
/// The current gun's bullets before its last refill; nothing without a player or gun.
std::optional<int> GunLastAmmoCount();

} // namespace FlowPlayer
