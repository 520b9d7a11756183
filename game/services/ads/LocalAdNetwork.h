#pragma once
// The ad network the game runs on: a real, local mediation service. Ads load
// after a short delay, report their availability, go on screen for a countdown
// and close; each ad shown is reported, with a plausible revenue, from a
// background thread, as a real network does.
//
// Who ends an ad on screen:
//   - without a script, the player: the overlay draws Presentation() and its skip
//     button calls Skip(); an ad nobody skips plays to the end of its countdown;
//   - with a script (evade --ads watch|skip|fail|none), the script: watch plays
//     every ad to its end, skip skips every rewarded video as soon as it may be
//     skipped, fail makes every full-screen ad fail to show, and none never fills
//     anything, so no ad is ever available.
//
// All times are on the monotonic real clock (Engine::RealClock()), so ads run in
// real seconds whatever the game's time scale. Everything is driven from Update()
// on the main thread (the network is a frame-loop system and runs it with the
// input pass); results and closes are delivered there, never from inside a call.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Systems.h"
#include "game/services/ads/AdMediation.h"

/// How a scripted run answers the ads.
enum class AdScript { Watch = 0, Skip = 1, Fail = 2, None = 3 };
TOLVAR_ENUM_NAMES(AdScript, Watch, Skip, Fail, None)

/// "watch", "skip", "fail" or "none" (the command-line spelling); nothing for anything else.
std::optional<AdScript> AdScriptFromText(std::string_view text);
/// The command-line spelling of a script.
std::string AdScriptText(AdScript script);

struct LocalAdNetworkOptions {
    std::optional<AdScript> script;      ///< none: the player decides
    double initSeconds = 0.5;            ///< from Init to "initialised"
    double loadSeconds = 1.0;            ///< from a load request (or the last close) to a ready ad
    double interstitialSeconds = 5.0;    ///< countdown of an interstitial
    double rewardedSeconds = 15.0;       ///< countdown of a rewarded video
    double skipAfterSeconds = 2.0;       ///< a rewarded video may be skipped after this long
    int bannerHeight = 50;               ///< pixels, reported when a banner loads
};

/// What an ad advertises. The network fills from its own house campaigns, taken in
/// turn (no random draw, so a seeded run's other numbers stay where they were).
struct AdCreative {
    std::string title;     ///< the advertised game
    std::string tagline;
    std::string action;    ///< the call to action on its button
    Engine::Color accent;
    Engine::Color backdrop;
};

/// The house campaigns, in the order the network takes them.
const std::vector<AdCreative>& HouseCreatives();

/// The full-screen ad on screen, as the overlay draws it.
struct AdPresentation {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    AdCreative creative;
    double duration = 0;
    double secondsLeft = 0;
    bool canSkip = false;            ///< a rewarded video past its skip delay
    double secondsUntilSkip = 0;     ///< a rewarded video before its skip delay; 0 otherwise
};

/// Delivers impression reports on one background thread, in order.
class ImpressionReporter {
public:
    using Handler = std::function<void(const std::string&, const ImpressionData&)>;
    explicit ImpressionReporter(Handler handler) : handler_(std::move(handler)) {}
    ~ImpressionReporter() { Stop(); }
    ImpressionReporter(const ImpressionReporter&) = delete;
    ImpressionReporter& operator=(const ImpressionReporter&) = delete;

    /// Queues a report (the thread starts with the first). False once stopped.
    bool Post(std::string adUnitId, ImpressionData data);
    /// Blocks until every report posted so far has been handled.
    void Flush();
    /// Handles what is queued, then ends the thread and joins it. Later posts are refused.
    void Stop();
    /// The id of the reporting thread (default-constructed before the first post).
    std::thread::id ThreadId() const;

private:
    void Run();

    Handler handler_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::pair<std::string, ImpressionData>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

class LocalAdNetwork final : public IAdMediation, public Engine::ISystem {
public:
    static constexpr const char* NetworkName = "Evade Local Network";
    static constexpr const char* Currency = "USD";
    static constexpr const char* Precision = "estimated";

    explicit LocalAdNetwork(LocalAdNetworkOptions options = {});
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // --- the mediation interface ------------------------------------------------
    void Init(const std::vector<std::string>& rewardedAdUnits, const std::vector<std::string>& bannerAdUnits,
              const std::vector<std::string>& interstitialAdUnits, AdLogLevel logLevel) override;
    void SetRewardedResultCallback(std::function<void(RewardedAdResult)> callback) override;
    void LoadBanner() override;
    void ShowBanner() override;
    void HideBanner() override;
    bool IsInterstitialReady() override;
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;

    // --- the frame ----------------------------------------------------------------
    /// Advances loads and the ad on screen, and delivers what became due.
    void Update();
    const char* SystemName() const override { return "LocalAdNetwork"; }
    void OnInput() override { Update(); }

    // --- what the overlay and tests read ------------------------------------------
    bool IsInitialised() const { return initialised_; }
    bool IsBannerLoaded() const { return banner_.state == LoadState::Ready; }
    bool IsBannerVisible() const { return bannerVisible_; }
    /// What the banner on screen advertises (it changes with each banner load).
    const AdCreative& BannerCreative() const;
    std::optional<AdPresentation> Presentation() const;
    /// The player's skip button: the rewarded video on screen ends as skipped at the
    /// next update. False (and nothing happens) when nothing may be skipped now.
    bool Skip();
    const std::optional<AdScript>& Script() const { return options_.script; }
    const LocalAdNetworkOptions& Options() const { return options_; }

    /// Blocks until every impression reported so far has reached its handlers.
    void FlushImpressions() { reporter_.Flush(); }
    /// Delivers the queued impression reports and stops the reporting thread; later
    /// impressions are not reported. Called on the way out; safe to call twice.
    void Shutdown();

private:
    enum class LoadState { Idle, Loading, Ready };
    struct Slot {
        explicit Slot(AdFormat f) : format(f) {}
        AdFormat format;
        std::string adUnitId;
        LoadState state = LoadState::Idle;
        double readyAt = 0;
    };
    struct Showing {
        AdFormat format;
        std::string adUnitId;
        size_t creative;
        double startedAt;
        double duration;
        bool skipRequested = false;
    };

    double Now() const;
    void StartLoading(Slot& slot, double now);
    bool StartFullScreen(AdFormat format, Slot& slot);
    void Report(AdFormat format, const std::string& adUnitId);
    void Deliver(std::function<void()> delivery) { deliveries_.push_back(std::move(delivery)); }
    void DeliverRewarded(RewardedAdResult result);
    void LogLine(const std::string& text) const;

    LocalAdNetworkOptions options_;
    AdLogLevel logLevel_ = AdLogLevel::Off;
    bool initRequested_ = false;
    bool initialised_ = false;
    double initialisedAt_ = 0;
    bool bannerRequested_ = false;   // asked for before the service was ready
    bool bannerVisible_ = false;
    bool noFillLogged_ = false;
    Slot banner_{AdFormat::Banner}, interstitial_{AdFormat::Interstitial}, rewarded_{AdFormat::Rewarded};
    std::optional<Showing> showing_;
    size_t fullScreenShown_ = 0;   // full-screen ads shown so far: picks the next creative
    size_t bannerCreative_ = 0;
    std::function<void(RewardedAdResult)> rewardedResult_;
    std::vector<std::function<void()>> deliveries_;   // run at the next Update
    ImpressionReporter reporter_;
};
