/*
 * Draws what the local ad network is presenting: a full-screen ad with a countdown and a skip
 * button, and a banner. AdOverlaySystem::Refresh builds the screen from its template the first
 * time there is something to show, then hands over to AdOverlay::Refresh, which copies the
 * network's current state into the labels, images and button. The timing stays with the network,
 * so the picture is only as fresh as the last refresh. A skip press goes the other way, from
 * OnMessage through Skip to the network, which decides whether to accept it.
 */
#include "game/services/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "game/services/LocalizationController.h"

EVADE_REGISTER_COMPONENT(AdOverlay, "AdOverlay",
                         field(&AdOverlay::fullScreen, "fullScreen"),
                         field(&AdOverlay::creativeBackdrop, "creativeBackdrop"),
                         field(&AdOverlay::accents, "accents"),
                         field(&AdOverlay::title, "title"),
                         field(&AdOverlay::tagline, "tagline"),
                         field(&AdOverlay::actionLabel, "actionLabel"),
                         field(&AdOverlay::formatLabel, "formatLabel"),
                         field(&AdOverlay::countdownLabel, "countdownLabel"),
                         field(&AdOverlay::hintLabel, "hintLabel"),
                         field(&AdOverlay::progressFill, "progressFill"),
                         field(&AdOverlay::skipButton, "skipButton"),
                         field(&AdOverlay::skipLabel, "skipLabel"),
                         field(&AdOverlay::banner, "banner"),
                         field(&AdOverlay::bannerAccents, "bannerAccents"),
                         field(&AdOverlay::bannerTitle, "bannerTitle"),
                         field(&AdOverlay::bannerTagline, "bannerTagline"),
                         field(&AdOverlay::bannerActionLabel, "bannerActionLabel"))

namespace {

void SetText(const Engine::Ref<Engine::Label>& label, const std::string& text) {
    // A label the screen does not have is passed over, so a template may leave some out.
    if (Engine::Label* l = label.Get()) l->text = text;
}

void SetActive(Engine::GameObject* go, bool active) {
    // Compares the object's own flag, not its state in the hierarchy, so repeated refreshes do not
    // switch it again when nothing changed.
    if (go && go->activeSelf() != active) go->SetActive(active);
}

// The artwork keeps its own transparency: only the hue comes from the campaign.
void Tint(const std::vector<Engine::Ref<Engine::Image>>& images, const Engine::Color& c) {
    for (const auto& ref : images)
        if (Engine::Image* image = ref.Get()) image->color = Engine::Color(c.r, c.g, c.b, image->color.a);
}

} // namespace

// --- the screen -----------------------------------------------------------------------------

std::string AdOverlay::FormatText(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded video";
    }
    return "";
}

// Rounds up, so 4.2 seconds shows as 5 and 0 appears only when the time is over; negative input
// also gives 0.
int AdOverlay::WholeSeconds(double seconds) {
    // A hair of rounding must not show a second that has already gone.
    return std::max(0, static_cast<int>(std::ceil(seconds - 1e-9)));
}

// Each part is filled in before it is switched on, so it does not appear with the previous ad's
// content. With the network gone, both parts are hidden.
void AdOverlay::Refresh() {
    const std::shared_ptr<LocalAdNetwork> network = network_.lock();
    const std::optional<AdPresentation> p = network ? network->Presentation() : std::nullopt;
    if (p) ShowFullScreen(*p);
    SetActive(fullScreen.Get(), p.has_value());
    const bool bannerUp = network && network->IsBannerVisible();
    if (bannerUp) ShowBanner(network->BannerCreative());
    SetActive(banner.Get(), bannerUp);
}

