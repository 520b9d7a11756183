/*
 * Forwards the level flow's requests to whichever IFlowPlayer the scene holds. The player is
 * looked up again for each request and no pointer is kept, so one that appears, goes or is
 * replaced between requests needs no handling here. Commands are dropped without a player, and
 * queries answer nullopt.
 */
#include "game/gameplay/level/FlowPlayer.h"

#include "game/Seams.h"

namespace FlowPlayer {

namespace {

IFlowPlayer* Player() { return InScene<IFlowPlayer>::Find(); }

// The player's operation when the scene has a player.
template <class Op, class... Args>
void Call(Op op, Args... args) {
    // A call through a pointer to member is still virtual, so the implementing class's override
    // runs.
    if (IFlowPlayer* player = Player()) (player->*op)(args...);
}

} // namespace

std::optional<PlayerState> State() {
    if (const IFlowPlayer* player = Player()) return player->CurrentState();
    return std::nullopt;
}

void SetPlayerRunning() { Call(&IFlowPlayer::SetPlayerRunning); }
void SetPlayerIdle() { Call(&IFlowPlayer::SetPlayerIdle); }
void SetPlayerDance() { Call(&IFlowPlayer::SetPlayerDance); }
void SetPlayerOnCheckpoint() { Call(&IFlowPlayer::SetPlayerOnCheckpoint); }
void SetPlayerShooting() { Call(&IFlowPlayer::SetPlayerShooting); }
void SetPlayerDodging(float bulletDistance) { Call(&IFlowPlayer::SetPlayerDodging, bulletDistance); }
void SetPlayerAnimationBeforeDodge() { Call(&IFlowPlayer::SetPlayerAnimationBeforeDodge); }
void BulletTimeUp() { Call(&IFlowPlayer::BulletTimeUp); }
void OverrideAnimatorSpeedWhenShot(float speed) { Call(&IFlowPlayer::OverrideAnimatorSpeedWhenShot, speed); }

std::optional<int> GunTotalAmmoCount() {
    const IFlowPlayer* player = Player();
    // An empty answer can mean no player or no gun; the caller cannot tell which.
    return player ? player->GunTotalAmmoCount() : std::nullopt;
}

std::optional<int> GunLastAmmoCount() {
    const IFlowPlayer* player = Player();
    return player ? player->GunLastAmmoCount() : std::nullopt;
}

void ReloadGun() {
    if (IFlowPlayer* player = Player()) player->ReloadGun();
}

} // namespace FlowPlayer
