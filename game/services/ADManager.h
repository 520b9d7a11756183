#pragma once
// The one place that talks to the ad mediation service. It applies the remote
// switches (banner, cross promotion) and the interstitial timing rules, turns
// the service's rewarded results into the caller's reward callbacks, and sends
// the attribution event at the milestone levels.
//
// One manager lives for the whole process: the first one created registers
// itself and survives scene loads; any later one destroys itself at once.
//
// Rules that keep a reward honest and a scene safe:
// - One rewarded video at a time. A request while one is in progress is refused,
//   so a double tap cannot start two videos or replace the first one's callbacks.
// - A result is delivered once. The callbacks are taken and cleared before any of
//   them runs (a callback that starts a new video keeps that video's callbacks),
//   and a result that arrives with no video in progress is ignored.
// - Callbacks belong to the scene that gave them. The game scene is reloaded for
//   every level while this manager lives on; a callback whose scene has gone is
//   dropped instead of run.
// - Cool-downs are measured on the monotonic real clock, so a change of the
//   device's date or time neither holds interstitials back nor lets them through.
#include <functional>
#include <string>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/services/ads/AdMediation.h"

class ADManager : public GameBehaviour {
public:
    using Callback = std::function<void()>;

    // --- fields (the values of a new manager) ----------------------------------------
    int interstitialTime = 30;             ///< seconds between interstitials in normal levels
    int interstitialTimeMatrixMode = 30;   ///< the same inside the Matrix mode event
    int minLevel = 2;                      ///< first level number that may show an interstitial
    bool banner_toggle = true;
    bool cross_promo = false;              ///< stored only
    std::vector<std::string> bannerAdUnits, interstitialAdUnits, rewardedVideoAdUnits;
    Callback rewardedFinished, rewardedSkipped, rewardedFailed;
    Engine::Ref<Engine::GameObject> _frame;   ///< the banner's backdrop, found on first use
    bool loadBanner = false;
    bool isBannerAdsLoaded = false;
    bool isInited = false;

    static constexpr const char* BannerFrameName = "CanvasBannerFrame";

    // --- the process-wide manager ------------------------------------------------------
    static Engine::Ref<ADManager> instance;
    /// Monotonic real-clock seconds of the last interstitial (or the point the cool-down
    /// after a rewarded video counts from). Minus infinity until the first one, so the
    /// first interstitial is not held back by time. Memory only: a launch starts afresh.
    static double lastTime;
    static double lastTimeMatrixMode;

    /// The manager: the registered one, else one found in the scene, else a new
    /// object "ADManager" carrying a new manager.
    static ADManager* Instance();
    /// Whether a manager exists (registered, or in the scene), without creating one.
    static bool Exists();

    // --- operations ----------------------------------------------------------------------
    /// Reads the timing settings; the first call only.
    void Init();
    void BannerAds(bool show);
    /// Shows an interstitial when one may be shown; otherwise calls onAdClosed at once.
    void ShowInterstitial(Callback onAdClosed = {});
    /// Whether an interstitial may be shown now. True also starts the cool-down.
    bool CanShowInterstitial();
    /// Shows a rewarded video when one is available and none is in progress.
    void ShowRewardAds(Callback finished, Callback skipped = {}, Callback failed = {});
    bool IsRewardedInProgress() const { return rewardedInProgress_; }
    /// The rewarded-result callback the service calls.
    void Claim(RewardedAdResult result);
    /// Sends the attribution event of a milestone level (10, 20, 30, 40, 50).
    void AdjustSendEvent(int level);
    void ToggleCrossPromo(bool isOn);

    // --- what other parts of the game answer ---------------------------------------------
    /// The game flow's IsMatrixModeOn (false without a game flow).
    static bool IsMatrixMode();
    /// The game flow's GunRewardedWatched: the video paid for was the weapon offer.
    static bool IsGunRewardedWatched();
    /// Whether a debug panel is installed (DebugPanel.h).
    static bool DebugPanelExists();

    /// A fresh launch: no manager, cool-downs cleared (tests).
    static void ResetForTests();

    void Awake() override;
    void OnDestroy() override;

private:
    struct SceneCallback {
        Callback callback;
        int sceneId = 0;
    };
    SceneCallback Bind(Callback callback) const;
    bool Run(const SceneCallback& bound, const char* what);
    void InitService();
    void OnBannerLoaded();
    void OnServiceInitialised();
    void SendEvent(const char* name);

    std::shared_ptr<IAdMediation> service_;
    bool registered_ = false;
    bool rewardedInProgress_ = false;
    int rewardedSceneId_ = 0;
};