void AdOverlay::ShowFullScreen(const AdPresentation& p) {
    const bool rewarded = p.format == AdFormat::Rewarded;
    if (Engine::Image* backdrop = creativeBackdrop.Get()) backdrop->color = p.creative.backdrop;
    Tint(accents, p.creative.accent);
    SetText(title, p.creative.title);
    SetText(tagline, p.creative.tagline);
    SetText(actionLabel, p.creative.action);
    SetText(formatLabel, FormatText(p.format));
    const int left = WholeSeconds(p.secondsLeft);
    SetText(countdownLabel, (rewarded ? "Reward in " : "Closes in ") + std::to_string(left));
    SetText(hintLabel, rewarded ? "Watch to the end for your reward" : "Your game continues after this ad");
    // The bar fills as time passes: 7.5 seconds left of 30 gives 1 - 0.25 = 0.75. A duration of
    // zero counts as complete, which avoids dividing by it.
    if (Engine::Image* fill = progressFill.Get())
        fill->fillAmount = p.duration > 0 ? static_cast<float>(std::clamp(1.0 - p.secondsLeft / p.duration, 0.0, 1.0)) : 1.0f;

    if (Engine::Button* skip = skipButton.Get()) {
        // Only rewarded videos offer the button; an interstitial hides it.
        SetActive(skip->gameObject(), rewarded);
        // Shown from the start, as a phone's video does, but usable only once the
        // network allows it: a press before then is refused like any disabled button.
        skip->interactable = p.canSkip;
        if (Engine::Label* label = skipLabel.Get()) {
            if (p.canSkip) {
                label->text = LocalizationController::GetTranslation("Skip");
                label->text += "  \xC2\xBB";
            } else {
                label->text = LocalizationController::GetTranslation("Skip in");
                label->text += ' ';
                label->text += std::to_string(WholeSeconds(p.secondsUntilSkip));
            }
            // Only the alpha changes, so the label keeps its colour while it is dimmed.
            label->color.a = p.canSkip ? 1.0f : 0.6f;
        }
    }
}

void AdOverlay::ShowBanner(const AdCreative& creative) {
    Tint(bannerAccents, creative.accent);
    SetText(bannerTitle, creative.title);
    SetText(bannerTagline, creative.tagline);
    SetText(bannerActionLabel, creative.action);
}

// Changes nothing on screen itself: a later Refresh picks up the network's new state.
bool AdOverlay::Skip() {
    const std::shared_ptr<LocalAdNetwork> network = network_.lock();
    if (!network || !network->Skip()) {
        Engine::LogInfo("AdOverlay: nothing can be skipped now");
        return false;
    }
    return true;
}

bool AdOverlay::IsFullScreenShown() const {
    const Engine::GameObject* go = fullScreen.Get();
    // Unlike the flag SetActive compares, this is also false when a parent object is inactive.
    return go && go->activeInHierarchy();
}

bool AdOverlay::IsBannerShown() const {
    const Engine::GameObject* go = banner.Get();
    return go && go->activeInHierarchy();
}

bool AdOverlay::OnMessage(const std::string& name, const std::any& /*arg*/) {
    // True means the message was recognised, even when the network refused the skip.
    if (name != SkipMessage) return false;
    Skip();
    return true;
}

// --- the driver ----------------------------------------------------------------------------------

AdOverlaySystem::~AdOverlaySystem() {
    // The screen outlives scene changes, so its owner has to destroy it here.
    if (AdOverlay* overlay = overlay_.Get()) Engine::Destroy(overlay->gameObject());
}

AdOverlay* AdOverlaySystem::Make() {
    std::string error;
    const std::shared_ptr<Engine::Template> screen = Engine::Resources::Load(AdOverlay::TemplatePath, &error);
    Engine::GameObject* go = screen ? Engine::Instantiate(*screen) : nullptr;
    AdOverlay* overlay = go ? go->GetComponent<AdOverlay>() : nullptr;
    if (!overlay) {
        // An instance without the component is destroyed, so a failed attempt leaves no stray
        // object in the scene.
        if (go) Engine::Destroy(go);
        // Said once: the ads still run and report, they are only not drawn.
        if (!std::exchange(missingReported_, true))
            Engine::LogWarning(std::string("AdOverlay: no ad screen (") +
                               (screen ? std::string(AdOverlay::TemplatePath) + " has no AdOverlay" : error) +
                               "); ads run without being drawn");
        return nullptr;
    }
    // An ad can span a scene change, and overlay_ must still refer to a living screen afterwards.
    Engine::DontDestroyOnLoad(go);
    // Has to come before the first overlay Refresh, which would otherwise find no network and hide
    // everything.
    overlay->Attach(network_);
    overlay_.Reset(overlay);
    return overlay;
}

void AdOverlaySystem::Refresh() {
    const std::shared_ptr<LocalAdNetwork> network = network_.lock();
    if (!network) return;
    AdOverlay* overlay = overlay_.Get();
    if (!overlay) {
        // Made only when first needed, so a run that never shows an ad never builds it.
        if (!network->Presentation() && !network->IsBannerVisible()) return;
        // One failed Make sets missingReported_, so later refreshes stop here instead of loading
        // the template again each time.
        if (missingReported_ || !(overlay = Make())) return;
    }
    // Runs even when nothing is showing any more, because this call is what hides an ad that has
    // ended.
    overlay->Refresh();
}
