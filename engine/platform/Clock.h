#pragma once
// Injectable clocks: a monotonic real clock for the frame loop and a wall clock
// (local and UTC) for dates. Tests replace both with manual ones.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace Engine {

class IRealClock {
public:
    virtual ~IRealClock() = default;
    /// Monotonic seconds since some fixed point.
    virtual double Now() = 0;
};

class SteadyClock : public IRealClock {
public:
    double Now() override;
};

class ManualRealClock : public IRealClock {
public:
    double Now() override { return now_; }
    void Advance(double seconds) { now_ += seconds; }
    void Set(double seconds) { now_ = seconds; }
private:
    double now_ = 0;
};

/// Broken-down calendar time.
struct DateTime {
    int year = 1970, month = 1, day = 1;      // month 1..12
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    int weekday = 4;                          // Sunday = 0 .. Saturday = 6
};

class IWallClock {
public:
    virtual ~IWallClock() = default;
    /// Seconds since the Unix epoch, UTC.
    virtual double UnixSeconds() = 0;
    /// Offset of the local zone from UTC in seconds at the current instant.
    virtual int LocalOffsetSeconds() = 0;

    DateTime UtcNow();
    DateTime LocalNow();
};

class SystemWallClock : public IWallClock {
public:
    double UnixSeconds() override;
    int LocalOffsetSeconds() override;
};

class ManualWallClock : public IWallClock {
public:
    explicit ManualWallClock(double unixSeconds = 0, int localOffsetSeconds = 0)
        : now_(unixSeconds), offset_(localOffsetSeconds) {}
    double UnixSeconds() override { return now_; }
    int LocalOffsetSeconds() override { return offset_; }
    void Set(double unixSeconds) { now_ = unixSeconds; }
    void Advance(double seconds) { now_ += seconds; }
    void SetLocalOffset(int seconds) { offset_ = seconds; }
private:
    double now_;
    int offset_;
};

/// The system's wall clock moved to start at a chosen moment: it reads `startUnix`
/// when made and advances with real time from there (the game's --now). The local
/// zone is the system's, at the instant the clock reads.
class ShiftedWallClock : public IWallClock {
public:
    explicit ShiftedWallClock(double startUnix);
    double UnixSeconds() override;
    int LocalOffsetSeconds() override;
private:
    double shift_;
};

/// Unix seconds of a local calendar time in the system's zone (its rules, summer time
/// included); nothing when the fields name no real moment (2027-02-30, 24:00).
std::optional<double> LocalTimeToUnix(const DateTime& local);

/// Calendar conversion of a Unix time shifted by an offset (no zone rules).
DateTime ToDateTime(double unixSeconds, int offsetSeconds = 0);
/// Unix seconds of a calendar time taken as UTC (weekday ignored).
double FromDateTime(const DateTime& dt);

IRealClock& RealClock();
void SetRealClock(std::shared_ptr<IRealClock> clock);   // nullptr restores the steady clock
IWallClock& WallClock();
void SetWallClock(std::shared_ptr<IWallClock> clock);   // nullptr restores the system clock

} // namespace Engine
