// A damaged remote-configuration file given on the command line, as a player
// would be stuck with it launch after launch: one short warning, a normal run on
// the defaults, exit 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EvadeRunner.h"

namespace {

using EvadeRunner::Result;
using EvadeRunner::RunEvade;

std::vector<std::string> LinesWith(const std::string& text, const std::string& fragment) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find(fragment) != std::string::npos) found.push_back(line);
        start = end + 1;
    }
    return found;
}

TEST(RemoteConfigFile, ABadFileGivesOneShortWarningAndANormalRun) {
    const std::string dir = EvadeRunner::TempDir();
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* name;
        std::string text;
        const char* args;   // the run must reach a read of the bad value
    };
    const Case cases[] = {
        {"overflow", R"({"unused_key": -1e400})", "--frames 60"},
        {"digits", R"({"unused_key": )" + std::string(400, '9') + "}", "--frames 60"},
        {"deep", R"({"boss_fight_onoff": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "--frames 60"},
        // The boss setting is read when the first enemy falls.
        {"long text", R"({"boss_fight_onoff": ")" + std::string(1 << 20, 'x') + "\"}",
         "--autoplay --levels 1 --level 1 --seed 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/remote.json";
        EvadeRunner::WriteFile(file, c.text);
        const Result r = RunEvade(std::string("--headless ") + c.args + " --remote-config '" + file + "'");
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
        const std::vector<std::string> warnings = LinesWith(r.err, "[warning]");
        ASSERT_EQ(warnings.size(), 1u) << r.err.substr(0, 2000);
        EXPECT_NE(warnings[0].find("RemoteConfig: " + file), std::string::npos) << warnings[0];
        EXPECT_LT(warnings[0].size(), file.size() + 400) << warnings[0].substr(0, 1000);
        EXPECT_TRUE(LinesWith(r.err, "[error]").empty()) << r.err.substr(0, 2000);
        EXPECT_LT(r.err.size(), 20000u) << "no line carries the value whole";
    }
    std::filesystem::remove_all(dir);
}

} // namespace
