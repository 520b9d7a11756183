#include "core/state/Clock.h"

#include <cmath>
#include <limits>

#include "core/util/Exceptions.h"
#include "core/util/Log.h"

namespace Tolvar::Core {

Clock::Clock() {
    timeInSeconds_.OnValueChange.Subscribe([this] { OnSecondsChanged.Raise(); }, this);
    Reset(0);
}

void Clock::Reset(float startTime) {
    if (!(startTime >= 0)) throw ArgumentException("Must be non-negative", "startTime");
    time_ = startTime;
    RefreshSeconds();
    isDone_ = false;
}

void Clock::Update(float deltaTime) {
    if (isPaused_ || isDone_) return;
    time_ -= deltaTime;
    CheckExpired();
    RefreshSeconds();
}

void Clock::AddTime(float timeIncrement) {
    // Without this guard a finished clock could expire a second time (and its
    // owner stop the same thing twice) or hold time while still reading done.
    if (isDone_) return;
    time_ += timeIncrement;
    CheckExpired();
    // Keep the whole seconds in step, or a clock ended here would go on showing
    // the seconds it had before.
    RefreshSeconds();
}

void Clock::CheckExpired() {
    if (time_ > 0) return;
    time_ = 0;
    isDone_ = true;
    if (OnClockExpired.HasSubscribers())
        OnClockExpired.Raise();
    else
        Log::InfoBold("OnClockExpired");
}

void Clock::RefreshSeconds() {
    // An endless clock (infinite time) shows the largest whole number instead of
    // overflowing the conversion.
    double seconds = std::ceil(static_cast<double>(time_));
    int whole = seconds >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(seconds);
    timeInSeconds_.SetValue(whole);
}

} // namespace Tolvar::Core
