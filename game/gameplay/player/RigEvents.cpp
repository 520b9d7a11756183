/*
 * Sets the head aim's weight to 1 in state Shooting and to 0 in the others, each time the player's
 * state changes between enable and disable.
 */
#include "game/gameplay/player/RigEvents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/player/PlayerController.h"

EVADE_REGISTER_COMPONENT(RigEvents, "RigEvents", field(&RigEvents::HeadRig, "HeadRig"))

void RigEvents::OnEnable() { Subscribe(); }

void RigEvents::Start() {
    // The character may wake before the scene's controller can be found.
    if (!player_) Subscribe();
}

void RigEvents::OnDisable() {
    if (PlayerController* p = player_.Get()) p->CurrPlayerState.OnValueChange.Unsubscribe(this);
    player_.Reset();
}

void RigEvents::Subscribe() {
    PlayerController* p = GetComponent<PlayerController>();
    if (!p) p = PlayerController::Instance();
    if (!p) return;
    // Remembered so that OnDisable unsubscribes from this same controller, and so that Start does
    // not subscribe a second time.
    player_.Reset(p);
    p->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
}

void RigEvents::PlayerStateChanged() {
    const PlayerController* p = player_.Get();
    Engine::AimIK* head = HeadRig.Get();
    if (!p || !head) return;
    head->weight = p->CurrPlayerState.Value() == PlayerState::Shooting ? 1.0f : 0.0f;
}
