/*
 * Runs a local ad service as a state machine that Update() moves forward: ad slots go from Idle
 * through Loading to Ready, and a full-screen show empties its slot until the ad closes. Outcomes
 * and load notices are queued with Deliver() and run at the end of Update(), when the state has
 * settled. Init() must come first, because no slot loads before initialisation completes.
 * Impressions are built on the calling thread and handed to ImpressionReporter, whose single
 * worker raises the event. The process-wide service pointer is kept behind its own mutex.
 */
#include "game/services/ads/LocalAdNetwork.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

// --- the service slot ----------------------------------------------------------------

namespace {

// Function-local statics are built on first use, so the slot and its mutex work even when another
// file's static initialiser asks for the service.
std::mutex& ServiceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<IAdMediation>& ServiceSlot() {
    static std::shared_ptr<IAdMediation> service;
    return service;
}

// What an impression of each format earns per thousand, in dollars: a spread wide
// enough to look like real auctions, narrow enough to keep the order banner <
// interstitial < rewarded that every dashboard shows.
struct EcpmRange {
    float low, high;
};
EcpmRange Ecpm(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return {0.2f, 1.2f};
        case AdFormat::Interstitial: return {4.0f, 14.0f};
        case AdFormat::Rewarded: return {8.0f, 22.0f};
    }
    return {0.0f, 0.0f};
}

const char* UnitFormatText(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "Banner";
        case AdFormat::Interstitial: return "Fullscreen";
        case AdFormat::Rewarded: return "Rewarded Video";
    }
    return "";
}

// Just the first unit of a format is used. An empty list gives an empty id, which StartLoading()
// takes to mean that the format has no ads.
std::string FirstUnit(const std::vector<std::string>& units) { return units.empty() ? std::string() : units.front(); }

Engine::Color Hex(const char* text) {
    Engine::Color c;
    Engine::Color::FromHex(text, c);
    return c;
}

} // namespace

// Built once and constant afterwards, so references and indexes into it stay valid. It must not
// become empty: the creative counters are taken modulo its size.
const std::vector<AdCreative>& HouseCreatives() {
    static const std::vector<AdCreative> creatives{
        {"Harbor Stack", "Stack the crates. Launch the fleet.", "PLAY FREE", Hex("#2EC4B6"), Hex("#0B3440")},
        {"Noodle Rush", "Swerve through the night market!", "INSTALL", Hex("#FF8A3D"), Hex("#35163F")},
        {"Paper Comets", "Fold, fling and chase the stars.", "GET IT NOW", Hex("#8C9BFF"), Hex("#121836")},
        {"Moss & Marble", "Roll the marble home in 99 gardens.", "PLAY NOW", Hex("#8BD450"), Hex("#173321")},
    };
    return creatives;
}

// Returns a shared owner, so the service stays alive for the caller even if SetAdService()
// replaces it meanwhile.
std::shared_ptr<IAdMediation> AdService() {
    std::lock_guard lock(ServiceMutex());
    return ServiceSlot();
}

void SetAdService(std::shared_ptr<IAdMediation> service) {
    std::shared_ptr<IAdMediation> old;
    {
        std::lock_guard lock(ServiceMutex());
        old = std::exchange(ServiceSlot(), std::move(service));
    }
    // `old` may be the last owner: let it go outside the lock.
}

std::optional<AdScript> AdScriptFromText(std::string_view text) {
    if (text == "watch") return AdScript::Watch;
    if (text == "skip") return AdScript::Skip;
    if (text == "fail") return AdScript::Fail;
    if (text == "none") return AdScript::None;
    return std::nullopt;
}

// Lower-cases the enumerator's name: AdScript::Watch gives "watch", which AdScriptFromText() reads
// back. A new script has to be added there too.
std::string AdScriptText(AdScript script) {
    std::string name(Tolvar::Core::EnumName(script));
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// --- the impression reporter -------------------------------------------------------------

bool ImpressionReporter::Post(std::string adUnitId, ImpressionData data) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    // Started under the lock, so Run() cannot look at the queue before this first report is in it.
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    queue_.emplace_back(std::move(adUnitId), std::move(data));
    wake_.notify_one();
    return true;
}

