/*
 * Runs the simulated ad network through its scripts, with time under the test's control, from
 * start-up and loading to showing, skipping, failing and reporting impressions. The network tests
 * attach a Recorder, step time with Wait and compare what the callbacks delivered. Results and
 * closes arrive during an update, so a test waits, if only for zero seconds, before it looks at
 * them; impressions arrive on another thread and need FlushImpressions first. The last two tests
 * take the impression queue and the script names on their own.
 */
#include "game/services/ads/LocalAdNetwork.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "game/services/AdTestSupport.h"

namespace {

// Records what the network hands back, on whichever thread it does.
struct Recorder {
    std::vector<RewardedAdResult> results;
    int closes = 0;
    std::vector<std::pair<std::string, int>> bannersLoaded;
    std::vector<std::string> initialised;
    std::mutex mutex;
    std::vector<ImpressionData> impressions;
    std::vector<std::thread::id> impressionThreads;

    // The callbacks capture this recorder, so it must outlive the network it is attached to. The
    // impression handler takes the lock because it runs on the reporting thread, while the other
    // lists are filled during the test's own updates.
    void Attach(LocalAdNetwork& n) {
        n.SetRewardedResultCallback([this](RewardedAdResult r) { results.push_back(r); });
        n.interstitialClosed.Subscribe([this] { ++closes; });
        n.adLoaded.Subscribe([this](const std::string& unit, int h) { bannersLoaded.emplace_back(unit, h); });
        n.initialised.Subscribe([this](const std::string& d) { initialised.push_back(d); });
        n.impression.Subscribe([this](const std::string&, const ImpressionData& d) {
            std::lock_guard lock(mutex);
            impressions.push_back(d);
            impressionThreads.push_back(std::this_thread::get_id());
        });
    }
};

const std::vector<std::string> kRewarded{"rw"}, kBanner{"bn"}, kInter{"in"};

class LocalAdNetworkTest : public AdTest {
protected:
    LocalAdNetwork& Started(std::optional<AdScript> script) { return Started(script, rec_); }
    // An empty script leaves the ending to the player, whose part the test plays by calling Skip.
    // Tests that start the network more than once pass a recorder of their own, so that counts
    // begin at zero each time.
    LocalAdNetwork& Started(std::optional<AdScript> script, Recorder& rec) {
        LocalAdNetworkOptions o;
        o.script = script;
        LocalAdNetwork& n = StartAds(o);
        // Attached before Init so that the start-up event cannot be missed.
        rec.Attach(n);
        n.Init(kRewarded, kBanner, kInter, AdLogLevel::Off);
        return n;
    }
    /// Until the service is up and its first ads have loaded.
    void UntilLoaded() {
        Wait(0.5);
        Wait(1.0);
    }
    Recorder rec_;
};

TEST_F(LocalAdNetworkTest, AdsLoadAfterInitShowForTheirCountdownAndLoadAgain) {
    LocalAdNetwork& n = Started(std::nullopt);
    EXPECT_FALSE(n.IsInterstitialReady());
    n.LoadBanner();   // asked for early: loads once the service is up
    // At 0.4 seconds the service is still starting; at 0.6 it is up but its ads are not loaded; at
    // 1.6 all of them are.
    Wait(0.4);
    EXPECT_TRUE(rec_.initialised.empty());
    Wait(0.2);
    ASSERT_EQ(rec_.initialised.size(), 1u);
    EXPECT_FALSE(n.IsInterstitialReady());
    EXPECT_FALSE(n.IsRewardedVideoAvailable());
    Wait(1.0);
    EXPECT_TRUE(n.IsInterstitialReady());
    EXPECT_TRUE(n.IsRewardedVideoAvailable());
    // One entry although three ads have loaded: adLoaded speaks for the banner alone.
    ASSERT_EQ(rec_.bannersLoaded.size(), 1u);
    EXPECT_EQ(rec_.bannersLoaded[0], std::make_pair(std::string("bn"), 50));

    n.ShowInterstitial();
    auto p = n.Presentation();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->format, AdFormat::Interstitial);
    EXPECT_EQ(p->adUnitId, "in");
    EXPECT_DOUBLE_EQ(p->secondsLeft, 5.0);
    EXPECT_FALSE(p->canSkip);
    EXPECT_FALSE(n.IsRewardedVideoAvailable()) << "nothing else is available while an ad is on screen";
    Wait(4.9);
    EXPECT_NEAR(n.Presentation()->secondsLeft, 0.1, 1e-9);
    EXPECT_EQ(rec_.closes, 0);
    // 4.9 and 0.1 seconds add up to the five-second countdown, so the ad closes in this very step.
    Wait(0.1);
    EXPECT_FALSE(n.Presentation());
    EXPECT_EQ(rec_.closes, 1);
    EXPECT_FALSE(n.IsInterstitialReady()) << "the next one is still loading";
    Wait(1.0);
    EXPECT_TRUE(n.IsInterstitialReady());
    EXPECT_TRUE(n.IsRewardedVideoAvailable());
}

