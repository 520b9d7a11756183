// evade --level N: any level can be started from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EvadeRunner.h"

using namespace EvadeRunner;

// A level given to one run must be found in the profile by a later process that is not given it,
// and bad values must be refused with status 2.
TEST(LevelOption, TheLevelIsStoredBeforeTheSceneLoadsAndStaysForTheNextRun) {
    const std::string dir = TempDir();
    Result r = RunEvade("--headless --frames 120 --level 3 --data-dir '" + dir + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;

    Result shown = RunEvade("profile show --data-dir '" + dir + "'");
    EXPECT_EQ(shown.status, 0) << shown.err;
    // The backslashes are part of the expected output: the level is JSON stored inside a JSON
    // string, so its quotes are printed escaped.
    EXPECT_NE(shown.out.find(R"({\"LevelNo\":3,\"IsBonusLevel\":false})"), std::string::npos) << shown.out;
    std::filesystem::remove_all(dir);
}

TEST(LevelOption, ALevelThatIsNotANumberOfOneOrMoreIsAUsageError) {
    // 3.5 must not be cut to 3, and 99999999999 does not fit in 32 bits.
    for (const char* value : {"0", "-2", "x", "3.5", "99999999999"}) {
        SCOPED_TRACE(value);
        Result r = RunEvade(std::string("--headless --frames 1 --level ") + value);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--level: expected a level number of 1 or more"), std::string::npos) << r.err;
    }
    Result profile = RunEvade("profile show --level 3");
    EXPECT_EQ(profile.status, 2);
}
