/*
 * Runs the ad manager against a local ad network on simulated time and checks three things: what
 * is on screen, which of the caller's callbacks run, and which analytics events are recorded. Most
 * tests write remote values or settings first, then call Ready(), because Init reads its values a
 * single time. They then ask for an ad, let it play out and count the results. Table-driven tests
 * end each row with Relaunch() and begin the next with a new Ready(), so fetch the manager again
 * in every row.
 */
#include "game/services/ADManager.h"

#include <optional>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "game/gameplay/level/GameManager.h"
#include "game/services/AdTestSupport.h"
#include "game/services/AttributionService.h"
#include "game/services/DebugPanel.h"

using Tolvar::Utils::UserPrefs;

namespace {

class ADManagerTest : public AdTest {
protected:
    /// The network, a manager initialised on it, and the first ads loaded; level 5.
    ADManager& Ready(LocalAdNetworkOptions options = {}) {
        // Level 5 lies above the default minimum for interstitials, so tests about other rules are
        // not refused because of the level.
        UserPrefs::SetLevelNo(5, false);
        StartAds(std::move(options));
        ADManager* m = ADManager::Instance();
        m->Init();
        Wait(0.5);   // the service is up (and the banner is asked for)
        Wait(1.0);   // the first ads have loaded
        return *m;
    }
    /// Plays the ad on screen to its end (and lets its result arrive).
    void PlayOut() {
        // Steps in whole seconds, so time may run up to a second past the ad's end. The limit of
        // 100 steps keeps an ad that never closes from hanging the run. With nothing on screen the
        // loop does not run at all.
        for (int i = 0; i < 100 && Network().Presentation(); ++i) Wait(1.0);
        // A fatal assertion in a helper leaves only the helper: the calling test is marked failed
        // but carries on.
        ASSERT_FALSE(Network().Presentation());
    }
    // Counts exact matches, each comparison adding 0 or 1. EventNames() without an argument leaves
    // out the attribution service's events, which have to be asked for by service name.
    int Count(const std::string& name) {
        int n = 0;
        for (const std::string& e : EventNames()) n += e == name;
        return n;
    }
};

// A refused interstitial must still report itself closed, otherwise the caller's flow would wait
// for an ad that never comes. With the default minimum, level 1 is refused and level 2 is shown.
TEST_F(ADManagerTest, AnInterstitialBelowTheMinimumLevelClosesTheCallersFlowAtOnce) {
    struct Case {
        int level;
        bool shown;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.level);
        ADManager& m = Ready();
        // Set after Ready(), which has just written level 5. The manager therefore has to look at
        // the level when the ad is asked for, not at Init.
        UserPrefs::SetLevelNo(c.level, false);
        // Rules out a missing ad as the cause of the refusal, which leaves the level as the only
        // difference between the rows.
        ASSERT_TRUE(Network().IsInterstitialReady());
        int closed = 0;
        m.ShowInterstitial([&] { ++closed; });
        EXPECT_EQ(Network().Presentation().has_value(), c.shown);
        EXPECT_EQ(closed, c.shown ? 0 : 1) << "refused: closed at once, inside the call";
        // In the refused row nothing is on screen, so this returns at once and the count below
        // proves that no second close arrives.
        PlayOut();
        EXPECT_EQ(closed, 1) << "shown: closed once, when the ad closes";
        EXPECT_EQ(Count("int_ad_impression"), c.shown ? 1 : 0);
        EXPECT_EQ(Count("int_ad_completed"), c.shown ? 1 : 0);
        Relaunch();
    }
}

