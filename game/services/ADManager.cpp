/*
 * Passes the game's ad requests to one mediation service and brings its answers back to the scene
 * that asked. Awake registers the manager and wires the service through InitService; until then,
 * or with no service installed, banner and rewarded requests do nothing and an interstitial
 * request goes straight to its close callback. Answers return through callbacks that capture this,
 * so OnDestroy must remove them. The two static cool-down clocks are written both by a granted
 * interstitial and by a finished rewarded video.
 */
#include "game/services/ADManager.h"

#include <limits>
#include <utility>

#include "core/util/Log.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/persistence/UserPrefs.h"
#include "game/Seams.h"
#include "game/services/AdFlowState.h"
#include "game/services/AdSettings.h"
#include "game/services/AttributionService.h"
#include "game/services/DebugPanel.h"
#include "game/services/Quillon.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(ADManager, "ADManager",
                         field(&ADManager::interstitialTime, "interstitialTime"),
                         field(&ADManager::interstitialTimeMatrixMode, "interstitialTimeMatrixMode"),
                         field(&ADManager::minLevel, "minLevel"),
                         field(&ADManager::banner_toggle, "banner_toggle"),
                         field(&ADManager::cross_promo, "cross_promo"),
                         field(&ADManager::bannerAdUnits, "bannerAdUnits"),
                         field(&ADManager::interstitialAdUnits, "interstitialAdUnits"),
                         field(&ADManager::rewardedVideoAdUnits, "rewardedVideoAdUnits"))

namespace {

constexpr double kNever = -std::numeric_limits<double>::infinity();

// Real time the game was running: the cool-downs between ads wait while it is paused.
double Now() { return Engine::RealClock().Now() - Engine::Loop::pausedRealSeconds(); }

} // namespace

Engine::Ref<ADManager> ADManager::instance;
// Static, so the cool-downs carry over when a manager is destroyed and another one registers in
// the same run.
double ADManager::lastTime = kNever;
double ADManager::lastTimeMatrixMode = kNever;

// --- the process-wide manager -----------------------------------------------------------------

ADManager* ADManager::Instance() {
    if (ADManager* registered = instance.Get()) return registered;
    if (ADManager* found = Engine::World::Get().FindObjectOfType<ADManager>()) return found;
    Log::Info(Log::Of<ADManager>(), "New AdManager created");
    Engine::GameObject* go = Engine::GameObject::Create("ADManager");
    return go->AddComponent<ADManager>();
}

bool ADManager::Exists() { return instance || Engine::World::Get().FindObjectOfType<ADManager>(); }

void ADManager::Awake() {
    // A second manager leaves before registered_ is set and before InitService, so its own
    // OnDestroy returns at once and the first manager's service callbacks stay in place.
    if (instance) {
        Engine::Destroy(gameObject());
        Log::Info(this, "Ad Manager destroyed");
        return;
    }
    instance = this;
    registered_ = true;
    Engine::DontDestroyOnLoad(gameObject());
    Log::Info(this, "Ad Manager instance assigned");
    InitService();
}

void ADManager::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    if (instance == this) instance.Reset();
    if (!service_) return;
    // The service outlives us: nothing it holds may call back into a freed manager.
    service_->SetRewardedResultCallback(nullptr);
    service_->adLoaded.UnsubscribeAll(this);
    service_->initialised.UnsubscribeAll(this);
    service_->interstitialClosed.UnsubscribeAll(this);
}

void ADManager::InitService() {
    bannerAdUnits = {AdSettings::BannerAdUnit()};
    interstitialAdUnits = {AdSettings::InterstitialAdUnit()};
    rewardedVideoAdUnits = {AdSettings::RewardedVideoAdUnit()};
    service_ = AdService();
    if (!service_) {
        Log::Warning(this, "No ad service; no ads will be shown");
        return;
    }
    service_->Init(rewardedVideoAdUnits, bannerAdUnits, interstitialAdUnits, AdLogLevel::Off);
    service_->SetRewardedResultCallback([this](RewardedAdResult result) { Claim(result); });
    service_->adLoaded.Subscribe([this](const std::string&, int) { OnBannerLoaded(); }, this);
    service_->initialised.Subscribe([this](const std::string&) { OnServiceInitialised(); }, this);
}

