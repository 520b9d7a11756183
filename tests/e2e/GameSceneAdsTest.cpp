// The shipped game scene with its ad objects, run headless a few hundred frames:
// the player taps to start, the run shows the banner over its frame, and the
// banner's impression reaches analytics.jsonl through the revenue service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EvadeRunner.h"
#include "app/Program.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/core/Systems.h"
#include "engine/input/Touch.h"
#include "game/persistence/LocalPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/ControllerFirebase.h"
#include "game/services/Quillon.h"
#include "game/services/RevenueAnalytics.h"

namespace {

// A player's finger: down in the middle of the screen at one frame, up two frames later.
class OneTap : public Engine::ISystem {
public:
    explicit OneTap(int atFrame) : atFrame_(atFrame) {}
    const char* SystemName() const override { return "OneTap"; }
    void OnInput() override {
        // frame_ counts calls from 0 and is raised after both checks, so OneTap(150) presses on
        // the 151st call and lifts on the 153rd. The finger is thus held across two frames, and
        // neither event repeats.
        if (frame_ == atFrame_) Engine::Touch::Get().InjectDown(0, {540, 960});
        if (frame_ == atFrame_ + 2) Engine::Touch::Get().InjectUp(0);
        ++frame_;
    }

private:
    int atFrame_;
    int frame_ = 0;
};

struct RunResult {
    int status = -1;
    std::string err;
    std::vector<nlohmann::json> lines;
};

// These services keep their state for the whole process. RunShippedScene calls this before a run,
// against leftovers of other tests, and after it, so that nothing goes on using a data folder
// about to be deleted.
void Clean() {
    Engine::World::Get().Reset();
    Engine::Application::ResetForTests();
    Engine::SetRealClock(nullptr);
    Engine::ResetDataFolder();
    Engine::LogSink::Get().SetQuiet(false);
    Engine::Touch::Get().Reset();
    LocalPrefs::Unload();
    ADManager::ResetForTests();
    ControllerFirebase::ResetForTests();
    RevenueAnalytics::Reset();
    Quillon::Reset();
}

// 400 frames (under 7 seconds) with a tap at 2.5 s, after the banner has loaded.
RunResult RunShippedScene(const std::string& script) {
    const std::string dir = EvadeRunner::TempDir();
    EXPECT_FALSE(dir.empty());
    Clean();
    OneTap tap(150);
    // The system is registered by address and lives on this stack frame, so it has to be
    // unregistered before the function returns.
    Engine::Systems::Register(&tap, -2000);   // before touch input delivers the frame's fingers
    const char* argv[] = {"evade", "--headless", "--frames", "400", "--seed", "5", "--quiet",
                          "--ads", script.c_str(), "--data-dir", dir.c_str()};
    std::ostringstream out, err;
    RunResult r;
    r.status = Evade::Main(11, argv, out, err);
    Engine::Systems::Unregister(&tap);
    r.err = err.str();
    std::ifstream in(dir + "/" + Quillon::FileName);
    // Each line is a JSON document of its own. parse throws on a broken one, which fails the test;
    // the parsed copies stay in r after the folder is gone.
    for (std::string text; std::getline(in, text);) r.lines.push_back(nlohmann::json::parse(text));
    Clean();
    // With an error code, a folder that cannot be removed does not throw and hide the run's
    // result.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

std::vector<nlohmann::json> RevenueLines(const RunResult& r) {
    std::vector<nlohmann::json> out;
    // The default "" lets lines without a service field be passed over instead of throwing.
    for (const auto& j : r.lines)
        if (j.value("service", "") == RevenueAnalytics::ServiceName) out.push_back(j);
    return out;
}

TEST(GameSceneAds, AHeadlessRunOfTheShippedSceneWritesTheBannersImpressionOnceThePlayerStarts) {
    for (const char* script : {"watch", "skip"}) {
        SCOPED_TRACE(script);
        const RunResult r = RunShippedScene(script);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("AdOverlay"), std::string::npos) << r.err;
        const std::vector<nlohmann::json> revenue = RevenueLines(r);
        // The checks below index both entries, so a different count has to end the test here.
        ASSERT_EQ(revenue.size(), 2u) << "one banner shown: its two revenue events";
        EXPECT_EQ(revenue[0]["name"], "ad_impression");
        EXPECT_EQ(revenue[1]["name"], "custom_ad_impression");
        const nlohmann::json& p = revenue[0]["params"];
        EXPECT_EQ(p["ad_platform"], "MoPub");
        EXPECT_EQ(p["ad_source"], "Evade Local Network");
        EXPECT_EQ(p["ad_format"], "Banner");
        EXPECT_EQ(p["currency"], "USD");
        EXPECT_EQ(p["precision"], "estimated");
        const double value = p["value"];
        // The accepted range is 0.0002 to 0.0012, both ends included.
        EXPECT_GE(value, 0.2 / 1000);
        EXPECT_LE(value, 1.2 / 1000);
        // Comparing the whole object means a parameter that is added to, or differs in, just one
        // of the two events fails.
        EXPECT_EQ(revenue[1]["params"], p);
    }

    // Status is asserted first, because a run that broke off early would also leave no revenue
    // lines and look like a pass.
    const RunResult none = RunShippedScene("none");
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_TRUE(RevenueLines(none).empty()) << "no fill, no impression";
}

} // namespace
