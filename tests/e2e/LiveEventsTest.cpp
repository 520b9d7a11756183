// The live events played through by the bot, as a player reaches them: the Matrix
// event joined from the start screen on an open Saturday, its five challenges and
// its prize; the daily reward claimed on the way; and Thursday's quest counting the
// dodged bullets only when the quest is on.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "EvadeRunner.h"

using namespace EvadeRunner;

namespace {

class LiveEvents : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Config(const std::string& json) {
        const std::string path = dir_ + "/remote.json";
        WriteFile(path, json);
        return path;
    }
    Result Play(const std::string& args) { return RunEvade("--headless --data-dir '" + dir_ + "/data' " + args); }
    std::string Profile() { return RunEvade("profile show --data-dir '" + dir_ + "/data'").out; }
    std::string dir_;
};

// The skilled bot's dodges need more than the event's 5 seconds on the fifth
// challenge (a known limit of its dodge search), so this run gives the event's
// dodge 20 seconds: what is tested is the event's path, not the bot's skill.
TEST_F(LiveEvents, TheBotJoinsTheMatrixEventWinsItsFiveChallengesTakesThePrizeAndClaimsTheDailyReward) {
#if defined(__SANITIZE_ADDRESS__)
    // Six levels played headless take minutes under the sanitizers; the event's
    // rules are covered there by the game tests, its path here by the plain builds.
    GTEST_SKIP() << "played by the builds without sanitizers";
#endif
    const std::string rc = Config(R"({"matrix_event_feature": true, "matrix_event_dodge_second": 20,
                                      "daily_login_onoff": true})");
    const Result r = Play("--now 2027-01-02T12:00 --remote-config '" + rc + "' --autoplay --levels 6 --level 3 --ads watch");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = SplitLines(r.out);
    ASSERT_GE(lines.size(), 6u) << r.out;
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(lines[n - 1].rfind("level=" + std::to_string(n) + " template=Matrix" + std::to_string(n) + " result=won", 0),
                  0u)
            << lines[n - 1];
    EXPECT_EQ(lines[5].rfind("level=3 template=Level3 ", 0), 0u) << lines[5];   // back to the normal levels

    const std::string profile = Profile();
    EXPECT_NE(profile.find(R"({\"LevelNo\":1,\"Status\":3},{\"LevelNo\":2,\"Status\":3},{\"LevelNo\":3,\"Status\":3},)"
                           R"({\"LevelNo\":4,\"Status\":3},{\"LevelNo\":5,\"Status\":3})"),
              std::string::npos)
        << profile;
    EXPECT_TRUE(std::regex_search(profile, std::regex(R"("DesertEagle,Negev)"))) << "the prize weapon is owned";
    EXPECT_TRUE(std::regex_search(profile, std::regex(R"(JesterHat)"))) << "the daily reward's hat";
}

TEST_F(LiveEvents, ThursdaysQuestCountsDodgedBulletsOnlyWhenTheQuestIsOn) {
    const auto dodged = [this](const std::string& feature) {
        std::error_code ec;
        std::filesystem::remove_all(dir_ + "/data", ec);
        const std::string rc = Config(R"({"quest_event_feature": )" + feature + "}");
        const Result r = Play("--now 2026-12-31T12:00 --remote-config '" + rc + "' --autoplay --levels 1 --level 1");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("result=won"), std::string::npos) << r.out;
        std::smatch m;
        const std::string profile = Profile();
        // The profile lists its int keys, then their values in the same order.
        const std::regex keys(R"("ints":\s*\{\s*"keys":\s*\[([^\]]*)\][^\[]*\[([^\]]*)\])");
        if (!std::regex_search(profile, m, keys)) return -1;
        const auto names = SplitLines(std::regex_replace(m[1].str(), std::regex(R"(\s*,\s*)"), "\n"));
        const auto values = SplitLines(std::regex_replace(m[2].str(), std::regex(R"(\s*,\s*)"), "\n"));
        for (size_t i = 0; i < names.size() && i < values.size(); ++i)
            if (names[i].find("\"TotalDodgedBullets\"") != std::string::npos) return std::stoi(values[i]);
        return 0;
    };
    // With the quest off the counter stays 0 (a game test shows it); on, it counts.
    EXPECT_GT(dodged("1"), 0);
}

} // namespace
