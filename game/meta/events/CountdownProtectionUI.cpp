/*
 * Enabling the component starts a realtime countdown that redraws the number and the fill bar each
 * second, and its end leaves only the try-again button. GetProtection, reached directly or through
 * OnMessage, asks for a rewarded video whose callbacks either revive the player or fall back to
 * the same ToggleButtons. Callbacks hold a Ref to the component instead of a bare pointer, because
 * it can be gone by the time they run. Disabling stops the countdown and refills the bar.
 */
#include "game/meta/events/CountdownProtectionUI.h"

#include <algorithm>
#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "game/Seams.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/services/ADManager.h"
#include "game/services/Quillon.h"

EVADE_REGISTER_COMPONENT(CountdownProtectionUI, "CountdownProtectionUI",
    field(&CountdownProtectionUI::Button_GetProtection, "Button_GetProtection"),
    field(&CountdownProtectionUI::Button_TryAgain, "Button_TryAgain"),
    field(&CountdownProtectionUI::Button_NoThanks, "Button_NoThanks"),
    field(&CountdownProtectionUI::Timer, "Timer"),
    field(&CountdownProtectionUI::FillImage, "FillImage"),
    field(&CountdownProtectionUI::Text_Countdown, "Text_Countdown"))

namespace {
void SetActive(const Engine::Ref<Engine::GameObject>& ref, bool on) {
    if (Engine::GameObject* go = ref.Get()) go->SetActive(on);
}
} // namespace

void CountdownProtectionUI::ShowRemaining(int seconds) {
    // Negative values show as 0. The cast below keeps the division fractional: 7 seconds left of
    // 10 fills 0.7 of the bar, where whole-number division would give 0.
    const int left = std::max(0, seconds);
    if (Engine::Label* l = Text_Countdown.Get()) l->text = std::to_string(left);
    if (Engine::Image* fill = FillImage.Get()) fill->fillAmount = static_cast<float>(left) / kSeconds;
}

void CountdownProtectionUI::OnEnable() {
    ShowRemaining(kSeconds);
    Engine::Ref<CountdownProtectionUI> self(this);
    countdown_ = CountdownRealtime(
        kSeconds, 1, [self](int left) { if (CountdownProtectionUI* c = self.Get()) c->ShowRemaining(left); },
        [self] {
            if (CountdownProtectionUI* c = self.Get()) {
                // The routine has ended by itself, so the handle is dropped and OnDisable has
                // nothing to stop.
                c->countdown_ = {};
                c->ToggleButtons();
            }
        });
}

void CountdownProtectionUI::OnDisable() {
    if (countdown_) Engine::StopRoutine(countdown_);
    countdown_ = {};
    if (Engine::Image* fill = FillImage.Get()) fill->fillAmount = 1.0f;
}

// Shared end of the offer, reached when the seconds run out and when the video does not earn its
// reward.
void CountdownProtectionUI::ToggleButtons() {
    SetActive(Button_NoThanks, false);
    SetActive(Button_GetProtection, false);
    SetActive(Timer, false);
    SetActive(Button_TryAgain, true);
}

void CountdownProtectionUI::GetProtection() {
    if (!ADManager::Exists() || videoAsked_) return;
    Engine::Ref<CountdownProtectionUI> self(this);
    const auto notWatched = [self] {
        if (CountdownProtectionUI* c = self.Get()) {
            c->videoAsked_ = false;
            c->ToggleButtons();
        }
    };
    ADManager* ads = ADManager::Instance();
    // The first callback pays out; the two others share one handler, as both end the offer. Each
    // clears videoAsked_ so that the flag does not outlive its request.
    ads->ShowRewardAds(
        [self] {
            CountdownProtectionUI* c = self.Get();
            if (!c) return;   // the fail screen went while the video played: nothing to revive
            c->videoAsked_ = false;
            if (ISecondChanceScreens* screens = InScene<ISecondChanceScreens>::Find()) screens->GotProtection();
            if (PlayerController* player = PlayerController::Instance()) player->SetProtection();
            Quillon::Event("secondchance_rewarded", LevelManager::LevelNoOfThisRun());
        },
        notWatched, notWatched);
    // One video per offer: a second tap while it plays is not another request. With no
    // video at hand nothing was shown, and the offer stays as it was.
    videoAsked_ = ads->IsRewardedInProgress();
}

bool CountdownProtectionUI::OnMessage(const std::string& name, const std::any&) {
    // False tells the sender that the name is not handled here; true means only that the request
    // was passed on, not that a video was shown.
    if (name != "GetProtection") return false;
    GetProtection();
    return true;
}
