/*
 * Hides the button when the screen wakes or closes and brings it in after a delay taken from the
 * settings.
 */
#include "game/ui/NoThanksUI.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(NoThanksUI, "NoThanksUI", field(&NoThanksUI::NoThanksButton, "NoThanksButton"))

void NoThanksUI::Awake() {
    if (Engine::GameObject* b = NoThanksButton.Get()) b->SetActive(false);
}

void NoThanksUI::OnEnable() {
    CallMethodRealtime(
        [this] {
            // disable is read when the delay ends, so a claim paid meanwhile keeps it hidden.
            if (Engine::GameObject* b = NoThanksButton.Get()) b->SetActive(!disable);
        },
        static_cast<float>(UserPrefs::GetNoThanksFrequency()));
}

void NoThanksUI::OnDisable() {
    if (Engine::GameObject* b = NoThanksButton.Get()) b->SetActive(false);
}
