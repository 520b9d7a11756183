/*
 * Runs coroutines frame by frame and checks on which frame each kind of wait resumes, what stops a
 * routine, and that stopping destroys its coroutine frame. A test starts a routine on a Host,
 * advances the loop with Frames or Loop::Tick, and reads back the frame numbers or log strings
 * that the routine wrote through pointers to the test's locals. Each routine body holds an Alive,
 * so the global count shows whether frames are gone; the fixture zeroes it before a test and
 * expects zero after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FrameFixture.h"
#include "engine/platform/Log.h"
#include "engine/time/Routine.h"

using namespace Engine;

namespace {

class Host : public Behaviour {};

// Counts live routine frames: a frame that is destroyed destroys its Alive.
int g_liveFrames = 0;
struct Alive {
    Alive() { ++g_liveFrames; }
    ~Alive() { --g_liveFrames; }
    // A copy would skip the increment but still decrement on destruction, so the count would fall
    // below the real number.
    Alive(const Alive&) = delete;
};

// The wait is taken by value so that it lives in the coroutine frame; a reference to the caller's
// temporary would dangle once the starting statement ends. The target stays 0 until the resume,
// which the tests read as "not resumed".
template <class Wait> Routine AfterWait(Wait wait, int* resumedOnFrame) {
    Alive alive;
    co_await wait;
    *resumedOnFrame = static_cast<int>(Time::frameCount());
}

// The game's periodic call: one wait, awaited once per period.
Routine Periodically(double period, int times, std::vector<int>* frames) {
    Alive alive;
    // One object serves each pass, so awaiting it has to start the period afresh. If it kept its
    // elapsed time, the second await would be over on the next frame.
    WaitForSeconds wait(period);
    for (int i = 0; i < times; ++i) {
        co_await wait;
        frames->push_back(static_cast<int>(Time::frameCount()));
    }
}

// The name is copied into the frame because the caller's temporary string dies with the starting
// statement. The loop has no exit, so only stopping the routine destroys its Alive.
Routine Forever(std::vector<std::string>* log, std::string name) {
    Alive alive;
    for (;;) {
        co_await WaitForNextFrame();
        log->push_back(name);
    }
}

class RoutineTest : public Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        g_liveFrames = 0;
        go = GameObject::Create("host");
        host = go->AddComponent<Host>();
    }
    // The base tear-down goes first because some tests end with a routine still running, such as
    // "b" in the ordering test; the checks then show that it was destroyed too.
    void TearDown() override {
        FrameFixture::TearDown();
        EXPECT_EQ(g_liveFrames, 0) << "a routine frame outlived the test";
        EXPECT_EQ(Routines::Get().RunningCount(), 0u);
    }
    GameObject* go = nullptr;
    Host* host = nullptr;
};

} // namespace

TEST_F(RoutineTest, WaitsInScaledAndRealTimeAtTinyAndZeroTimeScales) {
    struct Case {
        double scale;
        bool real;
        double seconds;
        int resumesOnFrame;   // frames of 1/60 real second; 0: not within 600
    };
    // 0.001 s at scale 1/3000 takes 0.001 * 3000 = 3 real seconds, or 180 frames.
    const Case cases[] = {
        {0.0, false, 0.001, 0},       {0.0, true, 0.5, 30},
        {1.0 / 3000, false, 0.001, 180}, {1.0 / 3000, true, 0.5, 30},
        {1.0, false, 0.0, 1},         // even a zero wait waits for the next frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.real ? "real" : "scaled") + " at scale " + std::to_string(c.scale));
        // Restarts the frame count, so that each expected number counts from the case's own first
        // frame.
        Loop::Reset();
        Time::SetTimeScale(c.scale);
        int resumed = 0;
        if (c.real) StartRoutine(host, AfterWait(WaitForSecondsRealtime(c.seconds), &resumed));
        else StartRoutine(host, AfterWait(WaitForSeconds(c.seconds), &resumed));
        for (int i = 0; i < 600 && !resumed; ++i) Frames(1);
        EXPECT_EQ(resumed, c.resumesOnFrame);
        // At scale 0 the routine is still waiting here and holds a pointer to this pass's local,
        // so it must go before the local does.
        StopAllRoutines(host);
    }
}

TEST_F(RoutineTest, OneWaitAwaitedAgainRestartsEachTime) {
    // The game's CallMethodPeriodically(action, 1.0, 0.3) runs the action 4 times.
    std::vector<int> frames;
    StartRoutine(host, Periodically(0.3, 4, &frames));
    // Three frames of 0.1 make one period, so four runs end on frame 12; the other 88 frames would
    // expose a fifth.
    Frames(100, 0.1);
    EXPECT_EQ(frames, (std::vector<int>{3, 6, 9, 12}));
    EXPECT_EQ(g_liveFrames, 0);   // finished and destroyed
}

TEST_F(RoutineTest, StopsSilentlyWhenItsBehaviourIsDisabledOrDestroyed) {
    enum class How { DisableBehaviour, DeactivateObject, DeactivateParent, DestroyObject, DestroyBehaviour };
    for (How how : {How::DisableBehaviour, How::DeactivateObject, How::DeactivateParent, How::DestroyObject,
                    How::DestroyBehaviour}) {
        SCOPED_TRACE(static_cast<int>(how));
        GameObject* parent = GameObject::Create("parent");
        GameObject* obj = GameObject::Create("obj", parent->transform());
        auto* b = obj->AddComponent<Host>();
        std::vector<std::string> log;
        RoutineHandle h = StartRoutine(b, Forever(&log, "tick"));
        Frames(2);
        EXPECT_EQ(log.size(), 2u);
        switch (how) {
            case How::DisableBehaviour: b->SetEnabled(false); break;
            case How::DeactivateObject: obj->SetActive(false); break;
            case How::DeactivateParent: parent->SetActive(false); break;
            case How::DestroyObject: Destroy(obj); break;
            case How::DestroyBehaviour: Destroy(b); break;
        }
        EXPECT_FALSE(IsRoutineRunning(h));   // at once, not at the end of the frame
        EXPECT_EQ(g_liveFrames, 0);          // its frame is gone
        Frames(3);
        EXPECT_EQ(log.size(), 2u);           // and nothing more ran
        if (how == How::DisableBehaviour) {
            b->SetEnabled(true);   // re-enabling does not bring it back
            Frames(2);
            EXPECT_EQ(log.size(), 2u);
        }
        DestroyImmediate(parent);
    }
}

TEST_F(RoutineTest, ARoutineThatDisablesItsOwnObjectRunsToItsNextWaitThenStops) {
    std::vector<std::string> log;
    // Captures nothing: a coroutine lambda's captures live in the lambda object, while its
    // parameters are copied into the frame.
    auto body = [](GameObject* obj, std::vector<std::string>* log) -> Routine {
        Alive alive;
        co_await WaitForNextFrame();
        // The frame is executing at this point and cannot be destroyed under itself, so the stop
        // takes effect at the next co_await.
        obj->SetActive(false);
        log->push_back("after disabling");   // same resume: still runs
        co_await WaitForNextFrame();
        log->push_back("never");
    };
    StartRoutine(host, body(go, &log));
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"after disabling"}));
    EXPECT_EQ(g_liveFrames, 0);
}

TEST_F(RoutineTest, ResumeInTheOrderTheyWereStarted) {
    std::vector<std::string> log;
    auto* other = GameObject::Create("other")->AddComponent<Host>();
    StartRoutine(other, Forever(&log, "a"));
    StartRoutine(host, Forever(&log, "b"));
    StartRoutine(other, Forever(&log, "c"));
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    StopAllRoutines(other);
    Frames(1);
    EXPECT_EQ(log.back(), "b");
    EXPECT_EQ(Routines::Get().RunningCountOf(host), 1u);
}

TEST_F(RoutineTest, StopByHandleAndWaitUntilAPredicate) {
    bool ready = false;
    int resumed = 0;
    StartRoutine(host, AfterWait(WaitUntil([&] { return ready; }), &resumed));
    std::vector<std::string> log;
    RoutineHandle forever = StartRoutine(host, Forever(&log, "x"));
    Frames(3);
    EXPECT_EQ(resumed, 0);
    ready = true;
    // The predicate holds a reference to ready, so the change is seen on the next frame, the
    // fourth.
    Frames(1);
    EXPECT_EQ(resumed, 4);
    EXPECT_TRUE(StopRoutine(forever));
    EXPECT_FALSE(StopRoutine(forever));
    Frames(1);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(RoutineTest, StartingOnAnInactiveBehaviourIsRefusedWithALogLine) {
    LogCapture capture;
    host->SetEnabled(false);
    int resumed = 0;
    RoutineHandle h = StartRoutine(host, AfterWait(WaitForNextFrame(), &resumed));
    EXPECT_FALSE(h.IsValid());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "cannot start a routine on 'host'"));
    EXPECT_EQ(g_liveFrames, 0);   // never ran, frame destroyed
    EXPECT_FALSE(StartRoutine(nullptr, AfterWait(WaitForNextFrame(), &resumed)).IsValid());
}

TEST_F(RoutineTest, FixedStepAndEndOfFrameWaits) {
    Time::SetFixedDeltaTime(0.02);
    std::vector<std::string> log;
    auto body = [](std::vector<std::string>* log) -> Routine {
        Alive alive;
        co_await WaitForFixedUpdate();
        log->push_back("step " + std::to_string(Time::fixedStepCount()));
        co_await WaitForFixedUpdate();   // not the same step again
        log->push_back("step " + std::to_string(Time::fixedStepCount()));
        co_await WaitForEndOfFrame();
        log->push_back("end " + std::to_string(Time::frameCount()));
        co_await WaitForEndOfFrame();    // awaited at the end of a frame: the next one's
        log->push_back("end " + std::to_string(Time::frameCount()));
    };
    StartRoutine(host, body(&log));
    Loop::Tick(0.04);   // two steps in one frame
    // Shorter than a fixed step, so this frame adds no step and only reaches its end.
    Loop::Tick(0.001);
    EXPECT_EQ(log, (std::vector<std::string>{"step 1", "step 2", "end 1", "end 2"}));
}
