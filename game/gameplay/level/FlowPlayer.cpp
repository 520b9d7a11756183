#include "game/gameplay/level/FlowPlayer.h"

#include "game/gameplay/level/GameFlowLinks.h"
#include "game/gameplay/player/Gun.h"
#include "game/gameplay/player/PlayerController.h"

namespace FlowPlayer {

namespace {

// The controller's operation when the scene has one, else the stand-in link.
template <class Op, class Link, class... Args>
void Call(Op op, const Link& link, Args... args) {
    if (PlayerController* player = PlayerController::Instance()) (player->*op)(args...);
    else if (link) link(args...);
}

} // namespace

std::optional<PlayerState> State() {
    if (const PlayerController* player = PlayerController::Instance()) return player->CurrPlayerState.Value();
    const auto& link = GameFlowLinks::Get().playerState;
    return link ? link() : std::nullopt;
}

void SetPlayerRunning() { Call(&PlayerController::SetPlayerRunning, GameFlowLinks::Get().setPlayerRunning); }
void SetPlayerIdle() { Call(&PlayerController::SetPlayerIdle, GameFlowLinks::Get().setPlayerIdle); }
void SetPlayerDance() { Call(&PlayerController::SetPlayerDance, GameFlowLinks::Get().setPlayerDance); }
void SetPlayerOnCheckpoint() {
    Call(&PlayerController::SetPlayerOnCheckpoint, GameFlowLinks::Get().setPlayerOnCheckpoint);
}
void SetPlayerShooting() { Call(&PlayerController::SetPlayerShooting, GameFlowLinks::Get().setPlayerShooting); }
void SetPlayerDodging(float bulletDistance) {
    Call(&PlayerController::SetPlayerDodging, GameFlowLinks::Get().setPlayerDodging, bulletDistance);
}
void SetPlayerAnimationBeforeDodge() {
    Call(&PlayerController::SetPlayerAnimationBeforeDodge, GameFlowLinks::Get().setPlayerAnimationBeforeDodge);
}
void BulletTimeUp() { Call(&PlayerController::BulletTimeUp, GameFlowLinks::Get().bulletTimeUp); }
void OverrideAnimatorSpeedWhenShot(float speed) {
    Call(&PlayerController::OverrideAnimatorSpeedWhenShot, GameFlowLinks::Get().overrideAnimatorSpeedWhenShot, speed);
}

std::optional<int> GunTotalAmmoCount() {
    if (const PlayerController* player = PlayerController::Instance()) {
        const Gun* gun = player->CurrentGun();
        return gun ? std::optional<int>(gun->TotalAmmoCount) : std::nullopt;
    }
    const auto& link = GameFlowLinks::Get().gunTotalAmmoCount;
    return link ? link() : std::nullopt;
}

std::optional<int> GunLastAmmoCount() {
    if (const PlayerController* player = PlayerController::Instance()) {
        const Gun* gun = player->CurrentGun();
        return gun ? std::optional<int>(gun->LastAmmoCount) : std::nullopt;
    }
    const auto& link = GameFlowLinks::Get().gunLastAmmoCount;
    return link ? link() : std::nullopt;
}

} // namespace FlowPlayer