// The comparison with the 30 second interval is strict: exactly 30 seconds after the last
// permission is still refused, and 31 is allowed.
TEST_F(ADManagerTest, InterstitialsNeedStrictlyMoreThanTheIntervalBetweenThem) {
    struct Case {
        double after;
        bool allowed;
    };
    for (const Case& c : {Case{20, false}, Case{30, false}, Case{31, true}}) {
        SCOPED_TRACE(c.after);
        ADManager& m = Ready();
        EXPECT_EQ(m.interstitialTime, 30);
        // A yes from this call starts the cool-down by itself. No ad is shown in this test, yet
        // the same question is refused 20 seconds later, so don't call it just to look.
        ASSERT_TRUE(m.CanShowInterstitial());
        Wait(c.after);
        ASSERT_TRUE(Network().IsInterstitialReady());
        EXPECT_EQ(m.CanShowInterstitial(), c.allowed);
        Relaunch();
    }
}

// The cool-down runs on the game's own time. If it used the wall clock, moving the date forward
// would free the next ad early, and moving it back would block ads for weeks.
TEST_F(ADManagerTest, ChangingTheDeviceClockNeitherBlocksNorFreesInterstitials) {
    auto wall = std::make_shared<Engine::ManualWallClock>(1714564800.0);
    Engine::SetWallClock(wall);
    ADManager& m = Ready();
    ASSERT_TRUE(m.CanShowInterstitial());
    wall->Advance(86400.0 * 3);   // the player moves the date on
    Wait(5.0);
    EXPECT_FALSE(m.CanShowInterstitial());
    wall->Advance(-86400.0 * 30);   // and far back
    // 5 + 26 = 31 seconds of game time since the permission, just over the interval of 30. The
    // refused question in between did not restart the count.
    Wait(26.0);
    EXPECT_TRUE(m.CanShowInterstitial());
}

// Finishing a rewarded video pushes the next interstitial back, by an amount that depends on the
// mode: more than 30 seconds normally, more than 10 in the Matrix event, and nothing after a
// weapon offer.
TEST_F(ADManagerTest, ARewardedVideoRestartsTheInterstitialCoolDown) {
    struct Case {
        const char* name;
        bool matrix;
        bool weaponOffer;   // the weapon offer watched, with gun_rewarded 2
        // A refusedAt of -1 means that no refusal is expected, and the check before the allowed
        // one is skipped.
        double refusedAt, allowedAt;   // seconds after the video's end
    };
    const Case cases[] = {
        {"normal level: the full interval again", false, false, 30, 31},
        {"Matrix event: the rewarded cool-down", true, false, 10, 11},
        {"weapon offer: no restart", false, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written in every row, also as 0, and before Ready(), so that a row never depends on what
        // the previous one stored.
        UserPrefs::SetRemote<int>(Remote::gun_rewarded, c.weaponOffer ? 2 : 0);
        ADManager& m = Ready();
        GameManager* flow = Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        Wait(0);   // its Start
        // Set only after the frame that runs Start, so that Start cannot overwrite the two flags.
        flow->IsMatrixModeOn = c.matrix;
        flow->GunRewardedWatched = c.weaponOffer;
        // The event's interval between interstitials is 30 as well, so the shorter wait in the
        // Matrix row is a separate value that applies after a video.
        EXPECT_EQ(m.interstitialTimeMatrixMode, 30);
        int paid = 0;
        m.ShowRewardAds([&] { ++paid; });
        PlayOut();
        ASSERT_EQ(paid, 1);
        Wait(1.0);   // the next interstitial is ready (1 s counted towards the cool-down)
        ASSERT_TRUE(Network().IsInterstitialReady());
        if (c.refusedAt >= 0) {
            // One second has already passed above. For the normal row this waits 29 more to reach
            // 30, where the answer is no, and the next wait adds the last second to reach 31.
            Wait(c.refusedAt - 1.0);
            EXPECT_FALSE(m.CanShowInterstitial());
            Wait(c.allowedAt - c.refusedAt);
        }
        EXPECT_TRUE(m.CanShowInterstitial());
        Relaunch();
    }
}

// Exactly one of the three callbacks runs per video. The impression is counted however the video
// ends, even when it fails, while the completed event needs a finish.
TEST_F(ADManagerTest, EachScriptGivesTheCallbackOfItsResultAndOnlyAFinishCompletes) {
    struct Case {
        AdScript script;
        int finished, skipped, failed;
    };
    const Case cases[] = {
        {AdScript::Watch, 1, 0, 0},
        {AdScript::Skip, 0, 1, 0},
        {AdScript::Fail, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdScriptText(c.script));
        LocalAdNetworkOptions o;
        o.script = c.script;
        ADManager& m = Ready(o);
        int finished = 0, skipped = 0, failed = 0;
        m.ShowRewardAds([&] { ++finished; }, [&] { ++skipped; }, [&] { ++failed; });
        // Holds for the failing script too: a failure is reported later, not from inside the call.
        EXPECT_TRUE(m.IsRewardedInProgress());
        Wait(0);
        PlayOut();
        EXPECT_FALSE(m.IsRewardedInProgress());
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(Count("rw_ad_impression"), 1);
        EXPECT_EQ(Count("rw_ad_completed"), c.finished);
        Relaunch();
    }
}

// Guards against paying twice. The second tap must neither replace the first callback nor join it,
// and a result that arrives after the first was handled must find nothing left to pay.
TEST_F(ADManagerTest, ADoubleTapAndADuplicateFinishedReportPayOnce) {
    ADManager& m = Ready();
    int paid = 0;
    Engine::LogCapture log;
    m.ShowRewardAds([&] { ++paid; });
    // Adds 100 rather than 1, so a wrong total tells which callback ran: 100 for a replacement,
    // 101 for both.
    m.ShowRewardAds([&] { paid += 100; });   // the second tap
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "already in progress"));
    EXPECT_EQ(Count("rw_ad_impression"), 1);
    PlayOut();
    EXPECT_EQ(paid, 1);
    // Calls the result handler directly, as a repeated report would. The first result has ended
    // the video in progress, so this one only logs a warning.
    m.Claim(RewardedAdResult::Finished);   // the service reports the finish again
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Count("rw_ad_completed"), 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no rewarded video in progress"));
}