// An empty queue is not enough, since the worker takes a report out before handling it; busy_
// covers that gap. Must not be called from the handler, which would wait for its own end.
void ImpressionReporter::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ImpressionReporter::Stop() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Moving the thread out under the lock means a second Stop() finds nothing to join.
        worker = std::move(worker_);
    }
    wake_.notify_all();
    // Joined without holding the lock, which Run() needs to drain the queue and finish.
    if (worker.joinable()) worker.join();
}

std::thread::id ImpressionReporter::ThreadId() const {
    std::lock_guard lock(mutex_);
    return worker_.get_id();
}

void ImpressionReporter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) break;   // stopping, and everything posted has been handled
        auto report = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // The handler runs unlocked, so a slow one does not hold up Post() on the main thread, and
        // it may post reports itself.
        lock.unlock();
        handler_(report.first, report.second);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

// --- the network -------------------------------------------------------------------------

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkOptions options)
    : options_(std::move(options)),
      reporter_([this](const std::string& adUnitId, const ImpressionData& data) { impression.Raise(adUnitId, data); }) {}

// The worker raises the impression event through this object, so it is joined while the members
// are still alive.
LocalAdNetwork::~LocalAdNetwork() { Shutdown(); }

void LocalAdNetwork::Shutdown() { reporter_.Stop(); }

// Real time the game was running: an ad's countdown and the loads wait while it is paused.
double LocalAdNetwork::Now() const { return Engine::RealClock().Now() - Engine::Loop::pausedRealSeconds(); }

void LocalAdNetwork::LogLine(const std::string& text) const {
    if (logLevel_ != AdLogLevel::Off) Engine::LogInfo("LocalAdNetwork: " + text);
}

void LocalAdNetwork::Init(const std::vector<std::string>& rewardedAdUnits,
                          const std::vector<std::string>& bannerAdUnits,
                          const std::vector<std::string>& interstitialAdUnits, AdLogLevel logLevel) {
    if (initRequested_) {
        Engine::LogWarning("LocalAdNetwork: Init was called again; the first set of ad units stays in use");
        return;
    }
    initRequested_ = true;
    logLevel_ = logLevel;
    rewarded_.adUnitId = FirstUnit(rewardedAdUnits);
    banner_.adUnitId = FirstUnit(bannerAdUnits);
    interstitial_.adUnitId = FirstUnit(interstitialAdUnits);
    initialisedAt_ = Now() + options_.initSeconds;
    LogLine("initialising");
}

// There is one receiver at a time. A queued result goes to whichever callback is set when it is
// delivered, and is dropped if that one is empty.
void LocalAdNetwork::SetRewardedResultCallback(std::function<void(RewardedAdResult)> callback) {
    rewardedResult_ = std::move(callback);
}

// An early return leaves the state alone. A slot that starts Idle then stays Idle, so its
// availability check answers false and showing it fails.
void LocalAdNetwork::StartLoading(Slot& slot, double now) {
    if (slot.adUnitId.empty()) return;   // no unit of this format: nothing to load
    if (options_.script == AdScript::None) return;   // never any fill
    slot.readyAt = now + options_.loadSeconds;
    // An instant load is ready at once, so a closing ad's callback can start the next one.
    slot.state = options_.loadSeconds <= 0 && slot.format != AdFormat::Banner ? LoadState::Ready : LoadState::Loading;
}

void LocalAdNetwork::LoadBanner() {
    if (!initialised_) {
        bannerRequested_ = true;   // loads as soon as the service is up
        return;
    }
    if (banner_.state == LoadState::Idle) StartLoading(banner_, Now());
}

