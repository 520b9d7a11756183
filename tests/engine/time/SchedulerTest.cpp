#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/FrameFixture.h"
#include "engine/time/Scheduler.h"

using namespace Engine;

namespace {

class SchedulerTest : public Testing::FrameFixture {
protected:
    Scheduler& s = Scheduler::Get();
};

class Caller : public Behaviour {
public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

} // namespace

TEST_F(SchedulerTest, FiresOnTheFrameThatReachesTheDelayNeverBefore) {
    struct Case {
        const char* name;
        double delay;
        std::vector<double> frames;
        int firesOnFrame;   // 1-based; 0: not within the frames
    };
    const Case cases[] = {
        {"0.05 steps reach 0.2 on the fourth", 0.2, {0.05, 0.05, 0.05, 0.05, 0.05}, 4},
        {"one 0.2 frame", 0.2, {0.2}, 1},
        {"0.05 is not 0.2", 0.2, {0.05}, 0},
        {"0.1 steps summing short in binary", 0.3, {0.1, 0.1, 0.1}, 3},
        {"sixtieths reach 0.5 on the thirtieth", 0.5, std::vector<double>(31, 1.0 / 60), 30},
        {"past the delay in one go", 0.2, {0.15, 0.3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loop::Reset();
        int firedOn = 0;
        s.CallAfter(c.delay, [&] { firedOn = static_cast<int>(Time::frameCount()); });
        for (double f : c.frames) Loop::Tick(f);
        EXPECT_EQ(firedOn, c.firesOnFrame);
    }
}

TEST_F(SchedulerTest, ScaledAndUnscaledCallsAtTinyAndZeroTimeScales) {
    struct Case {
        double scale;
        TimeMode mode;
        double delay;
        int firesOnFrame;   // of frames of 1/60 real second; 0: not within 600
    };
    const Case cases[] = {
        {0.0, TimeMode::Scaled, 0.001, 0},
        {0.0, TimeMode::Unscaled, 0.5, 30},
        {1.0 / 3000, TimeMode::Scaled, 0.001, 180},   // 3 real seconds
        {1.0 / 3000, TimeMode::Unscaled, 0.5, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TimeModeName(c.mode)) + " at scale " + std::to_string(c.scale));
        Loop::Reset();
        Time::SetTimeScale(c.scale);
        int firedOn = 0;
        s.CallAfter(c.delay, [&] { firedOn = static_cast<int>(Time::frameCount()); }, {.timeMode = c.mode});
        for (int i = 0; i < 600 && !firedOn; ++i) Frames(1);
        EXPECT_EQ(firedOn, c.firesOnFrame);
    }
}

TEST_F(SchedulerTest, ZeroDelayRunsInTheNextPassOfItsSegment) {
    std::vector<std::string> log;
    auto* caller = GameObject::Create("caller")->AddComponent<Caller>();
    caller->onUpdate = [&] {
        if (Time::frameCount() != 1) return;
        // From Update: this frame's update and late passes are the next ones.
        s.CallAfter(0, [&] {
            log.push_back("update " + std::to_string(Time::frameCount()));
            // From inside the update pass: the next update pass is next frame's.
            s.CallAfter(0, [&] { log.push_back("nested " + std::to_string(Time::frameCount())); });
        });
        s.CallAfter(0, [&] { log.push_back("late " + std::to_string(Time::frameCount())); },
                    {.segment = UpdateSegment::LateUpdate});
        s.CallAfter(0, [&] { log.push_back("fixed " + std::to_string(Time::frameCount())); },
                    {.segment = UpdateSegment::FixedUpdate});
    };
    Loop::Tick(0.02);
    Loop::Tick(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"update 1", "late 1", "fixed 2", "nested 2"}));

    // At time scale 0 there are no fixed steps, but update calls still run.
    Time::SetTimeScale(0);
    bool fixedRan = false, updateRan = false;
    s.CallAfter(0, [&] { fixedRan = true; }, {.segment = UpdateSegment::FixedUpdate});
    s.CallAfter(0, [&] { updateRan = true; });
    Loop::Tick(0.02);
    EXPECT_TRUE(updateRan);
    EXPECT_FALSE(fixedRan);
}

