/*
 * Plays a chest's opening as a short timed animation. OpenChest stores the resting scale and
 * rotation and starts the clock; Update turns the elapsed time into a fraction from 0 to 1 and
 * passes it to Apply. Apply computes the pose from the stored values, not from the previous frame,
 * so nothing drifts.
 */
#include "game/gameplay/level/Chest.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/services/AudioController.h"

EVADE_REGISTER_COMPONENT(Chest, "Chest",
    field(&Chest::ChestMain, "ChestMain"),
    field(&Chest::ChestKapak, "ChestKapak"),
    field(&Chest::ChestKutu, "ChestKutu"),
    field(&Chest::ExplosionEffect, "ExplosionEffect"))

namespace {

// In-out elastic: overshoots both ways around the middle and settles at 1.
float EaseInOutElastic(float t) {
    // The formula misses 0 and 1 by a hair at its ends, so both are pinned.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float c5 = (2.0f * glm::pi<float>()) / 4.5f;
    return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                    : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f + 1.0f;
}

// A scale shake of strength 1.1 and one vibration, fading out as it goes.
float ShakeOffset(float t) { return 1.1f * (1.0f - t) * std::sin(t * glm::pi<float>()); }

} // namespace

void Chest::OpenChest() {
    // The rest pose has to be read before the first Apply changes it.
    if (Engine::GameObject* main = ChestMain.Get()) mainScale_ = main->transform()->localScale();
    if (Engine::GameObject* lid = ChestKapak.Get()) lidFrom_ = lid->transform()->localRotation();
    if (Engine::GameObject* effect = ExplosionEffect.Get()) effect->SetActive(true);
    AudioController::Play(&AudioController::ChestOpen);
    elapsed_ = 0.0f;
    opening_ = true;
}

void Chest::Update() {
    if (!opening_) return;
    elapsed_ += static_cast<float>(Engine::Time::deltaTime());
    // The clamp makes a late frame land on the end: 0.24 s plus 0.03 s gives 1, not 1.08.
    const float t = std::min(elapsed_ / kOpenSeconds, 1.0f);
    Apply(t);
    if (t >= 1.0f) opening_ = false;
}

void Chest::Apply(float t) {
    // Halfway the offset is 1.1 x 0.5 x 1 = 0.55 on each axis; at t = 1 it is 0, which restores
    // the stored scale.
    if (Engine::GameObject* main = ChestMain.Get())
        main->transform()->SetLocalScale(mainScale_ + glm::vec3(ShakeOffset(t)));
    if (Engine::GameObject* lid = ChestKapak.Get()) {
        const float degrees = kLidDegrees * EaseInOutElastic(t);
        lid->transform()->SetLocalRotation(lidFrom_ * glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)));
    }
}
