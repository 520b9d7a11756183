/*
 * Runs text parsing and weekday arithmetic through tables of inputs and expected results. The
 * parsers take a default that comes back when the text is not acceptable, and the date search must
 * land strictly after its start. A failing row prints its input, so it can be found without a
 * debugger.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/util/DateHelpers.h"
#include "core/util/StringExtensions.h"
#include "core/util/Text.h"

using namespace Tolvar::Utils;
using Tolvar::Core::ToText;

namespace {

// Surrounding whitespace is dropped, then just "1" and "0" are understood; other text gives the
// default. "01" with default false stays false, so the text is compared and not read as a number.
TEST(StringExtensions, ToBool) {
    struct Case {
        const char* input;
        bool defaultValue, expected;
    };
    for (Case c : {Case{" 1 ", false, true}, Case{"1", false, true}, Case{"0", true, false}, Case{"\t0\n", true, false},
                   Case{"true", true, true}, Case{"yes", false, false}, Case{"", true, true}, Case{"01", false, false},
                   Case{"2", true, true}}) {
        EXPECT_EQ(StringExtensions::ToBool(c.input, c.defaultValue), c.expected) << '"' << c.input << '"';
    }
}

TEST(StringExtensions, ToFloat) {
    struct Case {
        const char* input;
        float expected;
    };
    // No row parses to -7, so getting it back proves that the default was used.
    const float d = -7;
    // The whole text must be a finite number: "1.5x" and "1,5" are not cut short to 1.5 or 1, and
    // "1e99" is refused because it overflows a float.
    for (Case c : {Case{"1.5", 1.5f}, Case{" -0.25 ", -0.25f}, Case{"+3", 3}, Case{"2e3", 2000}, Case{"10", 10},
                   Case{"", d}, Case{"abc", d}, Case{"1.5x", d}, Case{"1,5", d}, Case{"nan", d}, Case{"inf", d},
                   Case{"1e99", d}, Case{"+-1", d}}) {
        EXPECT_EQ(StringExtensions::ToFloat(c.input, d), c.expected) << '"' << c.input << '"';
    }
}

Engine::DateTime At(int year, int month, int day, int hour, int minute = 0, int millisecond = 0) {
    Engine::DateTime dt;
    dt.year = year;
    dt.month = month;
    dt.day = day;
    dt.hour = hour;
    dt.minute = minute;
    dt.millisecond = millisecond;
    return dt;  // weekday left at its default on purpose
}

// An hour of -1 keeps the start's time of day. From Saturday 10h, Saturday 18h is still ahead and
// stays on the 15th, while Saturday 9h has passed and moves seven days on to the 22nd.
TEST(DateHelpers, GetNextWeekday) {
    // 15 June 2024 is a Saturday.
    const Engine::DateTime saturday10 = At(2024, 6, 15, 10);
    struct Case {
        Engine::DateTime start;
        DayOfWeek day;
        int hour;
        Engine::DateTime expected;
    };
    // The last two rows cross calendar edges: Monday 30 December plus three days is 2 January of
    // the next year, and 28 February 2024 is followed by the leap day.
    const Case cases[] = {
        {saturday10, DayOfWeek::Saturday, 18, At(2024, 6, 15, 18)},
        {saturday10, DayOfWeek::Saturday, 9, At(2024, 6, 22, 9)},
        {saturday10, DayOfWeek::Saturday, -1, At(2024, 6, 22, 10)},
        {saturday10, DayOfWeek::Saturday, 10, At(2024, 6, 22, 10)},  // the same moment is not "after"
        {saturday10, DayOfWeek::Monday, 18, At(2024, 6, 17, 18)},
        {saturday10, DayOfWeek::Sunday, -1, At(2024, 6, 16, 10)},
        {At(2024, 12, 30, 20), DayOfWeek::Thursday, 18, At(2025, 1, 2, 18)},
        {At(2024, 2, 28, 12, 30, 250), DayOfWeek::Thursday, -1, At(2024, 2, 29, 12, 30, 250)},
    };
    for (const Case& c : cases) {
        Engine::DateTime r = DateHelpers::GetNextWeekday(c.start, c.day, c.hour);
        SCOPED_TRACE(testing::Message() << c.start.year << "-" << c.start.month << "-" << c.start.day << " "
                                        << c.start.hour << "h to " << ToText(c.day) << " " << c.hour);
        EXPECT_EQ(r.year, c.expected.year);
        EXPECT_EQ(r.month, c.expected.month);
        EXPECT_EQ(r.day, c.expected.day);
        EXPECT_EQ(r.hour, c.expected.hour);
        EXPECT_EQ(r.minute, c.expected.minute);
        EXPECT_EQ(r.second, 0);
        EXPECT_EQ(r.millisecond, c.expected.millisecond);
        // Compared with the requested day, since the expected dates built by At carry no weekday
        // of their own.
        EXPECT_EQ(r.weekday, static_cast<int>(c.day));
    }
}

} // namespace