// The manager has to let go of the finished video's callbacks before it runs one. If it cleared
// them afterwards, it would wipe those just stored for the second video, and that one would never
// pay.
TEST_F(ADManagerTest, ACallbackThatStartsTheNextVideoKeepsTheNextVideosCallbacks) {
    LocalAdNetworkOptions instant;
    // With no loading time the next video is already available inside the first one's callback.
    instant.loadSeconds = 0;
    ADManager& m = Ready(instant);
    std::vector<std::string> paid;
    m.ShowRewardAds([&] {
        paid.push_back("first");
        ASSERT_TRUE(Network().IsRewardedVideoAvailable());
        m.ShowRewardAds([&] { paid.push_back("second"); });
    });
    // One step of the video's full 15 seconds, not PlayOut(), which would run on through the
    // second video as well.
    Wait(15.0);   // the first video's end
    EXPECT_EQ(paid, std::vector<std::string>({"first"}));
    EXPECT_TRUE(m.IsRewardedInProgress());
    PlayOut();
    EXPECT_EQ(paid, std::vector<std::string>({"first", "second"}));
    EXPECT_EQ(Count("rw_ad_completed"), 2);
}

// When no video can be shown, the request is dropped without calling any callback, unlike an
// interstitial, which reports its close. Callers must therefore not wait for an answer.
TEST_F(ADManagerTest, AnUnavailableVideoDoesNothingAndKeepsNothing) {
    LocalAdNetworkOptions none;
    none.script = AdScript::None;
    ADManager& m = Ready(none);
    int called = 0;
    // All three callbacks share one counter, so a call to any of them shows up.
    m.ShowRewardAds([&] { ++called; }, [&] { ++called; }, [&] { ++called; });
    EXPECT_FALSE(m.IsRewardedInProgress());
    // Nothing may be stored for a refused request, or the stray finish below would pay for a video
    // that was never shown.
    EXPECT_FALSE(m.rewardedFinished);
    m.Claim(RewardedAdResult::Finished);   // a stray result pays nothing
    Wait(30);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(EventNames().empty());
}

