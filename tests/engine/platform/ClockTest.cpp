/*
 * Checks calendar conversion against known instants, then the manual and system clocks that feed
 * it. The table-driven test turns Unix seconds plus an offset into a DateTime and back, so one row
 * covers both directions. The later tests change process-wide state, the TZ variable and the
 * global clocks, and each puts it back before it ends so that following tests start from the
 * defaults.
 */
#include "engine/platform/Clock.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

namespace Engine {
namespace {

// One row of the table. The offset is added to UTC to get local time, so zones west of Greenwich
// are negative, and weekday counts from Sunday as 0: the epoch, a Thursday, expects 4.
struct DateCase {
    const char* name;
    double unixSeconds;
    int offsetSeconds;
    DateTime expected;  // year, month, day, hour, minute, second, millisecond, weekday
};
// googletest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }


class ToDateTimeTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ToDateTimeTest, MatchesCalendar) {
    const DateCase& c = GetParam();
    const DateTime dt = ToDateTime(c.unixSeconds, c.offsetSeconds);
    const DateTime& e = c.expected;
    EXPECT_EQ(dt.year, e.year);
    EXPECT_EQ(dt.month, e.month);
    EXPECT_EQ(dt.day, e.day);
    EXPECT_EQ(dt.hour, e.hour);
    EXPECT_EQ(dt.minute, e.minute);
    EXPECT_EQ(dt.second, e.second);
    EXPECT_EQ(dt.millisecond, e.millisecond);
    EXPECT_EQ(dt.weekday, e.weekday);

