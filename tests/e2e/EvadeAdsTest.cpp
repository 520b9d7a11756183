// A headless run's ad history, read back from analytics.jsonl: the program with
// --ads watch and --ads skip, in this process, on a game scene whose stand-in
// for the game flow asks for the ads the way the level flow does (and looks at
// whether the ad break covers the screen while the interstitial plays).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Program.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/UISystem.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/ControllerFirebase.h"
#include "game/services/Quillon.h"
#include "game/services/RevenueAnalytics.h"

namespace {

// At 2 s an interstitial, at 10 s a rewarded video, at 40 s a won level 30.
// At 4 s and at 9 s it notes whether the middle of the screen is under the interface.
class AdFlowProbe : public Engine::Behaviour {
public:
    // Static, so the samples outlast the probe and its world, and the test can read them after the
    // program has ended. Run empties them before each start.
    static std::vector<bool>& CoveredSamples() {
        static std::vector<bool> samples;
        return samples;
    }
    // The level number is stored before the ads are initialised, so the ad manager starts with a
    // player at level 30.
    void Start() override {
        Tolvar::Utils::UserPrefs::SetLevelNo(30, false);
        ADManager::Instance()->Init();
    }
    void Update() override {
        const double t = Engine::Time::unscaledTime();
        // The count of samples picks the next moment: with none taken the limit is 4 s, with one
        // it is 9 s, and with two the sampling stops. The first falls two seconds after the
        // interstitial was asked for, the second before the video is.
        if (CoveredSamples().size() < 2 && t >= (CoveredSamples().empty() ? 4.0 : 9.0))
            CoveredSamples().push_back(Engine::UISystem::Get().IsPointerOverUI({540, 960}));
        // Each request moves step on before calling out, so it is made once although its time
        // condition stays true on later frames.
        if (step == 0 && t >= 2) {
            ++step;
            // The callback writes an event of its own, so the history shows where the game got
            // control back among the ad's own events.
            ADManager::Instance()->ShowInterstitial([] { Quillon::Event("probe_closed", 30); });
        } else if (step == 1 && t >= 10) {
            ++step;
            // One event name per outcome, so the history tells which callback ran. With no ads,
            // none of the three does.
            ADManager::Instance()->ShowRewardAds([] { Quillon::Event("probe_finished", 30); },
                                                 [] { Quillon::Event("probe_skipped", 30); },
                                                 [] { Quillon::Event("probe_failed", 30); });
        } else if (step == 2 && t >= 40) {
            ++step;
            ADManager::Instance()->AdjustSendEvent(30);
        }
    }
    int step = 0;
};

} // namespace

// The scene written in SetUp names its component by this string, so the two must match for the
// probe to be created.
EVADE_REGISTER_COMPONENT(AdFlowProbe, "AdFlowProbe")

namespace {

// Gives an empty string when the folder cannot be made, which SetUp checks. An unset or empty
// TMPDIR falls back to /tmp.
std::string MakeTemp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-ads-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// The defaulted comparison lets a whole history be checked against a list in one EXPECT_EQ.
struct Line {
    std::string service, name;
    bool operator==(const Line&) const = default;
};

// Splits the file in two: revenue lines give their params to the revenue list, all others are
// returned in file order. Kept apart, the revenue lines can land anywhere between the others
// without upsetting the comparison. A malformed line throws and fails the test.
std::vector<Line> ReadHistory(const std::string& path, std::vector<nlohmann::json>* revenue) {
    std::vector<Line> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        auto j = nlohmann::json::parse(text);
        // A line without a service gets an empty one, which is why most expected entries begin
        // with an empty string.
        Line l{j.value("service", ""), j["name"]};
        if (l.service == RevenueAnalytics::ServiceName) revenue->push_back(j["params"]);
        else lines.push_back(l);   // the main thread's, in order
    }
    return lines;
}

