#pragma once
// A pausable countdown in seconds, advanced by its owner. New clocks are paused.
// It publishes the whole seconds left (rounded up) as an observed value and
// raises OnClockExpired once when it runs out. Do not destroy a clock from inside
// its own callbacks: Update still finishes its pass on the clock afterwards.
#include "core/state/ObservedValue.h"
#include "core/util/MulticastEvent.h"

namespace Tolvar::Core {

class Clock {
public:
    Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    /// Counts down by deltaTime unless paused or done; may expire.
    void Update(float deltaTime);
    /// Adds (or with a negative increment, removes) time; removing enough ends the
    /// clock at once. A finished clock stays finished until Reset.
    void AddTime(float timeIncrement);
    /// Starts over at startTime (not done; the paused flag is kept). A negative
    /// (or NaN) startTime throws ArgumentException "Must be non-negative" (parameter "startTime").
    void Reset(float startTime);
    void Pause() { isPaused_ = true; }
    void Unpause() { isPaused_ = false; }

    float Time() const { return time_; }
    int TimeInSeconds() const { return timeInSeconds_.Value(); }
    /// The whole seconds left as an observed value (OnSecondsChanged follows its changes).
    ObservedValue<int>& TimeInSecondsValue() { return timeInSeconds_; }
    bool IsPaused() const { return isPaused_; }
    bool IsDone() const { return isDone_; }

    /// Raised once when the time runs out (with nobody registered, the expiry is logged instead).
    MulticastEvent<> OnClockExpired;
    /// Raised whenever the whole seconds left change.
    MulticastEvent<> OnSecondsChanged;

private:
    void CheckExpired();
    void RefreshSeconds();

    float time_ = 0;
    ObservedValue<int> timeInSeconds_{0};
    bool isPaused_ = true;
    bool isDone_ = false;
};

} // namespace Tolvar::Core
