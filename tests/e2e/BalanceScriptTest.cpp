// scripts/balance on a few short levels: the report with its plots and its
// table of the hardest levels, and the one summary line.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "EvadeRunner.h"

using namespace EvadeRunner;

namespace {

struct ScriptRun {
    int status = -1;
    std::string out, err;
};

ScriptRun Balance(const std::string& args) {
    const char* content = std::getenv("EVADE_CONTENT_DIR");
    // The script sits beside the content folder the game reads: the checkout's scripts/.
    const std::string script = std::filesystem::path(content ? content : EVADE_DEFAULT_CONTENT_DIR).parent_path() /
                               "scripts" / "balance";
    const std::string dir = TempDir();
    const std::string cmd = "'" + script + "' --binary '" EVADE_BINARY "' " + args + " >'" + dir + "/out' 2>'" + dir +
                            "/err' </dev/null";
    const int raw = std::system(cmd.c_str());
    ScriptRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir + "/out"), Slurp(dir + "/err")};
    std::filesystem::remove_all(dir);
    return r;
}

TEST(BalanceScript, PlaysEveryLevelWithEverySeedAndWritesTheReportWithItsPlots) {
    const std::string dir = TempDir();
    const std::string html = dir + "/reports/balance.html";
    // The three shortest levels, two seeds each, side by side.
    const ScriptRun r = Balance("--seeds 2 --levels 1,8,9 --jobs 3 --out '" + html + "'");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Lines(r.out), 1) << "one summary line: " << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("^balance: 3 levels x 2 seeds: [0-6] of 6 won .*; hardest Level(1|8|9) ")))
        << r.out;
    const std::string report = Slurp(html);
    for (const char* plot : {"Win rate", "Time", "Dodges", "Closest miss", "Money"})
        EXPECT_NE(report.find("<h2>" + std::string(plot)), std::string::npos) << plot;
    size_t images = 0;
    for (size_t at = report.find("data:image/png;base64,"); at != std::string::npos;
         at = report.find("data:image/png;base64,", at + 1))
        ++images;
    EXPECT_EQ(images, 5u);
    for (const char* level : {"<td>Level1</td>", "<td>Level8</td>", "<td>Level9</td>"})
        EXPECT_NE(report.find(level), std::string::npos) << level << " in the table of the hardest";

    // A bad argument is said, and nothing is played or written.
    const ScriptRun bad = Balance("--levels 3-1 --out '" + dir + "/bad.html'");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--levels"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/bad.html"));
    std::filesystem::remove_all(dir);
}

} // namespace