// Runs the real program against a tiny content folder of one scene and the ad screen. Each run
// gets its own data folder, and what the program leaves in global state is cleared after it, so
// several runs can follow one another in one test.
class EvadeAds : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTemp();
        ASSERT_FALSE(root_.empty());
        std::filesystem::create_directories(root_ + "/content/scenes");
        // The shipped ad screen, so the ads are drawn as in the game.
        std::filesystem::create_directories(root_ + "/content/resources/Ads");
        // Must come before SetContentFolder below, while ContentFolder still names the shipped
        // content.
        std::filesystem::copy_file(Engine::ContentFolder() + "/resources/Ads/AdOverlay.json",
                                   root_ + "/content/resources/Ads/AdOverlay.json");
        std::filesystem::create_directories(root_ + "/data");
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement.
        std::ofstream(root_ + "/content/scenes/Game.json") << R"({"name": "Game", "objects": [
            {"name": "Firebase", "components": [{"type": "ControllerFirebase"}]},
            {"name": "GameFlow", "components": [{"type": "AdFlowProbe"}]}
        ]})";
        oldContent_ = Engine::ContentFolder();
        Engine::SetContentFolder(root_ + "/content");
        Clean();
    }
    void TearDown() override {
        Clean();
        Engine::SetContentFolder(oldContent_);
        Engine::ResetDataFolder();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Main runs in this process and leaves its singletons filled. Without this between runs, the
    // next script would start with the world, ads and analytics of the last. Lifting quiet undoes
    // the --quiet argument.
    static void Clean() {
        Engine::World::Get().Reset();
        Engine::Application::ResetForTests();
        Engine::SetRealClock(nullptr);
        Engine::LogSink::Get().SetQuiet(false);
        LocalPrefs::Unload();
        ADManager::ResetForTests();
        ControllerFirebase::ResetForTests();
        RevenueAnalytics::Reset();
        Quillon::Reset();
    }

    std::vector<Line> Run(const char* script, std::vector<nlohmann::json>* revenue) {
        // A folder per script keeps one run's history and profile out of the next.
        const std::string data = root_ + "/data/" + script;
        std::filesystem::create_directories(data);
        const std::string dataArg = data;
        // At 60 frames a second, 2700 frames are 45 s, enough to pass the probe's last step at 40
        // s. The count given to Main below must match the 11 entries here.
        const char* argv[] = {"evade", "--headless", "--frames", "2700", "--seed", "3", "--quiet",
                              "--ads", script, "--data-dir", dataArg.c_str()};
        AdFlowProbe::CoveredSamples().clear();
        std::ostringstream out, err;
        EXPECT_EQ(Evade::Main(11, argv, out, err), 0) << err.str();
        auto history = ReadHistory(data + "/" + Quillon::FileName, revenue);
        Clean();
        return history;
    }

    std::string root_, oldContent_;
};

TEST_F(EvadeAds, EachScriptLeavesItsAdHistoryInAnalyticsJsonl) {
    std::vector<nlohmann::json> revenue;
    const std::vector<Line> watch = Run("watch", &revenue);
    // The order matters too: the interstitial's completion is logged before its caller goes on,
    // while the video's caller hears of the reward before the completion is logged.
    EXPECT_EQ(watch, (std::vector<Line>{
                         {"", "int_ad_impression"},
                         {"", "int_ad_completed"},
                         {"", "probe_closed"},
                         {"", "rw_ad_impression"},
                         {"", "probe_finished"},
                         {"", "rw_ad_completed"},
                         {"attribution", "track_event"},
                     }));
    // Two lines per impression: the interstitial's and the video's.
    ASSERT_EQ(revenue.size(), 4u);
    // Fits the probe's times: asked for at 2 s, the interstitial is still up at 4 s and gone by 9
    // s.
    EXPECT_EQ(AdFlowProbe::CoveredSamples(), (std::vector<bool>{true, false}))
        << "the ad break covers the game while the interstitial plays, and only then";
    // With two lines per impression, indices 0 and 1 belong to the interstitial and 2 and 3 to the
    // video.
    EXPECT_EQ(revenue[0]["ad_format"], "Fullscreen");
    EXPECT_EQ(revenue[2]["ad_format"], "Rewarded Video");

    // ReadHistory appends, so the list is emptied before each further run or the counts would add
    // up.
    revenue.clear();
    const std::vector<Line> skip = Run("skip", &revenue);
    // Differs from the watched run in its ending: the skip callback runs instead of the finish
    // one, and no rw_ad_completed follows.
    EXPECT_EQ(skip, (std::vector<Line>{
                        {"", "int_ad_impression"},
                        {"", "int_ad_completed"},
                        {"", "probe_closed"},
                        {"", "rw_ad_impression"},
                        {"", "probe_skipped"},
                        {"attribution", "track_event"},
                    }));
    EXPECT_EQ(revenue.size(), 4u) << "a skipped video was still shown";

    revenue.clear();
    const std::vector<Line> none = Run("none", &revenue);
    EXPECT_EQ(none, (std::vector<Line>{{"", "probe_closed"}, {"attribution", "track_event"}}))
        << "no ad: the interstitial's caller goes on at once, the video never starts";
    EXPECT_TRUE(revenue.empty());
}

} // namespace
