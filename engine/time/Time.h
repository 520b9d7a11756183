#pragma once
// Game time. Kept in doubles: in the deepest slow motion a fixed step is about
// 2e-6 s, which floats cannot accumulate. The frame loop advances it; the game
// sets the time scale and the fixed step.
//
// A frame: BeginFrame(real) cuts the real frame to maximumDeltaTime, scales it,
// and adds the scaled part to the fixed-step accumulator; then, while
// FixedStepDue(), the loop brackets each step with BeginFixedStep/EndFixedStep.
#include <cstdint>

namespace Engine {

class Time {
public:
    // Scale of game time against real time (0 pauses game time).
    static double timeScale();
    static void SetTimeScale(double scale);

    /// Length of one fixed step in game seconds (0.02 by default; the game sets 0.02 x scale).
    /// Changing it keeps the accumulator's phase (the fraction of a step already
    /// gathered), not its seconds: switching into deep slow motion would otherwise
    /// owe hundreds of tiny steps for the remainder gathered at the old scale.
    static double fixedDeltaTime();
    static void SetFixedDeltaTime(double seconds);

    /// Scaled seconds of this frame (inside a fixed step: the fixed step).
    static double deltaTime();
    /// Real seconds of this frame (after the cut to maximumDeltaTime).
    static double unscaledDeltaTime();
    /// Game seconds since start (scaled; inside a fixed step: fixedTime()).
    static double time();
    /// Game seconds at the start of this frame's update (not changed by fixed steps).
    static double frameTime();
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
    /// Most fixed steps one frame runs; past it the rest of the backlog is dropped.
    static int maximumFixedStepsPerFrame();
    static void SetMaximumFixedStepsPerFrame(int steps);

    /// Back to the start state (tests, new runs); realtimeSinceStartup restarts at 0.
    static void Reset();

    // The loop's entry points.
    static void BeginFrame(double realSeconds);
    /// A frame of the paused loop: no time passes and this frame's times read 0
    /// (the frame count stays, as nothing that counts frames runs).
    static void BeginPausedFrame();
    /// A whole fixed step is gathered in the accumulator.
    static bool FixedStepDue();
    static void BeginFixedStep();
    static void EndFixedStep();
    /// Forgets the gathered game time beyond the current partial step (the loop
    /// calls this when a frame hit maximumFixedStepsPerFrame).
    static void DropFixedBacklog();
};

} // namespace Engine