TEST_F(LocalAdNetworkTest, EachScriptEndsARewardedVideoItsOwnWay) {
    struct Case {
        std::optional<AdScript> script;
        double endsAfter;   // seconds from the show to the result
        RewardedAdResult result;
        size_t impressions;
    };
    // The expected ending of each script. An endsAfter of zero means the next update, not the call
    // itself, and a failed show earns no impression.
    const Case cases[] = {
        {std::nullopt, 15.0, RewardedAdResult::Finished, 1},
        {AdScript::Watch, 15.0, RewardedAdResult::Finished, 1},
        {AdScript::Skip, 2.0, RewardedAdResult::Skipped, 1},
        {AdScript::Fail, 0.0, RewardedAdResult::Failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? AdScriptText(*c.script) : "player");
        Recorder rec;
        LocalAdNetwork& n = Started(c.script, rec);
        UntilLoaded();
        ASSERT_TRUE(n.IsRewardedVideoAvailable());
        n.ShowRewardedVideo();
        EXPECT_TRUE(rec.results.empty()) << "results come from an update, never from inside the call";
        if (c.endsAfter > 0) {
            // Brackets the moment of the result: with Skip there is none at 1.99 seconds and one
            // at 2.00.
            Wait(c.endsAfter - 0.01);
            EXPECT_TRUE(rec.results.empty());
            Wait(0.01);
        } else {
            Wait(0);
        }
        ASSERT_EQ(rec.results.size(), 1u);
        EXPECT_EQ(rec.results[0], c.result);
        // Longer than the 15-second video, so a second result would have time to turn up, and the
        // next video has time to load.
        Wait(30.0);
        EXPECT_EQ(rec.results.size(), 1u) << "one result per video";
        n.FlushImpressions();
        EXPECT_EQ(rec.impressions.size(), c.impressions);
        EXPECT_TRUE(n.IsRewardedVideoAvailable()) << "the next video has loaded";
        // The callbacks capture rec, which dies at the end of this pass, so the network is
        // released first. The reference n must not be used after this.
        ads_.reset();
    }
}

TEST_F(LocalAdNetworkTest, ThePlayerMaySkipARewardedVideoOnlyAfterTheSkipDelayAndNeverAnInterstitial) {
    LocalAdNetwork& n = Started(std::nullopt);
    UntilLoaded();
    EXPECT_FALSE(n.Skip()) << "nothing on screen";
    n.ShowInterstitial();
    // Already past the two seconds after which a rewarded video may be skipped, so the refusal
    // comes from the ad's format and not from its age.
    Wait(3.0);
    EXPECT_FALSE(n.Skip());
    Wait(2.0);
    EXPECT_EQ(rec_.closes, 1);

    Wait(1.0);
    n.ShowRewardedVideo();
    Wait(1.9);
    EXPECT_FALSE(n.Presentation()->canSkip);
    EXPECT_FALSE(n.Skip());
    // 1.9 and 0.1 seconds reach the two-second skip delay.
    Wait(0.1);
    EXPECT_TRUE(n.Presentation()->canSkip);
    EXPECT_TRUE(n.Skip());
    // An accepted skip does not call back by itself; the result waits for the next update, as it
    // does for a video that ends on its own.
    EXPECT_TRUE(rec_.results.empty());
    Wait(0);
    ASSERT_EQ(rec_.results.size(), 1u);
    EXPECT_EQ(rec_.results[0], RewardedAdResult::Skipped);
}

TEST_F(LocalAdNetworkTest, NoneNeverHasAnythingAvailable) {
    LocalAdNetwork& n = Started(AdScript::None);
    n.LoadBanner();
    // Far longer than the 1.5 seconds in which the other scripts have their ads loaded, so this is
    // absence and not slowness.
    Wait(60.0);
    EXPECT_EQ(rec_.initialised.size(), 1u) << "the service itself starts";
    EXPECT_FALSE(n.IsInterstitialReady());
    EXPECT_FALSE(n.IsRewardedVideoAvailable());
    EXPECT_FALSE(n.IsBannerLoaded());
    EXPECT_TRUE(rec_.bannersLoaded.empty());
    n.ShowBanner();
    EXPECT_FALSE(n.IsBannerVisible());
    // A caller that shows anyway still hears back, so its flow never hangs.
    n.ShowInterstitial();
    n.ShowRewardedVideo();
    Wait(0);
    EXPECT_EQ(rec_.closes, 1);
    ASSERT_EQ(rec_.results.size(), 1u);
    EXPECT_EQ(rec_.results[0], RewardedAdResult::Failed);
    n.FlushImpressions();
    EXPECT_TRUE(rec_.impressions.empty());
}

TEST_F(LocalAdNetworkTest, FailReportsAvailabilityButEveryFullScreenShowFails) {
    LocalAdNetwork& n = Started(AdScript::Fail);
    UntilLoaded();
    ASSERT_TRUE(n.IsInterstitialReady());
    // The failed show does not take the screen, but its close is still delivered in the next
    // update, so a caller that waits for the close can go on.
    n.ShowInterstitial();
    EXPECT_FALSE(n.Presentation());
    Wait(0);
    EXPECT_EQ(rec_.closes, 1);
    EXPECT_FALSE(n.IsInterstitialReady()) << "the failed show used the ad up";
    Wait(1.0);
    EXPECT_TRUE(n.IsInterstitialReady());
    n.FlushImpressions();
    EXPECT_TRUE(rec_.impressions.empty());
}

