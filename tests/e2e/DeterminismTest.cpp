// A headless run is a function of its level, seed and input: the same run
// prints the same level line and logs the same lines, byte for byte, as the
// stored run (made before the frame was optimised). Speed work that changes
// what a run does shows here first. After a deliberate change of the game's
// rules, make the files again from a build with the change:
//   evade --headless --verbose --autoplay --levels 1 --level 1 --seed 11 --now 2027-01-04T12:00
// (stdout to the .out file; the log to the .log file, the data folder written
// as <data>, the fire times of the notifications as <time>). The calendar is
// fixed, so the start-up's weekday and event window are the same at every run;
// a notification set some seconds from now still fires at a time that depends on
// how long the start took, hence <time>.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EvadeRunner.h"

using namespace EvadeRunner;

namespace {

std::string Fixture(const std::string& name) {
    return Slurp((std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string());
}

/// The log with the run's own data folder written as <data>.
std::string WithoutDataFolder(std::string log) {
    const std::string marker = "data folder ";
    const size_t at = log.find(marker);
    if (at == std::string::npos) return log;
    const size_t from = at + marker.size();
    const std::string folder = log.substr(from, log.find('\n', from) - from);
    for (size_t p = log.find(folder); !folder.empty() && p != std::string::npos; p = log.find(folder, p))
        log.replace(p, folder.size(), "<data>");
    return log;
}

/// The log with the fire times of the scheduled notifications written as <time>.
std::string WithoutFireTimes(std::string log) {
    const std::string marker = "Notification successfully setup! (id ";
    for (size_t p = log.find(marker); p != std::string::npos; p = log.find(marker, p + 1)) {
        const size_t at = log.find(" at ", p + marker.size());
        const size_t end = log.find(")\n", p);
        if (at == std::string::npos || end == std::string::npos || at > end) continue;
        log.replace(at + 4, end - at - 4, "<time>");
    }
    return log;
}

/// The log without the revenue analytics' dependency check: it runs on a thread of its
/// own (as on a phone), so its line lands wherever that thread happens to finish.
std::string WithoutThreadedLines(std::string log) {
    const std::string marker = "[info] ControllerFirebase: ";
    for (size_t p = log.find(marker); p != std::string::npos; p = log.find(marker, p)) {
        if (p != 0 && log[p - 1] != '\n') {
            p += marker.size();
            continue;
        }
        const size_t end = log.find('\n', p);
        log.erase(p, end == std::string::npos ? std::string::npos : end - p + 1);
    }
    return log;
}

} // namespace

TEST(Determinism, LevelOneWithSeedElevenPlaysAsTheStoredRun) {
    Result r = RunEvade("--headless --verbose --autoplay --levels 1 --level 1 --seed 11 --now 2027-01-04T12:00");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = Fixture("autoplay-level-1-seed-11.out");
    const std::string log = Fixture("autoplay-level-1-seed-11.log");
    ASSERT_FALSE(out.empty());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(WithoutThreadedLines(WithoutFireTimes(WithoutDataFolder(r.err))), WithoutThreadedLines(log));
}
