// Start-up as a player meets it: remote values reach the profile, the calendar
// follows --now, and the notifications the game schedules can be listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "EvadeRunner.h"

namespace {

using EvadeRunner::Result;
using EvadeRunner::RunEvade;

// One folder for a sequence of runs of the same player.
struct Player {
    std::string dir = EvadeRunner::TempDir();
    ~Player() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Result Run(const std::string& args) const { return RunEvade("--data-dir '" + dir + "/data' " + args); }
    Result Command(const std::string& command) const { return RunEvade(command + " --data-dir '" + dir + "/data'"); }
};

// The value of a key in `profile show`'s JSON (stores of parallel key and value lists).
nlohmann::json ProfileValue(const std::string& shown, const std::string& store, const std::string& key) {
    const nlohmann::json j = nlohmann::json::parse(shown);
    const auto& keys = j.at(store).at("keys");
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return j.at(store).at("values").at(i);
    return nullptr;
}

TEST(Startup, RemoteValuesOfAFileReachTheProfile) {
    Player p;
    const std::string file = p.dir + "/remote.json";
    EvadeRunner::WriteFile(file, R"({"interstitial_interval": 99, "new_store": 0, "dodge_initial": 12,
        "moveSensitivity": 25, "level_coin_katsayi": 1.2, "hostage_interval": 0})");
    const Result run = p.Run("--headless --frames 60 --remote-config '" + file + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // The zero divisor keeps its default, with one warning that names it.
    EXPECT_NE(run.err.find("\"hostage_interval\" (0) is outside 1 to"), std::string::npos) << run.err;
    const Result shown = p.Command("profile show");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(ProfileValue(shown.out, "ints", "interstitial_interval"), 99);
    EXPECT_EQ(ProfileValue(shown.out, "ints", "new_store"), 0);
    EXPECT_EQ(ProfileValue(shown.out, "ints", "dodge_initial"), 12);
    EXPECT_FLOAT_EQ(ProfileValue(shown.out, "floats", "MoveSensitivity").get<float>(), 2.5f);
    EXPECT_FLOAT_EQ(ProfileValue(shown.out, "floats", "level_coin_katsayi").get<float>(), 1.2f);
    EXPECT_EQ(ProfileValue(shown.out, "ints", "hostage_interval"), 3);
    // Settings the file does not name carry their start-up defaults.
    EXPECT_EQ(ProfileValue(shown.out, "ints", "reload_after_ammo"), 100);
}

TEST(Startup, NowSetsTheCalendarAndTheNotificationsCanBeListed) {
    Player p;
    // A Monday: the weekend event's notification is for the coming Saturday, 00:00 UTC.
    const Result run = p.Run("--headless --frames 60 --now 2026-12-28T12:00 --notifications grant");
    ASSERT_EQ(run.status, 0) << run.err;
    const Result listed = p.Command("notifications");
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto lines = EvadeRunner::SplitLines(listed.out);
    ASSERT_EQ(lines.size(), 2u) << listed.out;
    // Fire order: the day-one reminder (25 hours on), then the event.
    EXPECT_NE(lines[0].find("id 1  Dodging Time!"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("id 2  Dodge Event!: Event is on!"), std::string::npos) << lines[1];
    const auto file = nlohmann::json::parse(EvadeRunner::Slurp(p.dir + "/data/notifications.json"));
    EXPECT_EQ(file["notifications"][1]["fire"], "2027-01-02T00:00:00Z");

    // Permission refused for a run: nothing is scheduled, the file is kept as it was.
    const std::string before = EvadeRunner::Slurp(p.dir + "/data/notifications.json");
    ASSERT_EQ(p.Run("--headless --frames 5 --now 2026-12-28T12:00:10 --notifications deny").status, 0);
    EXPECT_EQ(EvadeRunner::Slurp(p.dir + "/data/notifications.json"), before);
}

TEST(Startup, ATapOnANotificationIsReported) {
    Player p;
    ASSERT_EQ(p.Run("--headless --frames 5 --now 2026-12-28T12:00").status, 0);
    ASSERT_EQ(p.Run("--headless --frames 5 --now 2026-12-28T13:00 --opened-from-notification 2").status, 0);
    const std::string analytics = EvadeRunner::Slurp(p.dir + "/data/analytics.jsonl");
    const size_t tap = analytics.find("\"push_notification_tapped\"");
    ASSERT_NE(tap, std::string::npos) << analytics;
    EXPECT_NE(analytics.find("\"header\":\"Dodge Event!\"", tap), std::string::npos);
}

TEST(Startup, BadCalendarAndNotificationArgumentsAreUsageErrors) {
    for (const char* args : {"--now 2027-01-02", "--now 2027-02-30T12:00", "--now 2027-01-02T24:00",
                             "--now 2027-01-02T12:00:00Z", "--now tomorrow", "--notifications maybe",
                             "--opened-from-notification -3"}) {
        SCOPED_TRACE(args);
        const Result r = RunEvade(std::string("--headless --frames 1 ") + args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("evade: --"), std::string::npos) << r.err;
    }
}

} // namespace