// A callback usually refers to objects of the scene that made it. The manager outlives that scene,
// so it must drop the callback once the scene is gone, while its own bookkeeping, the completed
// event and the progress flag, goes on as usual.
TEST_F(ADManagerTest, CallbacksOfAnUnloadedSceneAreDroppedNotRun) {
    ADManager& m = Ready();
    int paid = 0, closed = 0;
    m.ShowRewardAds([&] { ++paid; });
    Engine::World::Get().BeginNewScene("Game");   // the level was left while the video played
    Engine::LogCapture log;
    PlayOut();
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "has been unloaded"));
    EXPECT_EQ(Count("rw_ad_completed"), 1) << "the video was still watched";
    EXPECT_FALSE(m.IsRewardedInProgress());

    // Gets past the 30 second cool-down that the finished video has just restarted.
    Wait(40);
    ASSERT_TRUE(Network().IsInterstitialReady());
    m.ShowInterstitial([&] { ++closed; });
    ASSERT_TRUE(Network().Presentation());
    Engine::World::Get().BeginNewScene("Game");
    PlayOut();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(ADManager::instance) << "the manager itself survives scene loads";
}

// The banner is loaded only when the remote switch is on and no debug panel is installed. Without
// a loaded banner, asking for it must leave the frame hidden too, or the player would see an empty
// frame.
TEST_F(ADManagerTest, TheBannerFollowsTheRemoteSwitchAndTheDebugPanel) {
    struct Case {
        const char* name;
        bool bannerToggle;
        bool debugPanel;
        bool loaded;   // the banner was requested and loaded
    };
    const Case cases[] = {
        {"on", true, false, true},
        {"banner_toggle off", false, false, false},
        {"debug panel", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserPrefs::SetRemote<bool>(Remote::banner_toggle, c.bannerToggle);
        // Any installed panel counts, open or closed.
        NoDebugPanel panel;
        // Declared after the panel, so it is destroyed first and the panel outlives its
        // installation.
        std::optional<DebugPanel::Scope> installed;
        if (c.debugPanel) installed.emplace(panel);
        Engine::GameObject* canvas = Engine::GameObject::Create(ADManager::BannerFrameName);
        Engine::GameObject* frame = Engine::GameObject::Create("Frame", canvas->transform());
        // Starts hidden, so that only BannerAds(true) can account for an active frame below.
        frame->SetActive(false);
        ADManager& m = Ready();
        Wait(1.0);   // the banner's load
        EXPECT_EQ(m.banner_toggle, c.bannerToggle);
        EXPECT_EQ(m.loadBanner, c.loaded);
        EXPECT_EQ(Network().IsBannerLoaded(), c.loaded);
        EXPECT_FALSE(Network().IsBannerVisible()) << "with the new store on, the menus start without it";
        m.BannerAds(true);
        EXPECT_EQ(Network().IsBannerVisible(), c.loaded);
        EXPECT_EQ(frame->activeSelf(), c.loaded);
        m.BannerAds(false);
        EXPECT_FALSE(Network().IsBannerVisible());
        EXPECT_FALSE(frame->activeSelf());
        // An installed panel blocks interstitials as well. No permission was given earlier in the
        // row, so a running cool-down cannot be the reason.
        if (c.debugPanel) {
            EXPECT_FALSE(m.CanShowInterstitial());
        }
        Relaunch();
    }
}

TEST_F(ADManagerTest, TheBannerShowsOnLoadUnlessTheNewStoreHidesItAndItsFrameIsFoundAgainAfterAReload) {
    // Must come before Ready(), because the banner is shown or held back at the moment it loads.
    UserPrefs::SetRemote<int>(Remote::new_store, 0);
    ADManager& m = Ready();
    Wait(1.0);
    EXPECT_TRUE(Network().IsBannerVisible()) << "old store: shown as soon as it loads";

    m.BannerAds(false);
    // The manager survives the load but the old scene's objects do not, so a frame remembered from
    // before would be stale and has to be looked up again.
    Engine::World::Get().BeginNewScene("Game");   // the next level, with its own frame
    Engine::GameObject* canvas = Engine::GameObject::Create(ADManager::BannerFrameName);
    Engine::GameObject* frame = Engine::GameObject::Create("Frame", canvas->transform());
    Engine::GameObject::Create("Other", canvas->transform());
    m.BannerAds(false);
    EXPECT_FALSE(frame->activeSelf()) << "the first child is the frame";
    m.BannerAds(true);
    EXPECT_TRUE(frame->activeSelf());
    EXPECT_TRUE(Network().IsBannerVisible());
}

// The milestones seen here are 10, 20, 30, 40 and 50. Level 60 sends nothing, so this is a fixed
// set and not every tenth level.
TEST_F(ADManagerTest, AttributionEventsGoOutAtTheMilestoneLevelsOnly) {
    ADManager& m = Ready();
    for (int level : {1, 9, 25, 30, 31, 60}) m.AdjustSendEvent(level);
    auto events = Quillon::Recorded();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].service, AttributionService::ServiceName);
    EXPECT_EQ(events[0].name, "track_event");
    EXPECT_EQ(events[0].level, 30);
    EXPECT_EQ(events[0].params.dump(), R"({"event_token":"5qzmb2"})");

    Quillon::ClearRecorded();
    // Written after Ready(), so tokens are looked up when an event is sent. A valid setting
    // replaces the built-in token, and a malformed one falls back to it.
    Engine::Settings::Get().SetString(AdSettings::AttributionTokenSetting(10), "abc123");
    Engine::Settings::Get().SetString(AdSettings::AttributionTokenSetting(20), "NOT-OK");
    Engine::LogCapture log;
    // Level 20 is sent twice on purpose: both events carry the built-in token, but the bad setting
    // is logged only once.
    for (int level : {10, 20, 20, 40, 50}) m.AdjustSendEvent(level);
    std::vector<std::string> tokens;
    for (const AnalyticsEvent& e : Quillon::Recorded()) tokens.push_back(e.params["event_token"]);
    EXPECT_EQ(tokens, std::vector<std::string>({"abc123", "r73h6h", "r73h6h", "nnwr4m", "ch4nk0"}));
    EXPECT_EQ(log.Count("ADManager.AttributionToken20 is not 6 lowercase letters or digits"), 1u);
}

