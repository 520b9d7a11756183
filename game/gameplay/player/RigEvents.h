#pragma once
// Fades the character's head aim in while the player shoots: the head turns to
// the aim marker in state Shooting and goes back to the animation otherwise.
#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Object.h"
#include "engine/ik/AimIK.h"

class PlayerController;

class RigEvents : public GameBehaviour {
public:
    /// The head-aim constraint; without one nothing happens.
    Engine::Ref<Engine::AimIK> HeadRig;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Subscribe();
    void PlayerStateChanged();
    Engine::Ref<PlayerController> player_;
};
