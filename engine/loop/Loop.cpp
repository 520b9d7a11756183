/*
 * Drives the frame: a tick runs the fixed steps that are due, then the update passes, then the
 * end-of-frame work, or a reduced version of this while paused. The run helpers repeat a paced
 * frame, which decides how many real seconds each tick receives, and test for a quit request
 * between frames. Pacing, pause and error state live in one shared LoopState, so there is a single
 * loop per process. Ticks must not nest, because the list of systems being called is one reused
 * buffer.
 */
#include "engine/loop/Loop.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Systems.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {

// Kept in the order of Pacing's values, Fixed = 0 and RealTime = 1.
constexpr const char* kPacingNames[] = {"Fixed", "RealTime"};

struct LoopState {
    Pacing pacing = Pacing::Fixed;
    double frameSeconds = 1.0 / 60.0;
    std::function<void(double)> sleeper;
    bool inFrame = false;
    bool paused = false;
    double pausedReal = 0;
    bool paceStarted = false;   // RealTime: lastFrameStart is valid
    double lastFrameStart = 0;
    // A later load that succeeds leaves this text in place; only Reset clears it.
    std::string lastSceneError;
    std::vector<ISystem*> snapshot;   // reused: no allocation in a steady frame
};

// Built on first use, so it is ready even when another file's static initialiser calls the loop.
LoopState& L() {
    static LoopState s;
    return s;
}

// Compares addresses only and never dereferences s, which may already have been deleted by an
// earlier callback.
bool StillRegistered(ISystem* s) {
    for (ISystem* r : Systems::All())
        if (r == s) return true;
    return false;
}

// Systems may register or unregister others from inside a callback: call the
// ones registered when the phase began that are still registered.
template <class F> void ForEachSystem(F&& call) {
    // A system registered during this phase is not in the copy, so its first call comes in the
    // next phase. One unregistered during it is skipped from then on.
    auto& snap = L().snapshot;
    snap.assign(Systems::All().begin(), Systems::All().end());
    const size_t n = snap.size();
    for (size_t i = 0; i < n; ++i) {
        ISystem* s = L().snapshot[i];
        if (StillRegistered(s)) call(s);
        // A nested phase cannot happen (Tick is not re-entrant), so snap stays ours.
    }
}

void Sleep(double seconds) {
    if (seconds <= 0) return;
    if (L().sleeper) L().sleeper(seconds);
    else std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// One frame as the pacing has it.
void PacedFrame() {
    LoopState& s = L();
    if (s.pacing == Pacing::Fixed) {
        // The cast gives null for any other clock, which is then left alone. The advance comes
        // before Tick so that code inside the frame already reads the new time.
        if (auto* manual = dynamic_cast<ManualRealClock*>(&RealClock())) manual->Advance(s.frameSeconds);
        Loop::Tick(s.frameSeconds);
        return;
    }
    IRealClock& clock = RealClock();
    double now = clock.Now();
    if (!s.paceStarted) {
        s.paceStarted = true;
        // Backdating by one frame makes the first target equal to now: no sleep, and the first
        // tick receives exactly one frame length instead of zero.
        s.lastFrameStart = now - s.frameSeconds;
    }
    const double target = s.lastFrameStart + s.frameSeconds;
    if (now < target) {
        // With a 0.020 s frame last started at 5.000 and now at 5.012, this sleeps 0.008 s. The
        // clock is read again because a sleep may overrun, and the tick must receive the time that
        // really passed.
        Sleep(target - now);
        now = clock.Now();
    }
    const double real = now - s.lastFrameStart;
    // Set before Tick, so the time this frame spends working counts toward the next interval. It
    // takes now rather than target, so a late frame is not followed by shortened ones.
    s.lastFrameStart = now;
    Loop::Tick(real);
}

void EndOfFrame() {
    ForEachSystem([](ISystem* sys) { sys->OnEndOfFrame(); });
    // Systems get their last callback before destroyed objects go, and the scene changes only
    // after that, when no pass is iterating over the world.
    World::Get().FlushDestroyed();
    std::string error;
    if (!SceneManager::ProcessPendingLoad(&error)) {
        // A false return does not stop the loop: the message is kept for lastSceneLoadError and
        // the next frame runs as usual.
        L().lastSceneError = error;
        LogError("Loop: the scene load failed: " + error);
    }
}

// The interface's frame while paused: its fingers, the end of the frame, nothing else.
void PausedFrame(double realSeconds) {
    // NaN, infinite or negative input must not reach the running total, which could not recover
    // from it.
    if (std::isfinite(realSeconds) && realSeconds > 0) L().pausedReal += realSeconds;
    Time::BeginPausedFrame();
    ForEachSystem([](ISystem* sys) { sys->OnInput(); });
    EndOfFrame();
}

} // namespace

const char* PacingName(Pacing pacing) { return NameIn(kPacingNames, pacing, "unknown"); }

std::optional<Pacing> PacingFromName(std::string_view name) { return ValueIn<Pacing>(kPacingNames, name); }

