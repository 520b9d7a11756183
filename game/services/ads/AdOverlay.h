#pragma once
// The local ad network's own screen, drawn on the interface model the way an ad
// SDK draws over a phone game: the full-screen ad break (the campaign, the ad's
// format, a countdown of the seconds left and, for a rewarded video, a skip
// button that works once the network allows it) and the banner along the bottom.
//
// The look is content (the template Ads/AdOverlay); AdOverlay only fills it in.
// Its root canvas sorts above every screen and popup, and the ad break's backdrop
// catches every finger, so nothing below (the game, its buttons) hears a tap
// while an ad is on screen.
//
// AdOverlaySystem drives it from the network's state, twice a frame: before the
// fingers are delivered, so an ad that went up last frame already takes them, and
// after the late update, so what this frame showed or closed is what gets drawn.
// The screen is made on first need and survives scene loads: an interstitial shown
// as a level restarts stays up while the scene is rebuilt beneath it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Systems.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/services/ads/LocalAdNetwork.h"

class AdOverlay final : public Engine::Behaviour {
public:
    static constexpr const char* TemplatePath = "Ads/AdOverlay";
    /// The message the skip button sends (bound in the template).
    static constexpr const char* SkipMessage = "AdOverlay_Skip";

    const char* TypeName() const override { return "AdOverlay"; }

    // --- the parts, bound in the template ---------------------------------------------
    Engine::Ref<Engine::GameObject> fullScreen;          ///< the ad break, backdrop and all
    Engine::Ref<Engine::Image> creativeBackdrop;
    std::vector<Engine::Ref<Engine::Image>> accents;     ///< artwork in the campaign's colour
    Engine::Ref<Engine::Label> title, tagline, actionLabel;
    Engine::Ref<Engine::Label> formatLabel, countdownLabel, hintLabel;
    Engine::Ref<Engine::Image> progressFill;             ///< filled horizontally with the time played
    Engine::Ref<Engine::Button> skipButton;
    Engine::Ref<Engine::Label> skipLabel;
    Engine::Ref<Engine::GameObject> banner;              ///< the banner strip
    std::vector<Engine::Ref<Engine::Image>> bannerAccents;
    Engine::Ref<Engine::Label> bannerTitle, bannerTagline, bannerActionLabel;

    /// The network this screen shows (and the skip button asks).
    void Attach(std::weak_ptr<LocalAdNetwork> network) { network_ = std::move(network); }
    /// Shows what the network has on screen now; hides everything without a network.
    void Refresh();
    /// The skip button's call: the network skips the rewarded video on screen, if it may.
    bool Skip();

    bool IsFullScreenShown() const;
    bool IsBannerShown() const;

    /// "Interstitial" or "Rewarded video".
    static std::string FormatText(AdFormat format);
    /// A countdown's whole seconds: 4.2 seconds left read "5", as a phone's ad shows them.
    static int WholeSeconds(double seconds);

    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    void ShowFullScreen(const AdPresentation& p);
    void ShowBanner(const AdCreative& creative);

    std::weak_ptr<LocalAdNetwork> network_;
};

class AdOverlaySystem final : public Engine::ISystem {
public:
    /// Before the interface lays out (-1001) and touch input delivers the frame's fingers (-1000).
    static constexpr int Order = -1002;

    explicit AdOverlaySystem(std::weak_ptr<LocalAdNetwork> network) : network_(std::move(network)) {}
    ~AdOverlaySystem() override;
    AdOverlaySystem(const AdOverlaySystem&) = delete;
    AdOverlaySystem& operator=(const AdOverlaySystem&) = delete;

    const char* SystemName() const override { return "AdOverlay"; }
    void OnInput() override { Refresh(); }
    void OnLateUpdate(double) override { Refresh(); }

    /// Makes the screen when an ad needs it, then brings it up to date.
    void Refresh();
    /// The screen, once an ad has needed it (null before, and after the world is reset).
    AdOverlay* Overlay() const { return overlay_.Get(); }

private:
    AdOverlay* Make();

    std::weak_ptr<LocalAdNetwork> network_;
    Engine::Ref<AdOverlay> overlay_;
    bool missingReported_ = false;
};
