#pragma once
// The success screen's "no thanks" button comes in late: a few real seconds
// after the screen opens, so the rewarded claim is seen first. Once a claim has
// been paid the button stays away.
#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"

class NoThanksUI : public GameBehaviour {
public:
    Engine::Ref<Engine::GameObject> NoThanksButton;
    bool disable = false;

    void Disable() { disable = true; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