void LocalAdNetwork::ShowBanner() {
    // A call before the banner has loaded is dropped, not remembered. A call while it is visible
    // must not report a second impression.
    if (banner_.state != LoadState::Ready || bannerVisible_) return;
    bannerVisible_ = true;
    Report(AdFormat::Banner, banner_.adUnitId);
}

// The banner stays loaded, so it can be shown again without a new load; that show is reported as
// another impression.
void LocalAdNetwork::HideBanner() { bannerVisible_ = false; }

// One full-screen ad at a time: while either format is up, both answer that nothing is ready.
bool LocalAdNetwork::IsInterstitialReady() { return !showing_ && interstitial_.state == LoadState::Ready; }

bool LocalAdNetwork::IsRewardedVideoAvailable() { return !showing_ && rewarded_.state == LoadState::Ready; }

// Shared by both full-screen formats. False means nothing went up, and the caller then queues the
// outcome for a failed show itself.
bool LocalAdNetwork::StartFullScreen(AdFormat format, Slot& slot) {
    if (showing_ || slot.state != LoadState::Ready) return false;
    if (options_.script == AdScript::Fail) {
        StartLoading(slot, Now());   // the ad is used up by the failed show; the next one loads
        return false;
    }
    const double duration =
        format == AdFormat::Rewarded ? options_.rewardedSeconds : options_.interstitialSeconds;
    // Both formats share this counter, so the campaigns take turns across them: with four
    // campaigns, the sixth ad has 5 % 4 = 1 and shows the second one.
    const size_t creative = fullScreenShown_++ % HouseCreatives().size();
    showing_ = Showing{format, slot.adUnitId, creative, Now(), duration};
    slot.state = LoadState::Idle;
    Report(format, slot.adUnitId);
    LogLine(std::string("showing ") + UnitFormatText(format) + " " + slot.adUnitId);
    return true;
}

void LocalAdNetwork::ShowInterstitial() {
    if (StartFullScreen(AdFormat::Interstitial, interstitial_)) return;
    // Nothing could be shown: the caller's flow still gets its close, at the next update.
    LogLine("the interstitial could not be shown");
    Deliver([this] { interstitialClosed.Raise(); });
}

void LocalAdNetwork::ShowRewardedVideo() {
    if (StartFullScreen(AdFormat::Rewarded, rewarded_)) return;
    LogLine("the rewarded video could not be shown");
    Deliver([this] { DeliverRewarded(RewardedAdResult::Failed); });
}

void LocalAdNetwork::DeliverRewarded(RewardedAdResult result) {
    // Copied first: the callback may replace the slot while it runs.
    auto callback = rewardedResult_;
    if (callback) callback(result);
}

// Marks the ad and leaves the ending to Update(), so a skip is delivered the same way as a
// finished video. Presentation() is empty exactly when showing_ is, which makes the dereference
// below valid.
bool LocalAdNetwork::Skip() {
    auto p = Presentation();
    if (!p || !p->canSkip) return false;
    showing_->skipRequested = true;
    return true;
}

const AdCreative& LocalAdNetwork::BannerCreative() const { return HouseCreatives()[bannerCreative_]; }

// Worked out from the clock on each call. With the default times, 1.5 seconds into a rewarded
// video secondsLeft is 13.5, canSkip is false and secondsUntilSkip is 0.5.
std::optional<AdPresentation> LocalAdNetwork::Presentation() const {
    if (!showing_) return std::nullopt;
    const double elapsed = Now() - showing_->startedAt;
    const bool rewarded = showing_->format == AdFormat::Rewarded;
    AdPresentation p;
    p.format = showing_->format;
    p.adUnitId = showing_->adUnitId;
    p.creative = HouseCreatives()[showing_->creative];
    p.duration = showing_->duration;
    p.secondsLeft = std::max(0.0, showing_->duration - elapsed);
    p.canSkip = rewarded && elapsed >= options_.skipAfterSeconds;
    p.secondsUntilSkip = rewarded ? std::max(0.0, options_.skipAfterSeconds - elapsed) : 0.0;
    return p;
}