// Covers the three cases: a valid setting is used, a missing one gives the default, and an invalid
// one gives the default plus an error. The rewarded unit has the same digits as the banner's and
// fails only for its capitals.
TEST_F(ADManagerTest, TheAdUnitsComeFromTheSettings) {
    Engine::Settings::Get().SetString(AdSettings::BannerAdUnitSetting, "0123456789abcdef0123456789abcdef");
    Engine::Settings::Get().SetString(AdSettings::RewardedVideoAdUnitSetting, "0123456789ABCDEF0123456789ABCDEF");
    Engine::LogCapture log;
    ADManager& m = Ready();
    EXPECT_EQ(m.bannerAdUnits, std::vector<std::string>({"0123456789abcdef0123456789abcdef"}));
    EXPECT_EQ(m.interstitialAdUnits, std::vector<std::string>({AdSettings::DefaultInterstitialAdUnit}));
    EXPECT_EQ(m.rewardedVideoAdUnits, std::vector<std::string>({AdSettings::DefaultRewardedVideoAdUnit}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ADManager.RewardedVideoAdUnit is not 32 lowercase hexadecimal"));
    // Shows that the fallback also reaches the network, not just the manager's list.
    m.ShowRewardAds([] {});
    EXPECT_EQ(Network().Presentation()->adUnitId, AdSettings::DefaultRewardedVideoAdUnit);
}

// Does Ready()'s steps by hand, because it checks the messages logged on creation and needs a
// remote value changed between two calls of Init.
TEST_F(ADManagerTest, InitReadsTheTimingOnceAndTheFirstManagerIsTheOnlyOne) {
    UserPrefs::SetRemote<int>(Remote::interstitial_interval, 45);
    UserPrefs::SetRemote<int>(Remote::interstitial_minimum_level, 4);
    UserPrefs::SetRemote<int>(Remote::matrix_event_inter_cooldown, 50);
    Engine::LogCapture log;
    StartAds();
    ADManager* m = ADManager::Instance();
    EXPECT_TRUE(log.Contains("ADManager: New AdManager created"));
    EXPECT_TRUE(log.Contains("ADManager: Ad Manager instance assigned"));
    EXPECT_EQ(m->gameObject()->name(), "ADManager");
    EXPECT_EQ(m->gameObject()->sceneId(), 0) << "kept across scene loads";
    m->Init();
    UserPrefs::SetRemote<int>(Remote::interstitial_interval, 60);
    // The second call does nothing: the interval stays at 45 although the remote value is now 60.
    m->Init();
    EXPECT_EQ(log.Count("ADManager: Ad Manager init"), 1u);
    EXPECT_EQ(m->interstitialTime, 45);
    EXPECT_EQ(m->minLevel, 4);
    EXPECT_EQ(m->interstitialTimeMatrixMode, 50);

    // A second manager (a scene that carries one) gives way at once.
    Engine::GameObject* other = Engine::GameObject::Create("ADManager (1)");
    // The duplicate destroys itself while it is being added, so the component returned here is
    // already marked as destroyed.
    ADManager* second = other->AddComponent<ADManager>();
    EXPECT_TRUE(log.Contains("ADManager: Ad Manager destroyed"));
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_EQ(ADManager::Instance(), m);
    EXPECT_TRUE(ADManager::Exists());
}

// StartAds() is left out on purpose. The interstitial still closes its caller's flow, the rewarded
// request is dropped, and attribution events go out regardless.
TEST_F(ADManagerTest, WithoutAnAdServiceNothingIsShownAndNothingFails) {
    UserPrefs::SetLevelNo(5, false);
    ADManager* m = ADManager::Instance();
    m->Init();
    Wait(2.0);
    int closed = 0, paid = 0;
    m->ShowInterstitial([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    m->ShowRewardAds([&] { ++paid; });
    EXPECT_FALSE(m->IsRewardedInProgress());
    m->BannerAds(true);
    m->AdjustSendEvent(10);   // the attribution service is not the mediation service
    EXPECT_EQ(EventNames(), std::vector<std::string>());
    EXPECT_EQ(EventNames(AttributionService::ServiceName).size(), 1u);
    EXPECT_EQ(paid, 0);
}

} // namespace

namespace {

TEST_F(ADManagerTest, TheGameFlowStartsTheManagerShowsTheBannerOnARunAndSendsTheMilestone) {
    // Level 30 is a milestone, so winning it at the end of the test has an attribution event to
    // send.
    UserPrefs::SetLevelNo(30, false);
    StartAds();
    GameManager* flow = Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    ASSERT_TRUE(ADManager::Exists()) << "the game flow's creation starts the ad manager";
    EXPECT_TRUE(ADManager::Instance()->isInited);
    // Two separate waits, as in Ready(): the load is only asked for once the service is up, so it
    // needs time of its own.
    Wait(0.5);
    Wait(1.0);
    ASSERT_TRUE(Network().IsBannerLoaded());
    EXPECT_FALSE(Network().IsBannerVisible()) << "the new store keeps it off the menus";
    Wait(0);   // the flow's first frame
    flow->TappedToStart();
    EXPECT_TRUE(Network().IsBannerVisible()) << "shown when the run starts";
    flow->SetGameEnd(true, false);
    const auto events = Quillon::Recorded();
    // Fatal, because calling back() on an empty list is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().service, AttributionService::ServiceName);
    EXPECT_EQ(events.back().level, 30);
}

} // namespace
