#include "core/util/DateHelpers.h"

#include <cmath>

namespace Tolvar::Utils {

Engine::DateTime DateHelpers::GetNextWeekday(const Engine::DateTime& start, DayOfWeek day, int hour) {
    constexpr double Day = 86400.0;
    // Whole seconds and milliseconds apart, so the milliseconds of `start` come
    // through unchanged (a round trip through fractional seconds can lose one).
    Engine::DateTime whole = Engine::ToDateTime(Engine::FromDateTime(start));
    const int millisecond = whole.millisecond;
    whole.millisecond = 0;
    const double startSeconds = Engine::FromDateTime(whole);

    int d = ((static_cast<int>(day) - whole.weekday) % 7 + 7) % 7;
    double result = startSeconds + d * Day;
    int resultMillisecond = millisecond;
    if (hour >= 0) {
        result = std::floor(result / Day) * Day + hour * 3600.0;
        resultMillisecond = 0;
    }
    double ahead = (result - startSeconds) + (resultMillisecond - millisecond) / 1000.0;
    if (ahead < 0.01) result += 7 * Day;

    Engine::DateTime next = Engine::ToDateTime(result);
    next.millisecond = resultMillisecond;
    return next;
}

} // namespace Tolvar::Utils
