#pragma once
// The level flow's calls into the player (the game flow, the checkpoints and the
// shooter triggers make them), through IFlowPlayer: the scene's PlayerController
// implements it, and the level's tests put a small stand-in in the scene to run the
// flow without a character. With neither, nothing happens and there is no player
// state.
#include <optional>

#include "game/GameStates.h"

class IFlowPlayer {
public:
    virtual ~IFlowPlayer() = default;
    virtual PlayerState CurrentState() const = 0;
    virtual void SetPlayerRunning() = 0;
    virtual void SetPlayerIdle() = 0;
    virtual void SetPlayerDance() = 0;
    virtual void SetPlayerOnCheckpoint() = 0;
    virtual void SetPlayerShooting() = 0;
    virtual void SetPlayerDodging(float bulletDistance) = 0;
    virtual void SetPlayerAnimationBeforeDodge() = 0;
    virtual void BulletTimeUp() = 0;
    virtual void OverrideAnimatorSpeedWhenShot(float speed) = 0;
    /// The current gun's magazine size; nothing without a gun.
    virtual std::optional<int> GunTotalAmmoCount() const = 0;
    /// The current gun's bullets before its last refill; nothing without a gun.
    virtual std::optional<int> GunLastAmmoCount() const = 0;
    /// Fills the current gun's magazine again (nothing without a gun).
    virtual void ReloadGun() = 0;
};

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
void ReloadGun();

} // namespace FlowPlayer