void ADManager::OnBannerLoaded() {
    // Set first, because BannerAds returns early while it is false. With the new store on and no
    // remote value, the default 0 gives 0 <= 0 and asks for a hidden banner; a remote 1 asks for a
    // visible one.
    isBannerAdsLoaded = true;
    const bool hideOnMenus = UserPrefs::IsNewStoreOn() && UserPrefs::GetRemoteInt(Remote::new_menu_banner_onoff, 0) <= 0;
    BannerAds(!hideOnMenus);
}

void ADManager::OnServiceInitialised() {
    cross_promo = UserPrefs::GetRemoteBool(Remote::cross_promo, false);
    banner_toggle = UserPrefs::GetRemoteBool(Remote::banner_toggle, true);
    // loadBanner keeps a repeated initialised event from requesting the banner again;
    // banner_toggle must already hold the remote value here.
    if (banner_toggle && !DebugPanelExists() && !loadBanner && service_) {
        loadBanner = true;
        service_->LoadBanner();
    }
}

// --- operations ------------------------------------------------------------------------------------

void ADManager::Init() {
    if (isInited) return;
    isInited = true;
    Log::Info(this, "Ad Manager init");
    interstitialTime = UserPrefs::GetInterstitialInterval();
    interstitialTimeMatrixMode = UserPrefs::GetRemoteInt(Remote::matrix_event_inter_cooldown, 30);
    minLevel = UserPrefs::GetInterstitialMinLevel();
}

void ADManager::BannerAds(bool show) {
    if (!banner_toggle || !isBannerAdsLoaded || DebugPanelExists() || !service_) return;
    if (show) service_->ShowBanner();
    else service_->HideBanner();

    // The backdrop lives in the game scene, which every level reloads: a stale one
    // reads empty and is looked up again.
    if (!_frame) {
        Engine::GameObject* canvas = Engine::World::Get().Find(BannerFrameName);
        // By now the service has already been told, so a scene without the canvas, or with an
        // empty one, only goes without the backdrop.
        if (!canvas || canvas->transform()->childCount() == 0) return;
        _frame = canvas->transform()->GetChild(0)->gameObject();
    }
    _frame->SetActive(show);
}

ADManager::SceneCallback ADManager::Bind(Callback callback) const {
    return SceneCallback{std::move(callback), Engine::World::Get().activeSceneId()};
}

// Returns true only when the callback was called. An empty callback is an ordinary case and gives
// false without a warning.
bool ADManager::Run(const SceneCallback& bound, const char* what) {
    if (!bound.callback) return false;
    if (Engine::World::Get().activeSceneId() != bound.sceneId) {
        Log::Warning(this, std::string("The scene that asked for the ") + what +
                               " has been unloaded; its callback is dropped");
        return false;
    }
    bound.callback();
    return true;
}

void ADManager::ShowInterstitial(Callback onAdClosed) {
    // A refusal still calls onAdClosed, within this call and with no scene check, so the caller's
    // next step runs whether or not an ad appears. A grant has already restarted the cool-down by
    // this point.
    if (!CanShowInterstitial()) {
        if (onAdClosed) onAdClosed();
        return;
    }
    // Only our own registrations are replaced; a close is passed on once however
    // often the service reports it.
    service_->interstitialClosed.UnsubscribeAll(this);
    // Held by shared_ptr so that every copy of the handler sees the same flag; a plain bool
    // captured by value would be separate in each copy. Each request makes a new flag.
    auto closed = std::make_shared<bool>(false);
    service_->interstitialClosed.Subscribe(
        [this, closed, bound = Bind(std::move(onAdClosed))] {
            if (std::exchange(*closed, true)) return;
            Run(bound, "interstitial");
        },
        this);
    service_->interstitialClosed.Subscribe(
        [this] {
            if (UserPrefs::IsNewStoreOn()) BannerAds(false);
        },
        this);
    service_->ShowInterstitial();
    SendEvent("int_ad_impression");
    SendEvent("int_ad_completed");
}

bool ADManager::CanShowInterstitial() {
    if (DebugPanelExists() || !service_ || !service_->IsInterstitialReady()) return false;
    // Matrix mode is the starting choice, with its own clock and limit; the minimum level applies
    // only in normal mode, where both are switched over.
    double* reference = &lastTimeMatrixMode;
    int limit = interstitialTimeMatrixMode;
    if (!IsMatrixMode()) {
        Log::Info(this, "Interstitial Ready");
        if (UserPrefs::CurrentLevelNumber() < minLevel) return false;
        Log::Info(this, "Level is over min level");
        reference = &lastTime;
        limit = interstitialTime;
    }
    const double now = Now();
    // The limit itself still refuses: with a last time of 100 and a limit of 30, a call at 130 is
    // refused and one at 130.5 is granted. Only a grant moves the clock, so asking again while
    // refused does not lengthen the wait.
    if (now - *reference <= limit) return false;
    Log::Info(this, "Interstitial Time OK!");
    *reference = now;
    return true;
}

