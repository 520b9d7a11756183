#pragma once
// Game time. Kept in doubles: in the deepest slow motion a fixed step is about
// 2e-6 s, which floats cannot accumulate. The frame loop advances it; the game
// sets the time scale and the fixed step.
#include <cstdint>

namespace Engine {

class Time {
public:
    // Scale of game time against real time (0 pauses game time).
    static double timeScale();
    static void SetTimeScale(double scale);

    /// Length of one fixed step in game seconds (0.02 by default; the game sets 0.02 x scale).
    static double fixedDeltaTime();
    static void SetFixedDeltaTime(double seconds);

    /// Scaled seconds of this frame (inside a fixed step: the fixed step).
    static double deltaTime();
    /// Real seconds of this frame.
    static double unscaledDeltaTime();
    /// Game seconds since start (scaled).
    static double time();
    /// Real seconds since start, advanced per frame.
    static double unscaledTime();
    /// Real seconds since start from the injected clock, read now.
    static double realtimeSinceStartup();
    /// Game time at the current fixed step.
    static double fixedTime();
    static uint64_t frameCount();
    static uint64_t fixedStepCount();
    static bool inFixedTimeStep();

    /// Largest real frame time the loop accepts (longer frames are cut, bounding catch-up).
    static double maximumDeltaTime();
    static void SetMaximumDeltaTime(double seconds);

    /// Back to the start state (tests, new runs).
    static void Reset();

    // The loop's entry points.
    static void BeginFrame(double realSeconds);
    static void BeginFixedStep();
    static void EndFixedStep();
};

} // namespace Engine
