#include "engine/time/Time.h"

#include <cmath>
#include <string>

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

// A running sum that stays within a rounding or two of the exact total however
// many small terms it takes (Neumaier's compensated summation). Game time is a
// sum of millions of frame times; a plain sum drifts enough to make a timer due
// at 0.2 s fire a frame late.
struct PreciseSum {
    double sum = 0;
    double carry = 0;
    void Add(double x) {
        double t = sum + x;
        if (std::fabs(sum) >= std::fabs(x)) carry += (sum - t) + x;
        else carry += (x - t) + sum;
        sum = t;
    }
    double Value() const { return sum + carry; }
};

// The accumulator counts a step as due when it is within this fraction of a
// step of a whole one. Summing sixty frames of 1/9000 s to reach fifty steps of
// 1/7500 s lands a few roundings either side of exact; a millionth of a step is
// far above that noise and far below anything a player or physics could see.
constexpr double kStepTolerance = 1e-6;

struct TimeState {
    double timeScale = 1.0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    int maximumFixedSteps = 100;

    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    PreciseSum time;
    PreciseSum unscaledTime;
    PreciseSum fixedTime;
    double accumulator = 0;   // scaled seconds gathered for fixed steps
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;

    // realtimeSinceStartup: clock reading at start, and which clock it came from.
    const IRealClock* startClock = nullptr;
    double startReading = 0;
    double lastRealtime = 0;
};

TimeState& S() {
    static TimeState s;
    return s;
}

bool FinitePositive(double v) { return std::isfinite(v) && v > 0; }

std::string Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

} // namespace

double Time::timeScale() { return S().timeScale; }

void Time::SetTimeScale(double scale) {
    if (!std::isfinite(scale) || scale < 0) {
        LogWarning("Time: the time scale must be a finite number of 0 or more (got " + Num(scale) + ")");
        return;
    }
    S().timeScale = scale;
}

double Time::fixedDeltaTime() { return S().fixedDeltaTime; }

void Time::SetFixedDeltaTime(double seconds) {
    TimeState& s = S();
    if (!FinitePositive(seconds)) {
        LogWarning("Time: the fixed step must be a finite number above 0 (got " + Num(seconds) + ")");
        return;
    }
    s.accumulator *= seconds / s.fixedDeltaTime;   // keep the phase, see the header
    s.fixedDeltaTime = seconds;
}

double Time::deltaTime() { return S().inFixedStep ? S().fixedDeltaTime : S().deltaTime; }
double Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
double Time::time() { return S().inFixedStep ? S().fixedTime.Value() : S().time.Value(); }
double Time::frameTime() { return S().time.Value(); }
double Time::unscaledTime() { return S().unscaledTime.Value(); }
double Time::fixedTime() { return S().fixedTime.Value(); }
uint64_t Time::frameCount() { return S().frameCount; }
uint64_t Time::fixedStepCount() { return S().fixedStepCount; }
bool Time::inFixedTimeStep() { return S().inFixedStep; }

double Time::realtimeSinceStartup() {
    TimeState& s = S();
    IRealClock& clock = RealClock();
    double now = clock.Now();
    if (s.startClock != &clock) {
        // First read, or a clock was injected since: carry on from the last
        // value so that real time never jumps back.
        s.startReading = now - s.lastRealtime;
        s.startClock = &clock;
    }
    s.lastRealtime = now - s.startReading;
    return s.lastRealtime;
}

double Time::maximumDeltaTime() { return S().maximumDeltaTime; }

void Time::SetMaximumDeltaTime(double seconds) {
    if (!FinitePositive(seconds)) {
        LogWarning("Time: the maximum frame time must be a finite number above 0 (got " + Num(seconds) + ")");
        return;
    }
    S().maximumDeltaTime = seconds;
}

int Time::maximumFixedStepsPerFrame() { return S().maximumFixedSteps; }

void Time::SetMaximumFixedStepsPerFrame(int steps) {
    if (steps < 1) {
        LogWarning("Time: a frame must allow at least one fixed step (got " + std::to_string(steps) + ")");
        return;
    }
    S().maximumFixedSteps = steps;
}

void Time::Reset() {
    TimeState& s = S();
    s = TimeState{};
    IRealClock& clock = RealClock();
    s.startClock = &clock;
    s.startReading = clock.Now();
}

void Time::BeginFrame(double realSeconds) {
    TimeState& s = S();
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;   // a clock that went back
    if (realSeconds > s.maximumDeltaTime) realSeconds = s.maximumDeltaTime;
    s.unscaledDeltaTime = realSeconds;
    s.deltaTime = realSeconds * s.timeScale;
    s.unscaledTime.Add(realSeconds);
    s.time.Add(s.deltaTime);
    s.accumulator += s.deltaTime;
    ++s.frameCount;
}

void Time::BeginPausedFrame() {
    TimeState& s = S();
    s.unscaledDeltaTime = 0;
    s.deltaTime = 0;
}

bool Time::FixedStepDue() {
    const TimeState& s = S();
    return s.accumulator >= s.fixedDeltaTime * (1.0 - kStepTolerance);
}

void Time::BeginFixedStep() {
    TimeState& s = S();
    s.accumulator -= s.fixedDeltaTime;
    s.fixedTime.Add(s.fixedDeltaTime);
    ++s.fixedStepCount;
    s.inFixedStep = true;
}

void Time::EndFixedStep() { S().inFixedStep = false; }

void Time::DropFixedBacklog() {
    TimeState& s = S();
    if (s.accumulator > s.fixedDeltaTime) s.accumulator = std::fmod(s.accumulator, s.fixedDeltaTime);
}

} // namespace Engine