TEST_F(LocalAdNetworkTest, ASecondFullScreenAdWhileOneIsOnScreenFails) {
    LocalAdNetwork& n = Started(AdScript::Watch);
    UntilLoaded();
    n.ShowRewardedVideo();
    // Both extra shows are turned away while the first video plays. The interstitial answers with
    // a close and the video with Failed, so the first video's own result comes second in the list.
    n.ShowInterstitial();
    n.ShowRewardedVideo();
    Wait(0);
    EXPECT_EQ(rec_.closes, 1);
    ASSERT_EQ(rec_.results.size(), 1u);
    EXPECT_EQ(rec_.results[0], RewardedAdResult::Failed);
    EXPECT_EQ(n.Presentation()->format, AdFormat::Rewarded) << "the first video plays on";
    Wait(15.0);
    ASSERT_EQ(rec_.results.size(), 2u);
    EXPECT_EQ(rec_.results[1], RewardedAdResult::Finished);
}

TEST_F(LocalAdNetworkTest, ImpressionsArriveOnABackgroundThreadWithPlausibleValues) {
    LocalAdNetwork& n = Started(AdScript::Watch);
    n.LoadBanner();
    UntilLoaded();
    n.ShowBanner();
    n.ShowBanner();   // already visible: no second impression
    n.HideBanner();
    EXPECT_FALSE(n.IsBannerVisible());
    n.ShowInterstitial();
    // The five-second countdown and one second to spare, so the screen is free for the rewarded
    // video.
    Wait(6.0);
    n.ShowRewardedVideo();
    Wait(15.0);
    n.FlushImpressions();

    std::lock_guard lock(rec_.mutex);
    ASSERT_EQ(rec_.impressions.size(), 3u);
    struct Expect {
        const char* unit;
        const char* format;
        double low, high;
    };
    // In the order of the shows, since the loop matches impressions by index. The revenue ranges
    // overlap: 0.010 would suit both full-screen formats, so the value alone does not tell them
    // apart.
    const Expect expect[] = {
        {"bn", "Banner", 0.0002, 0.0012},
        {"in", "Fullscreen", 0.004, 0.014},
        {"rw", "Rewarded Video", 0.008, 0.022},
    };
    for (size_t i = 0; i < 3; ++i) {
        const ImpressionData& d = rec_.impressions[i];
        EXPECT_EQ(d.adUnitId, expect[i].unit);
        EXPECT_EQ(d.adUnitFormat, expect[i].format);
        EXPECT_EQ(d.adUnitName, std::string("Evade ") + expect[i].format);
        EXPECT_EQ(d.networkName, LocalAdNetwork::NetworkName);
        EXPECT_EQ(d.currency, "USD");
        EXPECT_EQ(d.precision, "estimated");
        EXPECT_GE(d.publisherRevenue, expect[i].low);
        EXPECT_LE(d.publisherRevenue, expect[i].high);
        EXPECT_NE(rec_.impressionThreads[i], std::this_thread::get_id());
    }
}

TEST_F(LocalAdNetworkTest, ShutdownDeliversWhatIsQueuedThenRefusesMore) {
    std::atomic<int> delivered{0};
    std::atomic<bool> release{false};
    // Runs on the reporter's thread and spins until released. That holds the first delivery open,
    // so the later posts have to wait in the queue.
    ImpressionReporter reporter([&](const std::string&, const ImpressionData&) {
        while (!release.load()) std::this_thread::yield();
        ++delivered;
    });
    // A default id stands for no thread: the reporter has none before its first post.
    EXPECT_EQ(reporter.ThreadId(), std::thread::id());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(reporter.Post("u", {}));
    EXPECT_NE(reporter.ThreadId(), std::this_thread::get_id());
    // Has to come before Stop, which waits for the queued deliveries; with the gate still closed
    // the handler would not return and neither would Stop.
    release.store(true);
    reporter.Stop();
    EXPECT_EQ(delivered.load(), 5);
    EXPECT_FALSE(reporter.Post("u", {}));
    reporter.Stop();   // twice is fine
    EXPECT_EQ(delivered.load(), 5);
}

// Each script survives the trip to text and back. Parsing is exact: another case, an empty text or
// a trailing space gives no script instead of a near match.
TEST_F(LocalAdNetworkTest, ScriptsReadFromTheCommandLineSpelling) {
    for (AdScript s : {AdScript::Watch, AdScript::Skip, AdScript::Fail, AdScript::None})
        EXPECT_EQ(AdScriptFromText(AdScriptText(s)), s);
    EXPECT_EQ(AdScriptText(AdScript::Watch), "watch");
    EXPECT_FALSE(AdScriptFromText("Watch"));
    EXPECT_FALSE(AdScriptFromText(""));
    EXPECT_FALSE(AdScriptFromText("skip "));
}

} // namespace
