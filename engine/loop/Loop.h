#pragma once
// The frame loop. One Tick(realSeconds) is one frame, in this order:
//
//   fixed steps, while a whole step of game time is gathered (at most
//   Time::maximumFixedStepsPerFrame), each:
//       pending Starts -> scheduler fixed pass -> routines waiting for the step
//       -> FixedUpdate -> every system's OnFixedStep (physics) -> every system's
//       OnAfterFixedStep (contacts)
//   systems' OnInput (touch events) -> pending Starts -> Update
//   -> scheduler update pass (and the slow pass when due) -> routines
//   -> systems' OnAfterUpdate (animation, IK) -> LateUpdate -> scheduler late pass
//   -> systems' OnLateUpdate -> systems' OnTweens
//   -> end of frame: routines waiting for it -> systems' OnEndOfFrame
//      -> destroys -> a pending scene load
//
// A real frame longer than Time::maximumDeltaTime is cut, so a stall (a debugger,
// a slow disk) never makes the game run minutes of catch-up.
//
// Paused, a frame is only: systems' OnInput (fingers reach the interface alone,
// so a pause panel's buttons work and nothing in the scene hears them)
// -> systems' OnEndOfFrame -> destroys -> a pending scene load. No time passes
// (game or real), no behaviour, scheduled call, routine, animation or tween runs,
// and the real seconds spent paused are counted apart so that timers kept on the
// real clock (the ads') can leave them out.
//
// The run helpers pace frames in one of two ways: Fixed (headless: every frame is
// frameSeconds of real time, run as fast as possible; an injected ManualRealClock
// is advanced to match, so real-time readers agree) or RealTime (frames measured
// on the injected real clock, sleeping to keep frameSeconds per frame).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

enum class Pacing { Fixed = 0, RealTime = 1 };
const char* PacingName(Pacing pacing);
std::optional<Pacing> PacingFromName(std::string_view name);

class Loop {
public:
    /// One frame of `realSeconds` (cut to Time::maximumDeltaTime). Calling it from
    /// inside a frame is a misuse and throws.
    static void Tick(double realSeconds);
    static bool InFrame();

    static Pacing pacing();
    static void SetPacing(Pacing pacing);
    /// Real seconds per frame for the run helpers (1/60 by default).
    static double frameSeconds();
    static void SetFrameSeconds(double seconds);
    /// How RealTime pacing waits (tests inject one that advances a manual clock).
    /// Null restores the thread sleep.
    static void SetSleeper(std::function<void(double seconds)> sleeper);

    /// Runs `frames` frames, stopping early after a frame in which quitting was
    /// requested. Returns the frames run.
    static uint64_t RunFrames(uint64_t frames);
    /// Runs frames until `realSeconds` of real time have passed (or quitting).
    static uint64_t RunFor(double realSeconds);
    /// Runs frames until quitting is requested.
    static uint64_t RunUntilQuit();

    /// Stops (true) or restarts the game's time and everything it drives; see the top.
    /// A scene load leaves the pause as it is (the one who paused resumes); Reset ends it.
    static void SetPaused(bool paused);
    static bool paused();
    /// Real seconds of the frames run paused since the start (or Reset).
    static double pausedRealSeconds();

    /// The message of the last scene load that failed at the end of a frame.
    static const std::string& lastSceneLoadError();

    /// Time, the scheduler, the routines and the pacing back to their start state
    /// (tests and new runs; the world and the systems are not touched).
    static void Reset();
};

} // namespace Engine
