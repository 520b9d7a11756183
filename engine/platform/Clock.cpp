/*
 * Converts between seconds since 1970 and calendar fields, and hands out the shared real and wall
 * clocks. UtcNow and LocalNow take a wall clock's seconds and offset and pass them to ToDateTime,
 * which splits them using integer day arithmetic; FromDateTime goes the other way without any time
 * zone. LocalTimeToUnix relies on the system's zone rules instead. The shared clocks are created
 * on first use or replaced by the setters, all under one mutex.
 */
#include "engine/platform/Clock.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace Engine {

namespace {

// C++ division truncates toward zero, so 1 is subtracted when there is a remainder and the signs
// differ: -1 / 400 gives -1, not 0. Dates before 1970 depend on this. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Proleptic Gregorian calendar in whole days since 1970-01-01, using 400-year eras
// of 146097 days with years starting in March (so the leap day is the era's last day).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months 10 and 11 of the previous March-based year.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;                                   // [0, 399]
    // (153 * mp + 2) / 5 is the number of days before month mp, counted from March: 0, 31, 61 and
    // so on.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01. That date has era 4 and doe
    // 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections remove leap days before dividing by 365. For the last day, 146096, they give
    // 145999 / 365 = 399; without the final term it would be year 400, outside the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula: day 31 gives mp 1, which is April, and the next line makes it day
    // 1.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// About +-3 million years: keeps every field inside an int.
constexpr double kMaxAbsSeconds = 1e14;

std::mutex gClockMutex;
std::shared_ptr<IRealClock> gRealClock;
std::shared_ptr<IWallClock> gWallClock;

} // namespace

double SteadyClock::Now() {
    using namespace std::chrono;
    // The steady clock's starting point is unspecified, so only differences between readings have
    // meaning.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemWallClock::UnixSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The shift is fixed once, after which time runs at the system's pace. Starting at 5000 when the
// system says 1000 gives 4000, and ten seconds later the clock reads 5010.
ShiftedWallClock::ShiftedWallClock(double startUnix) : shift_(startUnix - SystemWallClock().UnixSeconds()) {}

double ShiftedWallClock::UnixSeconds() { return SystemWallClock().UnixSeconds() + shift_; }

int ShiftedWallClock::LocalOffsetSeconds() {
    // The offset is looked up for the shifted moment, so summer time follows the shifted date.
    // Flooring keeps times before 1970 from rounding up.
    const std::time_t now = static_cast<std::time_t>(std::floor(UnixSeconds()));
    std::tm local {};
    if (!::localtime_r(&now, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

std::optional<double> LocalTimeToUnix(const DateTime& d) {
    std::tm t {};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.minute;
    t.tm_sec = d.second;
    // A negative value makes mktime work out for itself whether summer time applies.
    t.tm_isdst = -1;
    // mktime normalizes t in place, so a copy keeps the request. 30 February 2023 comes back as 2
    // March, and the mismatch below yields no value.
    const std::tm asked = t;
    const std::time_t when = std::mktime(&t);
    if (when == static_cast<std::time_t>(-1) && !(asked.tm_year == 69 && asked.tm_mon == 11 && asked.tm_mday == 31))
        return std::nullopt;
    // mktime carries overflowing fields into the next ones; a real moment keeps them as asked
    // (the hour may move only where summer time skips it).
    if (t.tm_year != asked.tm_year || t.tm_mon != asked.tm_mon || t.tm_mday != asked.tm_mday ||
        t.tm_min != asked.tm_min || t.tm_sec != asked.tm_sec)
        return std::nullopt;
    return static_cast<double>(when);
}

int SystemWallClock::LocalOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (!::localtime_r(&now, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

DateTime IWallClock::UtcNow() { return ToDateTime(UnixSeconds(), 0); }

DateTime IWallClock::LocalNow() { return ToDateTime(UnixSeconds(), LocalOffsetSeconds()); }

DateTime ToDateTime(double unixSeconds, int offsetSeconds) {
    // Adding the offset first lets the same UTC arithmetic produce local fields.
    double t = unixSeconds + offsetSeconds;
    if (!std::isfinite(t)) return DateTime{};
    // The clamp also keeps the conversion to int64_t in range: 1e14 seconds is 1e17 milliseconds.
    if (t > kMaxAbsSeconds) t = kMaxAbsSeconds;
    if (t < -kMaxAbsSeconds) t = -kMaxAbsSeconds;

    // Whole milliseconds, rounded down, so 23:59:59.9996 is still the same day.
    const int64_t totalMs = static_cast<int64_t>(std::floor(t * 1000.0));
    // Floored division keeps the time of day non-negative: -1 ms is day -1 with 86399999 ms left,
    // or 1969-12-31 23:59:59.999.
    const int64_t days = FloorDiv(totalMs, 86400000);
    const int64_t msOfDay = FloorMod(totalMs, 86400000);

    DateTime dt;
    CivilFromDays(days, dt.year, dt.month, dt.day);
    dt.hour = static_cast<int>(msOfDay / 3600000);
    dt.minute = static_cast<int>(msOfDay / 60000 % 60);
    dt.second = static_cast<int>(msOfDay / 1000 % 60);
    dt.millisecond = static_cast<int>(msOfDay % 1000);
    // Sunday is 0, so day 0 gives 4.
    dt.weekday = static_cast<int>(FloorMod(days + 4, 7));  // 1970-01-01 was a Thursday
    return dt;
}

double FromDateTime(const DateTime& dt) {
    // Months outside 1..12 carry into the year; the other fields carry naturally
    // (day 0 is the last day of the previous month, hour 24 the next day).
    const int64_t monthIndex = static_cast<int64_t>(dt.month) - 1;
    // Month 13 becomes January of the next year, and month 0 December of the previous one.
    const int64_t year = dt.year + FloorDiv(monthIndex, 12);
    const int64_t month = FloorMod(monthIndex, 12) + 1;
    // Days are added to the first of the month, so 31 April comes out as 1 May.
    const int64_t days = DaysFromCivil(year, month, 1) + (static_cast<int64_t>(dt.day) - 1);
    const int64_t seconds = days * 86400 + static_cast<int64_t>(dt.hour) * 3600 +
                            static_cast<int64_t>(dt.minute) * 60 + dt.second;
    return static_cast<double>(seconds) + dt.millisecond / 1000.0;
}

IRealClock& RealClock() {
    std::lock_guard lock(gClockMutex);
    // The lock covers this check, so two threads cannot both create the default.
    if (!gRealClock) gRealClock = std::make_shared<SteadyClock>();
    return *gRealClock;
}

void SetRealClock(std::shared_ptr<IRealClock> clock) {
    std::lock_guard lock(gClockMutex);
    gRealClock = clock ? std::move(clock) : std::make_shared<SteadyClock>();
}

IWallClock& WallClock() {
    std::lock_guard lock(gClockMutex);
    if (!gWallClock) gWallClock = std::make_shared<SystemWallClock>();
    return *gWallClock;
}

void SetWallClock(std::shared_ptr<IWallClock> clock) {
    std::lock_guard lock(gClockMutex);
    // Passing null brings back the system clock.
    gWallClock = clock ? std::move(clock) : std::make_shared<SystemWallClock>();
}

} // namespace Engine
