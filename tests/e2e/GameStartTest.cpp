// What a game run sets up around the loop: the profile read at start (a damaged
// one kept aside), the remote configuration (the data folder's file or
// --remote-config), analytics writing into the data folder, and the remote
// configuration's notification delivered from the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "EvadeRunner.h"
#include "app/Program.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/platform/Clock.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"
#include "tests/game/persistence/SaveFixtures.h"

using namespace EvadeRunner;

namespace {

// Each test gets a fresh data folder from the fixture, puts files into it, runs the game and then
// reads what is left in the folder, on stderr or in the services. Runs through the binary show
// what a user sees; runs through MainInProcess leave RemoteConfig and Quillon open to inspection
// afterwards. Those services outlive a run, so ResetProcess has to come before and after each
// test, and between several runs inside one.
const std::string kEncName = "PlayerData\xE4\x95\xA1.xg";

class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir();
        ASSERT_FALSE(dir_.empty());
        ResetProcess();
    }
    void TearDown() override {
        // The process lets go of the data folder before the folder is removed.
        ResetProcess();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static void ResetProcess() {
        Engine::Application::ResetForTests();
        Engine::World::Get().Reset();
        Engine::SetRealClock(nullptr);
        Engine::ResetDataFolder();
        Engine::LogSink::Get().SetQuiet(false);
        RemoteConfig::GetInstance().Reset();
        Quillon::Reset();
    }
    /// Runs Main in this process with these arguments after "evade".
    int MainInProcess(std::vector<std::string> args) {
        args.insert(args.begin(), "evade");
        std::vector<const char*> argv;
        // The pointers refer to the strings inside args, so they are taken only after "evade" has
        // been inserted, which may move the strings, and args must not change until Main returns.
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        const int status = Evade::Main(static_cast<int>(argv.size()), argv.data(), out, err);
        // This holds for the malformed configuration too: its warning goes to the process's
        // stderr, not to the stream handed to Main.
        EXPECT_EQ(err.str(), "");
        return status;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string dir_;
};

TEST_F(GameStartTest, ADamagedSaveIsKeptAsideAndTheGameStillStarts) {
    const std::string damaged = SaveFixtures::Bytes(SaveFixtures::kMadeProfileCipher, 100);  // cut short
    WriteFile(dir_ + "/" + kEncName, damaged);

    Result r = RunEvade("--headless --frames 10 --data-dir '" + dir_ + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("could not be read; it was kept as"), std::string::npos) << r.err;
    std::vector<std::string> kept;
    for (const auto& name : Entries())
        if (name.rfind(kEncName + ".unreadable-", 0) == 0) kept.push_back(name);
    // Exactly one copy: the damaged save is neither lost nor set aside twice in a run.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Slurp(dir_ + "/" + kept[0]), damaged) << "the damaged bytes are kept as they were";

    // The game went on with a fresh profile and saved it on the way out.
    Result shown = RunEvade("profile show --data-dir '" + dir_ + "'");
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"enableEncryption\": true"), std::string::npos) << shown.out;
}

TEST_F(GameStartTest, AMalformedRemoteConfigGivesOneWarningAndTheRunGoesOn) {
    WriteFile(dir_ + "/bad.json", "{\"ammo_count\": 25,");
    Result r = RunEvade("--headless --frames 10 --quiet --data-dir '" + dir_ + "' --remote-config '" + dir_ +
                        "/bad.json'");
    EXPECT_EQ(r.status, 0);
    // --quiet silences information lines but not warnings, so the one line expected here is the
    // whole of stderr.
    const auto lines = SplitLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("[warning] RemoteConfig: " + dir_ + "/bad.json is not valid JSON (", 0), 0u) << r.err;
}

TEST_F(GameStartTest, TheRemoteConfigFileIsReadAndAnnouncedFromTheFrames) {
    WriteFile(dir_ + "/remote-config.json", "{\"ammo_count\": 30}");
    WriteFile(dir_ + "/given.json", "{\"ammo_count\": 25}");
    WriteFile(dir_ + "/bad.json", "{\"ammo_count\": 25,");
    struct Case {
        const char* name;
        const char* remoteConfig;  // --remote-config FILE in the test's folder; nullptr: none
        const char* frames;
        int ammo;                  // ammo_count read with a default of 20
        int notified;              // how often a listener registered before the run heard the notification
    };
    // Three different numbers tell the sources apart: 30 is the data folder's file, 25 the given
    // file, 20 the caller's default. The malformed row expects 20, so a bad --remote-config does
    // not fall back to the folder's 30, yet listeners are still told once. With 0 frames the value
    // is already 30 but nobody has been notified: reading happens at start, the announcement in a
    // frame.
    const Case cases[] = {
        {"the data folder's file", nullptr, "3", 30, 1},
        {"--remote-config instead of it", "given.json", "3", 25, 1},
        {"a malformed file: defaults", "bad.json", "3", 20, 1},
        {"no frame, no notification", nullptr, "0", 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp resets only once per test, so without this a row could pass on the values read by
        // the row before it.
        ResetProcess();
        int notified = 0;
        // The listener refers to a variable of this pass of the loop, so no run may take place
        // with it still registered after the pass ends.
        RemoteConfig::GetInstance().AddLoadedListener([&] { ++notified; });
        std::vector<std::string> args = {"--headless", "--quiet", "--data-dir", dir_, "--frames", c.frames};
        if (c.remoteConfig) args.insert(args.end(), {"--remote-config", dir_ + "/" + c.remoteConfig});
        EXPECT_EQ(MainInProcess(args), 0);
        EXPECT_EQ(RemoteConfig::GetInstance().GetInt("ammo_count", 20), c.ammo);
        EXPECT_EQ(notified, c.notified);
    }
}

TEST_F(GameStartTest, AnalyticsSentBeforeTheRunLandInTheDataFolder) {
    // No data folder has been given at this point, so the event has to be held until the run
    // starts the service and then be written to that run's file.
    Quillon::Event("BeforeStart", 1);
    EXPECT_EQ(MainInProcess({"--headless", "--frames", "1", "--quiet", "--data-dir", dir_}), 0);
    const std::string lines = Slurp(dir_ + "/" + Quillon::FileName);
    EXPECT_NE(lines.find("\"name\":\"BeforeStart\""), std::string::npos) << lines;
    EXPECT_FALSE(Quillon::IsStarted()) << "the run stops the service on its way out";
}

} // namespace