void LocalAdNetwork::Report(AdFormat format, const std::string& adUnitId) {
    // Drawn here, on the main thread: the engine's generator is not thread-safe.
    const EcpmRange range = Ecpm(format);
    ImpressionData data;
    data.adUnitId = adUnitId;
    data.adUnitName = std::string("Evade ") + UnitFormatText(format);
    data.adUnitFormat = UnitFormatText(format);
    data.networkName = NetworkName;
    // The range is a price per thousand impressions: a rewarded draw of 15.0 becomes 0.015 dollars
    // for this one.
    data.publisherRevenue = static_cast<double>(Engine::EngineRandom().Range(range.low, range.high)) / 1000.0;
    data.currency = Currency;
    data.precision = Precision;
    reporter_.Post(adUnitId, std::move(data));
}

void LocalAdNetwork::Update() {
    // One reading serves the whole pass, so loads started here are timed from the same instant the
    // checks use.
    const double now = Now();

    if (initRequested_ && !initialised_ && now >= initialisedAt_) {
        initialised_ = true;
        if (options_.script != AdScript::None) {
            StartLoading(interstitial_, now);
            StartLoading(rewarded_, now);
            if (bannerRequested_) StartLoading(banner_, now);
        }
        LogLine("initialised");
        const std::string description = std::string(NetworkName) +
                                        (options_.script ? " (script " + AdScriptText(*options_.script) + ")" : "");
        Deliver([this, description] { initialised.Raise(description); });
    }

    if (options_.script == AdScript::None) {
        // Nothing ever fills; say so once, so a run without ads is not a mystery.
        if (initialised_ && !noFillLogged_) {
            noFillLogged_ = true;
            LogLine("no fill: no ad will be available");
        }
    } else {
        for (Slot* slot : {&interstitial_, &rewarded_})
            if (slot->state == LoadState::Loading && now >= slot->readyAt) slot->state = LoadState::Ready;
        // Banners pass through Loading even with a zero delay, because this step is what queues
        // adLoaded.
        if (banner_.state == LoadState::Loading && now >= banner_.readyAt) {
            banner_.state = LoadState::Ready;
            // A different campaign from the one on the first full-screen ad.
            bannerCreative_ = (fullScreenShown_ + 1) % HouseCreatives().size();
            const std::string unit = banner_.adUnitId;
            Deliver([this, unit] { adLoaded.Raise(unit, options_.bannerHeight); });
        }
    }

    if (showing_) {
        const double elapsed = now - showing_->startedAt;
        const bool rewarded = showing_->format == AdFormat::Rewarded;
        const bool maySkip = rewarded && elapsed >= options_.skipAfterSeconds;
        const bool skipped = maySkip && (showing_->skipRequested || options_.script == AdScript::Skip);
        if (skipped || elapsed >= showing_->duration) {
            // Cleared, and the next load started, before the outcome is delivered: a callback may
            // then ask for another ad, which with a zero load time is already there.
            showing_.reset();
            if (rewarded) {
                StartLoading(rewarded_, now);
                const RewardedAdResult result = skipped ? RewardedAdResult::Skipped : RewardedAdResult::Finished;
                LogLine(std::string("rewarded video ") + std::string(Tolvar::Core::EnumName(result)));
                Deliver([this, result] { DeliverRewarded(result); });
            } else {
                StartLoading(interstitial_, now);
                LogLine("interstitial closed");
                Deliver([this] { interstitialClosed.Raise(); });
            }
        }
    }

    // Run outside the state changes above; what these start is delivered next time.
    std::vector<std::function<void()>> due;
    // Swapped out first because a callback may queue more work, and push_back on the vector being
    // walked could move its elements.
    due.swap(deliveries_);
    for (auto& delivery : due) delivery();
}