TEST_F(SchedulerTest, FixedCallsCountFixedStepsAndSlowCallsWaitForTheSlowPass) {
    int fixedStepAtFire = -1;
    s.CallAfter(0.04, [&] { fixedStepAtFire = static_cast<int>(Time::fixedStepCount()); },
                {.segment = UpdateSegment::FixedUpdate});
    int slowFrame = 0;
    s.CallAfter(0, [&] { slowFrame = static_cast<int>(Time::frameCount()); }, {.segment = UpdateSegment::SlowUpdate});
    Frames(40);   // 0.02 fixed steps, 1/60 frames
    EXPECT_EQ(fixedStepAtFire, 2);
    EXPECT_EQ(slowFrame, 30);   // the first slow pass, half a real second in
}

TEST_F(SchedulerTest, CallsDueTogetherRunInTheOrderTheyWereMade) {
    std::vector<int> order;
    s.CallAfter(0.3, [&] { order.push_back(1); });
    s.CallAfter(0.1, [&] { order.push_back(2); });
    s.CallAfter(0.2, [&] { order.push_back(3); }, {.timeMode = TimeMode::Unscaled});
    s.CallAfter(0.2, [&] { order.push_back(4); });
    Loop::Tick(0.3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SchedulerTest, CancelByHandleAndAllAtOnce) {
    int fired = 0;
    TimerHandle c;
    // A call may cancel a later one that is due in the same pass.
    s.CallAfter(0.05, [&] { EXPECT_TRUE(s.Cancel(c)); });
    TimerHandle a = s.CallAfter(0.1, [&] { ++fired; });
    TimerHandle b = s.CallAfter(0.1, [&] { ++fired; });
    c = s.CallAfter(0.1, [&] { fired += 100; });
    EXPECT_TRUE(s.IsPending(a));
    EXPECT_TRUE(s.Cancel(a));
    EXPECT_FALSE(s.Cancel(a));
    Loop::Tick(0.1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(s.IsPending(b));
    EXPECT_FALSE(s.Cancel(b));   // a handle of a call that ran is stale and harmless

    // Empty callbacks schedule nothing.
    EXPECT_FALSE(s.CallAfter(0.1, nullptr).IsValid());

    // CancelAll from inside a pass stops the rest of that pass too.
    fired = 0;
    s.CallAfter(0.1, [&] {
        ++fired;
        s.CancelAll();
    });
    s.CallAfter(0.1, [&] { ++fired; });
    s.CallAfter(5.0, [&] { ++fired; });
    Loop::Tick(0.1);
    Loop::Tick(10);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(s.PendingCount(), 0u);
}

TEST_F(SchedulerTest, OwnerBoundCallDiesWithItsOwner) {
    GameObject* owner = GameObject::Create("owner");
    GameObject* child = GameObject::Create("child", owner->transform());
    auto* component = child->AddComponent<Caller>();
    int boundToObject = 0, boundToComponent = 0, unbound = 0;
    s.CallAfter(0.5, [&] { ++boundToObject; }, {.owner = owner});
    s.CallAfter(0.5, [&] { ++boundToComponent; }, {.owner = component});
    s.CallAfter(0.5, [&] { ++unbound; });
    EXPECT_EQ(s.PendingCount(), 3u);

    Loop::Tick(0.1);
    Destroy(owner);   // marks the child and its component too
    EXPECT_EQ(s.PendingCount(), 1u);   // cancelled at once, not at the end of the frame
    Loop::Tick(0.3);
    Loop::Tick(0.3);
    EXPECT_EQ(boundToObject, 0);
    EXPECT_EQ(boundToComponent, 0);
    EXPECT_EQ(unbound, 1);

    // An owner that is already gone gets nothing scheduled.
    GameObject* gone = GameObject::Create("gone");
    Destroy(gone);
    EXPECT_FALSE(s.CallAfter(0.1, [] {}, {.owner = gone}).IsValid());
}

TEST_F(SchedulerTest, AThrowingCallKeepsTheOthersOfItsPass) {
    std::vector<int> ran;
    s.CallAfter(0.1, [&] { ran.push_back(1); });
    s.CallAfter(0.1, [] { throw std::runtime_error("boom"); });
    s.CallAfter(0.1, [&] { ran.push_back(3); });
    EXPECT_THROW(Loop::Tick(0.1), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    Loop::Tick(0.01);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}
