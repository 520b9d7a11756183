// evade --scene NAME: test and tool scenes load in place of the game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EvadeRunner.h"

using namespace EvadeRunner;

// Runs the program with scene names that exist, that are well formed but unknown, and that are
// malformed, and tells the last two apart by exit status: 1 when loading fails, 2 when the name is
// refused.
TEST(SceneOption, ATestSceneRunsAndANameThatIsNotPlainIsAUsageError) {
    const std::string dir = TempDir();
    Result r = RunEvade("--headless --frames 30 --scene DodgePose --data-dir '" + dir + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;

    Result missing = RunEvade("--headless --frames 1 --scene NoSuchScene --data-dir '" + dir + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot load scene \"NoSuchScene\""), std::string::npos) << missing.err;

    // A path upwards, a path separator, an empty name and a space; the quotes below keep the last
    // two as single arguments.
    for (const char* name : {"../Game", "scenes/Game", "", "a b"}) {
        SCOPED_TRACE(name);
        Result bad = RunEvade(std::string("--headless --frames 1 --scene '") + name + "' --data-dir '" + dir + "'");
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find("--scene: expected a scene name of letters, digits"), std::string::npos) << bad.err;
    }
    std::filesystem::remove_all(dir);
}
