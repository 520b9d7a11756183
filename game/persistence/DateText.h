#pragma once
// Dates in the profile. They are written in one form that does not depend on
// the device's language, "2024-05-01T00:00:00", and read in that form and the
// common older forms a device may have written before:
//   "5/1/2024 12:00:00 AM" (month first, with or without AM/PM; day first when
//   the first number is above 12), "2024/05/01 00:00:00", "01.05.2024 00:00:00",
//   and any of these without the time (midnight).
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Clock.h"

namespace DateText {

std::string Format(const Engine::DateTime& date);
/// The date and time, or nothing when the text is in no known form or names no real date.
std::optional<Engine::DateTime> Parse(std::string_view text);

/// Today's local date at midnight, from the engine's wall clock.
Engine::DateTime TodayMidnight();
/// The same time of day, `days` calendar days later (earlier when negative), weekday set.
Engine::DateTime AddDays(const Engine::DateTime& date, int days);
/// Whole days from `from` to `to`, counting calendar dates only.
int DaysBetween(const Engine::DateTime& from, const Engine::DateTime& to);

} // namespace DateText
