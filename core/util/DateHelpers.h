#pragma once
// Calendar conveniences on the engine's broken-down time. Dates here are plain
// calendar values (no zone rules): local time stays local.
#include "core/util/EnumNames.h"
#include "engine/platform/Clock.h"

namespace Tolvar::Utils {

enum class DayOfWeek { Sunday = 0, Monday = 1, Tuesday = 2, Wednesday = 3, Thursday = 4, Friday = 5, Saturday = 6 };
TOLVAR_ENUM_NAMES(DayOfWeek, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday)

namespace DateHelpers {

/// The next `day` at `hour`:00 strictly after `start` (a week on when that moment
/// is `start` itself or already past). With a negative hour the time of day of
/// `start` is kept. The weekday of `start` is worked out from its date, so a
/// hand-made DateTime need not fill it in; the result's weekday is set.
Engine::DateTime GetNextWeekday(const Engine::DateTime& start, DayOfWeek day, int hour);

} // namespace DateHelpers

} // namespace Tolvar::Utils