    // Back to Unix seconds: the local calendar time minus the offset is the instant again.
    EXPECT_NEAR(FromDateTime(dt) - c.offsetSeconds, std::floor(c.unixSeconds * 1000) / 1000, 1e-6);
}

// The lambda turns each row's name into the test's suffix, so names must be unique and made of
// letters and digits. NegativeFraction shows the rounding rule: -0.25 s floors to second 59 of the
// previous minute with 750 ms, never to a negative millisecond.
INSTANTIATE_TEST_SUITE_P(
    KnownDates, ToDateTimeTest,
    ::testing::Values(
        DateCase{"Epoch", 0, 0, {1970, 1, 1, 0, 0, 0, 0, 4}},
        DateCase{"LeapDay2000", 951782400, 0, {2000, 2, 29, 0, 0, 0, 0, 2}},
        DateCase{"LeapDay2024", 1709164800 + 13 * 3600 + 5 * 60 + 7.25, 0, {2024, 2, 29, 13, 5, 7, 250, 4}},
        // 2100 is not a leap year: the day after 28 February is 1 March.
        DateCase{"NoLeapDay2100", 4107542400 - 1, 0, {2100, 2, 28, 23, 59, 59, 0, 0}},
        DateCase{"March2100", 4107542400, 0, {2100, 3, 1, 0, 0, 0, 0, 1}},
        DateCase{"Before1970", -2203891200, 0, {1900, 3, 1, 0, 0, 0, 0, 4}},
        DateCase{"LastSecondOf1969", -1, 0, {1969, 12, 31, 23, 59, 59, 0, 3}},
        DateCase{"NegativeFraction", -0.25, 0, {1969, 12, 31, 23, 59, 59, 750, 3}},
        // Negative offset crossing midnight backwards into the previous year.
        DateCase{"WestOfUtcIntoLastYear", 1704067200 + 2 * 3600, -5 * 3600, {2023, 12, 31, 21, 0, 0, 0, 0}},
        // Positive offset crossing midnight forwards.
        DateCase{"EastOfUtcIntoNextDay", 1704153599.5, 3600, {2024, 1, 2, 0, 59, 59, 500, 2}},
        DateCase{"HalfHourZone", 1704067200, -(9 * 3600 + 30 * 60), {2023, 12, 31, 14, 30, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FromDateTimeTest, CarriesOutOfRangeFields) {
    // Month 13 of 2023 is January 2024; day 0 of March is the last day of February.
    EXPECT_EQ(FromDateTime({2023, 13, 1, 0, 0, 0, 0, 0}), 1704067200.0);
    // 2024 is a leap year, so day 0 of March is 29 February, the same instant as the LeapDay2024
    // row before its time of day is added.
    EXPECT_EQ(FromDateTime({2024, 3, 0, 0, 0, 0, 0, 0}), 1709164800.0);
    EXPECT_EQ(FromDateTime({2024, 0, 1, 0, 0, 0, 0, 0}), FromDateTime({2023, 12, 1, 0, 0, 0, 0, 0}));
    // Hour 24 carries through day, month and year to midnight on 1 January 2024. That day is a
    // Monday, yet the weekday passed is 0, so the result must not depend on that field.
    EXPECT_EQ(FromDateTime({2023, 12, 31, 24, 0, 0, 0, 0}), 1704067200.0);
}

TEST(ToDateTimeTest, NonFiniteGivesEpochInsteadOfGarbage) {
    const DateTime dt = ToDateTime(std::nan(""), 0);
    EXPECT_EQ(dt.year, 1970);
    EXPECT_EQ(dt.month, 1);
    EXPECT_EQ(dt.day, 1);
}

TEST(WallClockTest, ManualClockDrivesUtcAndLocal) {
    ManualWallClock clock(1704067200 + 3 * 3600, -4 * 3600);  // 2024-01-01 03:00 UTC
    EXPECT_EQ(clock.UtcNow().day, 1);
    // 03:00 UTC minus four hours is 23:00 on 31 December, so the local day differs from the UTC
    // day.
    EXPECT_EQ(clock.LocalNow().day, 31);
    EXPECT_EQ(clock.LocalNow().hour, 23);
    clock.Advance(3600);
    clock.SetLocalOffset(0);
    EXPECT_EQ(clock.LocalNow().hour, 4);
}

TEST(WallClockTest, SystemClockIsUtcAndOffsetFollowsZone) {
    SystemWallClock clock;
    // std::time gives whole seconds and is read a moment later, hence the tolerance of two
    // seconds.
    EXPECT_NEAR(clock.UnixSeconds(), static_cast<double>(std::time(nullptr)), 2.0);

    const char* oldTz = std::getenv("TZ");
    // Copied because the setenv calls below may invalidate the pointer getenv returned.
    const std::string saved = oldTz ? oldTz : "";
    // POSIX zone strings need no zone database: "XST5" is five hours west, no DST.
    ::setenv("TZ", "XST5", 1);
    ::tzset();
    // POSIX counts hours west as positive, the reverse of LocalOffsetSeconds: "XST5" gives -18000
    // and "YST-5:30" gives 19800.
    EXPECT_EQ(clock.LocalOffsetSeconds(), -5 * 3600);
    ::setenv("TZ", "YST-5:30", 1);
    ::tzset();
    EXPECT_EQ(clock.LocalOffsetSeconds(), 5 * 3600 + 30 * 60);
    // The checks above are EXPECT, not ASSERT, so a mismatch still reaches this restore.
    if (oldTz) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(RealClockTest, SteadyClockNeverGoesBack) {
    SteadyClock clock;
    double last = clock.Now();
    for (int i = 0; i < 1000; ++i) {
        const double now = clock.Now();
        // Equal readings are allowed, since two calls can fall within one tick.
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(GlobalClocksTest, SettersSwapAndNullRestores) {
    auto manual = std::make_shared<ManualRealClock>();
    manual->Set(12.5);
    SetRealClock(manual);
    EXPECT_EQ(RealClock().Now(), 12.5);
    // The test keeps its own pointer, so advancing it must show through the global clock. 12.5 and
    // 0.5 are exact in binary, which makes the plain equality valid.
    manual->Advance(0.5);
    EXPECT_EQ(RealClock().Now(), 13.0);
    SetRealClock(nullptr);
    EXPECT_NE(dynamic_cast<SteadyClock*>(&RealClock()), nullptr);

    SetWallClock(std::make_shared<ManualWallClock>(951782400, 0));
    EXPECT_EQ(WallClock().UtcNow().day, 29);
    SetWallClock(nullptr);
    EXPECT_NE(dynamic_cast<SystemWallClock*>(&WallClock()), nullptr);
}

} // namespace
} // namespace Engine