void Loop::Tick(double realSeconds) {
    LoopState& s = L();
    // Thrown before the guard below exists, so a rejected nested call does not clear the flag of
    // the frame that is still running.
    if (s.inFrame) throw std::logic_error("Loop: Tick cannot run inside a frame");
    s.inFrame = true;
    struct Leave {
        // Clears the flag on the paused return and on an exception too; otherwise every later Tick
        // would throw.
        ~Leave() { L().inFrame = false; }
    } leave;

    World& world = World::Get();
    Scheduler& scheduler = Scheduler::Get();
    Routines& routines = Routines::Get();

    // Tested once per tick: a pause set by a callback lets this frame's passes finish and takes
    // effect on the next one.
    if (s.paused) {
        PausedFrame(realSeconds);
        return;
    }
    Time::BeginFrame(realSeconds);

    // --- Fixed steps ---------------------------------------------------------------
    int steps = 0;
    while (Time::FixedStepDue()) {
        // With a cap of 5, five steps run; if a sixth is due the backlog is dropped and the frame
        // goes on. This stops slow steps from queuing ever more steps.
        if (steps == Time::maximumFixedStepsPerFrame()) {
            Time::DropFixedBacklog();
            break;
        }
        ++steps;
        Time::BeginFixedStep();
        struct EndStep {
            // Closes the step at the end of each pass of the loop, before FixedStepDue is asked
            // again, and also when a callback throws.
            ~EndStep() { Time::EndFixedStep(); }
        } endStep;
        world.RunPendingStarts();
        scheduler.RunFixedPass();
        routines.RunFixedPass();
        world.RunFixedUpdate();
        const double fixedDt = Time::fixedDeltaTime();
        ForEachSystem([&](ISystem* sys) { sys->OnFixedStep(fixedDt); });
        ForEachSystem([](ISystem* sys) { sys->OnAfterFixedStep(); });
    }

    // --- The frame ------------------------------------------------------------------
    ForEachSystem([](ISystem* sys) { sys->OnInput(); });
    // Needed again here: a frame may have no fixed step at all, and the steps or input callbacks
    // may have added behaviours since.
    world.RunPendingStarts();
    world.RunUpdate();
    scheduler.RunUpdatePass();
    routines.RunUpdatePass();
    // Read once so that the three system phases below work with the same values.
    const double dt = Time::deltaTime();
    const double unscaledDt = Time::unscaledDeltaTime();
    ForEachSystem([&](ISystem* sys) { sys->OnAfterUpdate(dt); });
    world.RunLateUpdate();
    scheduler.RunLatePass();
    ForEachSystem([&](ISystem* sys) { sys->OnLateUpdate(dt); });
    ForEachSystem([&](ISystem* sys) { sys->OnTweens(dt, unscaledDt); });

    // --- End of frame ---------------------------------------------------------------
    routines.RunEndOfFramePass();
    EndOfFrame();
}

bool Loop::InFrame() { return L().inFrame; }

void Loop::SetPaused(bool paused) {
    L().paused = paused;
    // Touch has its own copy of the state, so the two must change together; this is why Reset goes
    // through SetPaused.
    Touch::Get().SetInterfaceOnly(paused);
}

bool Loop::paused() { return L().paused; }

double Loop::pausedRealSeconds() { return L().pausedReal; }

Pacing Loop::pacing() { return L().pacing; }

void Loop::SetPacing(Pacing pacing) {
    L().pacing = pacing;
    // Starts the measurement afresh, so time spent before the switch is not handed to the first
    // RealTime frame.
    L().paceStarted = false;
}

double Loop::frameSeconds() { return L().frameSeconds; }

void Loop::SetFrameSeconds(double seconds) {
    // A rejected value leaves the old length in force. RunFor divides by it, so it must stay above
    // zero.
    if (!std::isfinite(seconds) || seconds <= 0) {
        LogWarning("Loop: the frame length must be a finite number above 0");
        return;
    }
    L().frameSeconds = seconds;
}

void Loop::SetSleeper(std::function<void(double)> sleeper) { L().sleeper = std::move(sleeper); }

uint64_t Loop::RunFrames(uint64_t frames) {
    uint64_t run = 0;
    // Quit is tested before each frame, so a request made earlier yields 0 frames, and one made
    // during a frame lets that frame finish.
    while (run < frames && !Application::QuitRequested()) {
        PacedFrame();
        ++run;
    }
    return run;
}

uint64_t Loop::RunFor(double realSeconds) {
    LoopState& s = L();
    // Written as a negation so that NaN returns 0 as well.
    if (!(realSeconds > 0)) return 0;
    if (s.pacing == Pacing::Fixed) {
        // Whole frames; the small slack keeps 1.0 / (1/60) from asking for a 61st.
        const double frames = std::ceil(realSeconds / s.frameSeconds - 1e-9);
        return RunFrames(static_cast<uint64_t>(frames));
    }
    const double start = RealClock().Now();
    uint64_t run = 0;
    // Elapsed time is tested only between frames, so the last frame may run past the limit.
    // Something must move the clock, since this loop does not.
    while (!Application::QuitRequested() && RealClock().Now() - start < realSeconds) {
        PacedFrame();
        ++run;
    }
    return run;
}

uint64_t Loop::RunUntilQuit() {
    uint64_t run = 0;
    while (!Application::QuitRequested()) {
        PacedFrame();
        ++run;
    }
    return run;
}

const std::string& Loop::lastSceneLoadError() { return L().lastSceneError; }

void Loop::Reset() {
    LoopState& s = L();
    // A reset in mid-frame would pull time and routines from under the passes still running.
    if (s.inFrame) throw std::logic_error("Loop: Reset cannot run inside a frame");
    Routines::Get().StopAll();
    Scheduler::Get().Reset();
    Time::Reset();
    s.pacing = Pacing::Fixed;
    s.frameSeconds = 1.0 / 60.0;
    s.sleeper = nullptr;
    s.paceStarted = false;
    s.lastSceneError.clear();
    s.pausedReal = 0;
    SetPaused(false);
}

} // namespace Engine