void ADManager::ShowRewardAds(Callback finished, Callback skipped, Callback failed) {
    if (rewardedInProgress_) {
        Log::Warning(this, "A rewarded video is already in progress; the new request is ignored");
        return;
    }
    // Unavailable: nothing happens and nothing is kept; callers gate on availability.
    if (!service_ || !service_->IsRewardedVideoAvailable()) return;
    // All of this is stored before ShowRewardedVideo, so a result delivered from inside that call
    // would find the callbacks and the flag that Claim needs.
    rewardedFinished = std::move(finished);
    rewardedSkipped = std::move(skipped);
    rewardedFailed = std::move(failed);
    rewardedSceneId_ = Engine::World::Get().activeSceneId();
    rewardedInProgress_ = true;
    service_->ShowRewardedVideo();
    SendEvent("rw_ad_impression");
}

void ADManager::Claim(RewardedAdResult result) {
    if (!rewardedInProgress_) {
        Log::Warning(this, std::string("A rewarded result (") + std::string(Tolvar::Core::EnumName(result)) +
                               ") arrived with no rewarded video in progress; it is ignored");
        return;
    }
    // Taken and cleared first: whatever the callbacks do (even start the next video),
    // this result is paid once.
    rewardedInProgress_ = false;
    // The scene id is copied into each of the three, because a callback that starts another video
    // overwrites rewardedSceneId_.
    const SceneCallback finished{std::exchange(rewardedFinished, nullptr), rewardedSceneId_};
    const SceneCallback skipped{std::exchange(rewardedSkipped, nullptr), rewardedSceneId_};
    const SceneCallback failed{std::exchange(rewardedFailed, nullptr), rewardedSceneId_};

    switch (result) {
        case RewardedAdResult::Failed:
            Run(failed, "rewarded video");
            break;
        case RewardedAdResult::Skipped:
            Run(skipped, "rewarded video");
            break;
        // The cool-down is restarted even if the callback was dropped with its scene, since Run's
        // answer is not used. A watched weapon offer with gun_rewarded at 2 leaves both clocks
        // alone, as does a skipped or failed video.
        case RewardedAdResult::Finished: {
            Run(finished, "rewarded video");
            const bool weaponOffer =
                IsGunRewardedWatched() && UserPrefs::GetRemoteInt(Remote::gun_rewarded, 0) == 2;
            if (!weaponOffer) {
                if (IsMatrixMode()) {
                    // Counted so that the next interstitial may come the rewarded cool-down after the video.
                    const int afterVideo = UserPrefs::GetRemoteInt(Remote::matrix_event_rw_inter_cooldown, 10);
                    // With a limit of 30 and afterVideo 10, a video ending at 1000 stores 1000 +
                    // (10 - 30) = 980, and CanShowInterstitial grants once now - 980 exceeds 30,
                    // that is after 1010.
                    lastTimeMatrixMode = Now() + (afterVideo - interstitialTimeMatrixMode);
                } else {
                    lastTime = Now();
                }
            }
            SendEvent("rw_ad_completed");
            break;
        }
    }
}

void ADManager::AdjustSendEvent(int level) {
    if (auto token = AdSettings::AttributionToken(level)) AttributionService::TrackEvent(*token, level);
}

void ADManager::ToggleCrossPromo(bool /*isOn*/) {}

void ADManager::SendEvent(const char* name) { Quillon::Event(name, UserPrefs::CurrentLevelNumber()); }

// --- answers from other parts ------------------------------------------------------------------------

bool ADManager::IsMatrixMode() {
    const IAdFlowState* flow = InScene<IAdFlowState>::Find();
    return flow && flow->MatrixModeRunning();
}
bool ADManager::IsGunRewardedWatched() {
    const IAdFlowState* flow = InScene<IAdFlowState>::Find();
    return flow && flow->WeaponOfferWatched();
}
bool ADManager::DebugPanelExists() { return DebugPanel::IsInstalled(); }

void ADManager::ResetForTests() {
    // Resets only the static state; flags inside an existing manager, such as rewardedInProgress_,
    // stay as they are.
    instance.Reset();
    lastTime = kNever;
    lastTimeMatrixMode = kNever;
}
