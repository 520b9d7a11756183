/*
 * Drives the controller against a scripted local ad network and checks the analytics events that
 * come out at the other end. A test starts the ads, adds the controller and lets simulated time
 * run until ads have loaded; a show then leads to an impression, which another thread turns into
 * revenue events that are read back through Quillon::Recorded(). Because that work and the
 * dependency check are asynchronous, FlushImpressions or RevenueAnalytics::Shutdown has to come
 * before their effects are read.
 */
#include "game/services/ControllerFirebase.h"

#include <thread>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "game/services/AdTestSupport.h"

namespace {

class ControllerFirebaseTest : public AdTest {
protected:
    void TearDown() override {
        // The listener captures this fixture, so it has to be gone before the fixture is
        // destroyed.
        Engine::LogSink::Get().RemoveListener(threadProbe_);
        AdTest::TearDown();
    }

    LocalAdNetwork& StartedWithController(AdScript script) {
        LocalAdNetworkOptions o;
        o.script = script;
        LocalAdNetwork& n = StartAds(o);
        Engine::GameObject::Create("Firebase")->AddComponent<ControllerFirebase>();
        RevenueAnalytics::Shutdown();   // the dependency check has completed
        n.Init({"rw"}, {"bn"}, {"in"}, AdLogLevel::Off);
        // The first wait brings the service up and the second lets its first ads load; a show
        // before that would find nothing ready.
        Wait(0.5);
        Wait(1.0);
        return n;
    }

    // Remembers the threads that wrote the revenue service's debug lines.
    void ProbeThreads() {
        threadProbe_ = Engine::LogSink::Get().AddListener([this](const Engine::LogLine& line) {
            if (line.text.rfind("RevenueAnalytics: ", 0) == 0) loggedOn_.push_back(std::this_thread::get_id());
        });
    }

    int threadProbe_ = 0;
    std::vector<std::thread::id> loggedOn_;   // written under the log sink's lock
};

// The pointers refer into the given vector, so callers keep the recorded events in a local while
// they use the result. Passing a temporary would leave them dangling.
std::vector<const AnalyticsEvent*> Revenue(const std::vector<AnalyticsEvent>& events) {
    std::vector<const AnalyticsEvent*> out;
    for (const AnalyticsEvent& e : events)
        if (e.service == RevenueAnalytics::ServiceName) out.push_back(&e);
    return out;
}

TEST_F(ControllerFirebaseTest, EachImpressionBecomesTwoEventsWithTheSevenParametersFromTheReportingThread) {
    LocalAdNetwork& n = StartedWithController(AdScript::Watch);
    ProbeThreads();
    ASSERT_EQ(RevenueAnalytics::LogLevel(), RevenueAnalyticsLogLevel::Debug) << "set by the dependency check";
    n.ShowRewardedVideo();
    Wait(15.0);
    n.FlushImpressions();

    const auto recorded = Quillon::Recorded();
    const auto events = Revenue(recorded);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->name, "ad_impression");
    EXPECT_EQ(events[1]->name, "custom_ad_impression");
    EXPECT_EQ(events[0]->params, events[1]->params);
    const auto& p = events[0]->params;
    std::vector<std::string> keys;
    for (const auto& [key, value] : p.items()) keys.push_back(key);
    // Comparing lists pins the order of the parameters as well as their names.
    EXPECT_EQ(keys, std::vector<std::string>(
                        {"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency", "precision"}));
    EXPECT_EQ(p["ad_platform"], "MoPub");
    EXPECT_EQ(p["ad_source"], LocalAdNetwork::NetworkName);
    EXPECT_EQ(p["ad_unit_name"], "Evade Rewarded Video");
    EXPECT_EQ(p["ad_format"], "Rewarded Video");
    // An integer, or a text that holds the number, would fail here.
    ASSERT_TRUE(p["value"].is_number_float());
    EXPECT_GT(p["value"].get<double>(), 0.0);
    EXPECT_EQ(p["currency"], "USD");
    EXPECT_EQ(p["precision"], "estimated");

    ASSERT_EQ(loggedOn_.size(), 2u);
    EXPECT_NE(loggedOn_[0], std::this_thread::get_id()) << "handled on the network's thread";
    EXPECT_EQ(loggedOn_[0], loggedOn_[1]);
}

// The interstitial is shown while no controller exists in the new scene and is still counted, so
// the reporting does not depend on the component staying alive. Two impressions at two events each
// give four entries; a second subscription by the new copy would list the banner four times.
TEST_F(ControllerFirebaseTest, ACopyOfTheControllerInTheNextSceneDoesNotCountImpressionsTwice) {
    LocalAdNetwork& n = StartedWithController(AdScript::Watch);
    Engine::World::Get().BeginNewScene("Game");   // the first controller goes with its scene
    n.ShowInterstitial();
    Wait(0);
    Engine::GameObject::Create("Firebase")->AddComponent<ControllerFirebase>();
    n.LoadBanner();
    Wait(1.0);
    n.ShowBanner();
    n.FlushImpressions();
    RevenueAnalytics::Shutdown();
    std::vector<std::string> formats;
    const auto recorded = Quillon::Recorded();
    for (const AnalyticsEvent* e : Revenue(recorded)) formats.push_back(e->params["ad_format"]);
    EXPECT_EQ(formats, std::vector<std::string>({"Fullscreen", "Fullscreen", "Banner", "Banner"}));
}

TEST_F(ControllerFirebaseTest, TheDependencyCheckEnablesCollectionAndReportsAnUnavailableService) {
    RevenueAnalytics::SetAnalyticsCollectionEnabled(false);
    RevenueAnalytics::LogEvent("dropped", {});
    EXPECT_TRUE(Quillon::Recorded().empty()) << "nothing is collected while collection is off";

    Engine::LogCapture log;
    Engine::GameObject::Create("Firebase")->AddComponent<ControllerFirebase>();
    RevenueAnalytics::Shutdown();
    EXPECT_TRUE(RevenueAnalytics::IsAnalyticsCollectionEnabled());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "ControllerFirebase: Firebase Test Logu"));
    EXPECT_EQ(RevenueAnalytics::LogLevel(), RevenueAnalyticsLogLevel::Debug);

    RevenueAnalytics::Reset();
    // An unavailable service is logged as an error, yet collection and the debug level hold
    // afterwards just as they do for an available one.
    ControllerFirebase::OnDependenciesChecked(DependencyStatus::Unavailable);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "ControllerFirebase: Could not resolve all Firebase dependencies: Unavailable"));
    EXPECT_TRUE(RevenueAnalytics::IsAnalyticsCollectionEnabled());
    EXPECT_EQ(RevenueAnalytics::LogLevel(), RevenueAnalyticsLogLevel::Debug);
}

TEST_F(ControllerFirebaseTest, TheCheckFindsAFolderItCannotWriteTo) {
    // Under /proc no folder can be created, even with root rights, so the check has nowhere to
    // write.
    Engine::SetDataFolder("/proc/evade-no-such-folder");
    // Starts as the opposite of the expected answer, so a callback that does not run fails the
    // test.
    DependencyStatus status = DependencyStatus::Available;
    RevenueAnalytics::CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    // The callback writes to a local by reference from an asynchronous check, so it must have
    // finished before status is read.
    RevenueAnalytics::Shutdown();
    EXPECT_EQ(status, DependencyStatus::Unavailable);
    Engine::SetDataFolder(data_->Path());
}

} // namespace
