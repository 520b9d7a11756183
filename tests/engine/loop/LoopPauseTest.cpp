// The paused loop: nothing in the world moves and no timer, game or real, runs;
// only the interface hears fingers. Going on resumes every timer where it stood.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FrameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/input/Touch.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/Tweens.h"

using namespace Engine;

namespace {

/// Moves by its frame time and counts its calls, in every pass.
class Mover : public Behaviour {
public:
    void FixedUpdate() override { ++fixed; }
    void Update() override {
        ++updates;
        x += Time::deltaTime();
        realX += Time::unscaledDeltaTime();
    }
    void LateUpdate() override { ++late; }
    struct Counts {
        int fixed, updates, late;
        double x;
    };
    Counts counts() const { return {fixed, updates, late, x}; }
    int fixed = 0, updates = 0, late = 0;
    double x = 0, realX = 0;
};

Routine CountRealSeconds(double seconds, int* fired) {
    co_await WaitForSecondsRealtime(seconds);
    ++*fired;
}

class LoopPauseTest : public Testing::FrameFixture {
protected:
    void TearDown() override {
        Touch::Get().Reset();
        FrameFixture::TearDown();
    }
};

TEST_F(LoopPauseTest, NothingMovesAndNoTimerRunsWhilePausedAndAllGoOnWhereTheyStood) {
    Mover* mover = GameObject::Create("Mover")->AddComponent<Mover>();
    Time::SetTimeScale(0.1);   // in the dodge's slow motion, with real-time timers beside it
    int realCall = 0, gameCall = 0, routine = 0;
    CallOptions real;
    real.timeMode = TimeMode::Unscaled;
    Scheduler::Get().CallAfter(0.5, [&] { ++realCall; }, real);
    Scheduler::Get().CallAfter(0.05, [&] { ++gameCall; });
    StartRoutine(mover, CountRealSeconds(0.5, &routine));
    float tweened = 0;
    Tweens::Float(0, 1, 1.0, [&](float v) { tweened = v; }).SetUnscaledTime();
    Frames(15);   // a quarter of a real second
    const Mover::Counts before = mover->counts();
    const double time = Time::time(), realTime = Time::unscaledTime();
    const uint64_t steps = Time::fixedStepCount();
    const float tweenedBefore = tweened;
    ASSERT_GT(before.fixed, 0);
    ASSERT_GT(tweenedBefore, 0.0f);

    Loop::SetPaused(true);
    Frames(600);   // ten real seconds
    EXPECT_EQ(mover->updates, before.updates);
    EXPECT_EQ(mover->fixed, before.fixed);
    EXPECT_EQ(mover->late, before.late);
    EXPECT_EQ(mover->x, before.x);
    EXPECT_EQ(Time::time(), time);
    EXPECT_EQ(Time::unscaledTime(), realTime);
    EXPECT_EQ(Time::fixedStepCount(), steps);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.0) << "what draws the paused frame sees no time pass";
    EXPECT_EQ(tweened, tweenedBefore);
    EXPECT_EQ(realCall + gameCall + routine, 0) << "no call or routine came due in ten paused seconds";
    EXPECT_NEAR(Loop::pausedRealSeconds(), 10.0, 1e-9);

    // Going on: the half-second timers owe what was left of them, a quarter of a second.
    Loop::SetPaused(false);
    Frames(14);
    EXPECT_EQ(realCall, 0);
    EXPECT_EQ(routine, 0);
    Frames(2);
    EXPECT_EQ(realCall, 1);
    EXPECT_EQ(routine, 1);
    EXPECT_GT(mover->updates, before.updates);
    EXPECT_NEAR(mover->realX, 0.5 + 1.0 / 60.0, 1e-9);
    EXPECT_NEAR(Loop::pausedRealSeconds(), 10.0, 1e-9) << "only paused frames count as paused";
}

TEST_F(LoopPauseTest, PausedFingersReachTheInterfaceAloneAndResetEndsThePause) {
    Touch& touch = Touch::Get();
    int scene = 0, interface = 0;
    touch.SubscribeDown([&](const Finger&) { ++scene; });
    touch.MarkInterface(touch.SubscribeDown([&](const Finger&) { ++interface; }));
    Loop::SetPaused(true);
    touch.InjectDown(0, {10, 10});
    Frames(1);
    EXPECT_EQ(scene, 0) << "a paused scene hears no tap";
    EXPECT_EQ(interface, 1) << "the pause panel's buttons do";
    touch.InjectUp(0);
    Frames(1);

    Loop::Reset();
    EXPECT_FALSE(Loop::paused());
    touch.InjectDown(1, {10, 10});
    Frames(1);
    EXPECT_EQ(scene, 1);
    EXPECT_EQ(interface, 2);
}

} // namespace
