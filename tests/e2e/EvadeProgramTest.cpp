// The evade program end to end: the built binary as a player or a script runs
// it, and the same code called in this process where the test needs to look inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "EvadeRunner.h"
#include "app/Program.h"
#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/platform/Clock.h"

using namespace EvadeRunner;

// Two tests call Evade::Main directly, so that quit hooks and engine time can be read once it
// returns; the others launch the binary through RunEvade and judge it by exit status, printed text
// and the files it leaves. The statuses keep one meaning throughout: 0 for a finished run, 1 for a
// run that fails while loading or playing, 2 for arguments or a data folder the program refuses.
// The in-process tests share global engine state, so they reset it before adding their quit hook
// and again at the end.
TEST(EvadeProgram, ExitStatusOfTheCommandLine) {
    struct Case {
        const char* args;
        int status;
        const char* errHas;   // on stderr ("" : nothing in particular)
    };
    const Case cases[] = {
        {"--bogus", 2, "--bogus"},
        {"--frames abc --headless", 2, "--frames: expected a whole number"},
        {"--frames -3 --headless", 2, "--frames: expected a whole number"},
        {"--frames", 2, "--frames"},
        {"--seed 12x --headless --frames 1", 2, "--seed: expected a whole number"},
        {"--data-dir '' --headless --frames 1", 2, "--data-dir"},
        {"--headless stray", 2, "stray"},
        {"--headless --frames 1 --ads sometimes", 2, "--ads: expected watch, skip, fail or none, got 'sometimes'"},
        {"--headless --frames 1 --ads", 2, "--ads"},
        {"--headless --frames 60 --ads none", 0, ""},
        {"--headless --frames 120", 0, ""},
        {"--headless --frames 0 --seed 7 --quiet", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The arguments pass through a shell, so the quoted '' in the --data-dir row arrives as an
        // empty argument instead of vanishing and leaving --headless as the folder's name.
        Result r = RunEvade(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Searching for "" gives position 0, never npos, so the rows that expect nothing in
        // particular pass whatever stderr holds.
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        // The usage text belongs to these command-line mistakes, not to status 2 as such: a data
        // folder that is a file also exits with 2 but prints its single line alone.
        if (c.status == 2) {
            EXPECT_NE(r.err.find("Usage: evade [OPTIONS]"), std::string::npos) << r.err;
        }
    }
}

TEST(EvadeProgram, HelpAndVersion) {
    Result help = RunEvade("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--data-dir", "--seed", "--headless", "--frames", "--quiet", "--version", "--ads"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("540x960 window"), std::string::npos);
    EXPECT_NE(help.out.find("--verbose"), std::string::npos);

    Result version = RunEvade("--version");
    EXPECT_EQ(version.status, 0);
    // "evade 1.2.3" and a newline.
    const std::string prefix = "evade ";
    // This must stop the test, not just record a failure: on shorter output back() could read an
    // empty string and the length computed for substr could wrap around.
    ASSERT_GT(version.out.size(), prefix.size() + 1);
    EXPECT_EQ(version.out.substr(0, prefix.size()), prefix);
    EXPECT_EQ(version.out.back(), '\n');
    // For "evade 1.2.3" and its newline the size is 12, so 12 - 6 - 1 = 5 characters remain:
    // "1.2.3".
    const std::string number = version.out.substr(prefix.size(), version.out.size() - prefix.size() - 1);
    EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
    EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
}

TEST(EvadeProgram, QuietLeavesStderrEmptyAndTheDataFolderIsUsed) {
    const std::string dir = TempDir();
    // TempDir makes only the outer folder, so neither "nested" nor "data" exists yet and the run
    // has to create both levels.
    const std::string data = dir + "/nested/data";
    Result r = RunEvade("--headless --frames 5 --quiet --data-dir '" + data + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::is_directory(data));   // created on first use
    std::filesystem::remove_all(dir);
}

TEST(EvadeProgram, AGameSceneThatFailsToLoadIsOneLineAndStatusOne) {
    struct Case {
        const char* name;
        const char* sceneJson;   // nullptr: no scene file at all
        const char* errHas;
    };
    // The rows fail at successive stages: no file, text that ends in the middle of an object, and
    // valid JSON naming an unknown component. The last expects the position inside the document,
    // first component of the first object, not just the file name.
    const Case cases[] = {
        {"missing", nullptr, "Game.json"},
        {"not JSON", "{\"name\": \"Game\", ", "Game.json"},
        {"unknown component", R"({"name":"Game","objects":[{"name":"a","components":[{"type":"NoSuchType"}]}]})",
         "/objects/0/components/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = TempDir();
        if (c.sceneJson) {
            std::filesystem::create_directories(content + "/scenes");
            std::ofstream(content + "/scenes/Game.json") << c.sceneJson;
        }
        Result r = RunEvade("--headless --frames 10", "EVADE_CONTENT_DIR='" + content + "'");
        EXPECT_EQ(r.status, 1);
        // Exactly one line end means nothing else, such as a second report of the same failure,
        // follows the message.
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        // rfind with a start of 0 can match only at the beginning, so this is a prefix test: text
        // before "evade:" would fail it.
        EXPECT_EQ(r.err.rfind("evade: cannot load scene \"Game\": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        std::filesystem::remove_all(content);
    }
}

TEST(EvadeProgram, FramesThenQuitAsAPlayerWouldInProcess) {
    int hookRuns = 0;
    uint64_t framesAtQuit = 0;
    Engine::Application::ResetForTests();
    // The hook is registered before Main and has to survive its start-up. It holds references to
    // this test's locals, so it must not run after the test has returned.
    Engine::Application::AddQuitHook([&] {
        ++hookRuns;
        framesAtQuit = Engine::Time::frameCount();
    });
    const char* argv[] = {"evade", "--headless", "--frames", "120", "--seed", "42", "--quiet"};
    std::ostringstream out, err;
    EXPECT_EQ(Evade::Main(7, argv, out, err), 0) << err.str();
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(framesAtQuit, 120u);
    // 1/60 has no exact binary form, so the summed time is compared with a tolerance.
    EXPECT_NEAR(Engine::Time::unscaledTime(), 2.0, 1e-9);   // 120 frames of 1/60 s
    Engine::Application::ResetForTests();
    Engine::World::Get().Reset();
    Engine::SetRealClock(nullptr);
    // --quiet changed the log sink of the whole test process; without this, later tests here would
    // start with it still quiet.
    Engine::LogSink::Get().SetQuiet(false);
}

// The terminal shows warnings and errors; the developer's information lines go
// to evade.log in the data folder, and to the terminal too with --verbose.
TEST(EvadeProgram, InformationLinesGoToTheLogFileAndToTheTerminalOnlyWithVerbose) {
    struct Case {
        const char* option;
        bool infoOnTerminal;
    };
    for (const Case& c : {Case{"", false}, Case{"--quiet", false}, Case{"--verbose", true}}) {
        SCOPED_TRACE(c.option);
        const std::string dir = TempDir();
        Result r = RunEvade(std::string("--headless --frames 5 --seed 3 ") + c.option + " --data-dir '" + dir + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        // Both sides are booleans, so the check works in both directions: an information line
        // under --quiet fails, and so does a missing one under --verbose.
        EXPECT_EQ(r.err.find("[info]") != std::string::npos, c.infoOnTerminal) << r.err;
        const std::string log = Slurp(dir + "/evade.log");
        EXPECT_NE(log.find("[info] evade: seed 3, data folder " + dir), std::string::npos) << log;
        EXPECT_NE(log.find("[info] evade: quit after 5 frames"), std::string::npos) << log;
        // The next run starts a log of its own and keeps this one as the previous.
        EXPECT_EQ(RunEvade("--headless --frames 2 --quiet --data-dir '" + dir + "'").status, 0);
        EXPECT_NE(Slurp(dir + "/evade.log").find("quit after 2 frames"), std::string::npos);
        // Finding the old line here would mean the second run had appended to the first run's log
        // instead of starting a new one.
        EXPECT_EQ(Slurp(dir + "/evade.log").find("quit after 5 frames"), std::string::npos);
        EXPECT_NE(Slurp(dir + "/evade.previous.log").find("quit after 5 frames"), std::string::npos);
        std::filesystem::remove_all(dir);
    }
    // The two options contradict each other, and the program refuses the pair instead of letting
    // one win.
    EXPECT_EQ(RunEvade("--headless --frames 1 --quiet --verbose").status, 2);
}

TEST(EvadeProgram, ADataFolderThatIsAFileIsSaidToBeOne) {
    const std::string dir = TempDir();
    const std::string file = dir + "/not-a-folder";
    WriteFile(file, "x");
    const std::string expected = "evade: cannot use '" + file + "' as the data folder: it is a file, not a folder\n";
    Result given = RunEvade("--headless --frames 1 --data-dir '" + file + "'");
    EXPECT_EQ(given.status, 2);
    EXPECT_EQ(given.err, expected);
    // The environment variable must give the same status and the same text as the option, so the
    // message does not depend on where the path came from.
    Result fromEnvironment = RunEvade("--headless --frames 1", "EVADE_DATA_DIR='" + file + "'");
    EXPECT_EQ(fromEnvironment.status, 2);
    EXPECT_EQ(fromEnvironment.err, expected);
    // The refused runs must leave the user's file as it was, neither emptied nor replaced by a
    // folder.
    EXPECT_EQ(Slurp(file), "x");
    std::filesystem::remove_all(dir);
}

namespace {

// A window that runs some frames of the game and then fails the way a lost
// graphics device would, with an exception nobody on the way catches.
class FailingWindow final : public Evade::IWindowFrontEnd {
public:
    // 0 lets Main carry on to Run, where the failure is staged.
    int Check(const Evade::ProgramOptions&, std::ostream&) override { return 0; }
    int Run(const Evade::ProgramOptions&, const std::function<bool()>&, std::ostream&, uint64_t& framesRun) override {
        // Real frames run before the throw, so the quit hook has a frame count of 30 to see, which
        // tells a quit after the failure from one before any play.
        framesRun = Engine::Loop::RunFrames(30);
        throw std::runtime_error("the window lost its device");
    }
};

} // namespace

// The program's last guard: an exception that escapes the run is one error line
// and an exit of 1, and the player's quit (the save) still runs.
TEST(EvadeProgram, AnEscapedExceptionIsOneLineAndTheSaveOnQuitStillRuns) {
    const std::string dir = TempDir();
    FailingWindow window;
    // Main reaches this local object through the registered pointer, so the pointer is cleared
    // right after Main returns, before any check and before the window goes out of scope.
    Evade::SetWindowFrontEnd(&window);
    int hookRuns = 0;
    uint64_t framesAtQuit = 0;
    Engine::Application::ResetForTests();
    Engine::Application::AddQuitHook([&] {
        ++hookRuns;
        framesAtQuit = Engine::Time::frameCount();
    });
    const std::string shot = dir + "/shot.png";
    // --screenshot is what takes this headless run through the window front end; the plain
    // headless run above needs none.
    const char* argv[] = {"evade", "--headless", "--screenshot", shot.c_str(), "--seed", "4", "--data-dir", dir.c_str()};
    std::ostringstream out, err;
    const int status = Evade::Main(8, argv, out, err);
    Evade::SetWindowFrontEnd(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(), "evade: stopped by an internal error: the window lost its device\n");
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(framesAtQuit, 30u);
    // The name is spelled in bytes, so it does not depend on the encoding of this source file. The
    // dot ends the last escape, as it is not a hexadecimal digit.
    EXPECT_TRUE(std::filesystem::exists(dir + "/PlayerData\xE4\x95\xA1.xg")) << "the save on quit";
    EXPECT_NE(Slurp(dir + "/evade.log").find("[info] evade: seed 4"), std::string::npos);
    Engine::Application::ResetForTests();
    Engine::World::Get().Reset();
    Engine::SetRealClock(nullptr);
    // --data-dir pointed the process at this folder, so that setting is dropped before the folder
    // is deleted.
    Engine::ResetDataFolder();
    std::filesystem::remove_all(dir);
}
