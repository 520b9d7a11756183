/*
 * Drives a countdown clock by hand through Update, so the tests need no real waiting and can
 * compare remainders exactly. CountedClock attaches a counter to both events before any time is
 * set, which shows how often they fire as well as the state they leave. The usual sequence is
 * Reset, Unpause, Update: a clock starts paused, and once expired it stays done until the next
 * Reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/state/Clock.h"
#include "core/util/Exceptions.h"
#include "engine/platform/Log.h"

using namespace Tolvar::Core;

namespace {

// Both callbacks capture `this`, so a copied or moved instance could leave them counting in the
// old object; keep it as a plain local.
struct CountedClock {
    Clock clock;
    int secondsChanged = 0;
    int expired = 0;
    CountedClock() {
        clock.OnSecondsChanged.Subscribe([this] { ++secondsChanged; });
        clock.OnClockExpired.Subscribe([this] { ++expired; });
    }
};

TEST(Clock, CountsDownInWholeSecondsAndExpiresOnce) {
    CountedClock c;
    EXPECT_TRUE(c.clock.IsPaused());

    c.clock.Reset(2.5f);
    // Whole seconds round up: 2.5 reads as 3, and the 1.9 left after the next update reads as 2.
    EXPECT_EQ(c.clock.TimeInSeconds(), 3);
    EXPECT_EQ(c.secondsChanged, 1);

    c.clock.Unpause();
    c.clock.Update(0.6f);
    EXPECT_EQ(c.clock.TimeInSeconds(), 2);
    EXPECT_EQ(c.secondsChanged, 2);
    EXPECT_FALSE(c.clock.IsDone());

    // Overshoots the 1.9 left by 0.1; the time must stop at exactly 0, not go negative.
    c.clock.Update(2);
    EXPECT_TRUE(c.clock.IsDone());
    EXPECT_EQ(c.clock.Time(), 0.0f);
    EXPECT_EQ(c.clock.TimeInSeconds(), 0);
    EXPECT_EQ(c.expired, 1);

    c.clock.Update(1);  // done: nothing more
    EXPECT_EQ(c.expired, 1);
}

TEST(Clock, PausedClockIgnoresUpdatesAndResetKeepsThePause) {
    CountedClock c;
    c.clock.Reset(1);
    c.clock.Update(5);
    EXPECT_EQ(c.clock.Time(), 1.0f);

    c.clock.Unpause();
    c.clock.Update(5);
    ASSERT_TRUE(c.clock.IsDone());
    // Pausing after expiry lets the next Reset show that it clears the done state but not the
    // pause.
    c.clock.Pause();

    c.clock.Reset(2);
    EXPECT_FALSE(c.clock.IsDone());
    EXPECT_TRUE(c.clock.IsPaused());
    c.clock.Update(1);
    EXPECT_EQ(c.clock.Time(), 2.0f);
    c.clock.Unpause();
    c.clock.Update(1);
    EXPECT_EQ(c.clock.Time(), 1.0f);
}

TEST(Clock, RemovingTimeEndsTheClockAtOnceAndOnlyOnce) {
    CountedClock c;
    c.clock.Reset(3);
    c.clock.AddTime(-5);  // works while paused too

    EXPECT_TRUE(c.clock.IsDone());
    EXPECT_EQ(c.clock.Time(), 0.0f);
    EXPECT_EQ(c.clock.TimeInSeconds(), 0);  // not the 3 it showed before
    EXPECT_EQ(c.expired, 1);

    c.clock.AddTime(-1);
    // Adding time does not revive an expired clock.
    c.clock.AddTime(4);
    EXPECT_EQ(c.expired, 1);
    EXPECT_TRUE(c.clock.IsDone());
    EXPECT_EQ(c.clock.Time(), 0.0f);
}

TEST(Clock, AddedTimeExtendsARunningClock) {
    CountedClock c;
    c.clock.Reset(1);
    c.clock.Unpause();
    c.clock.AddTime(2);
    EXPECT_EQ(c.clock.TimeInSeconds(), 3);
    c.clock.Update(2.5f);
    EXPECT_FALSE(c.clock.IsDone());
    c.clock.Update(0.5f);
    EXPECT_TRUE(c.clock.IsDone());
}

TEST(Clock, RejectsNegativeAndNaNStartTimes) {
    Clock clock;
    // NaN needs its own case because `NaN < 0` is false, so a simple negative check would accept
    // it.
    for (float bad : {-0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        try {
            clock.Reset(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ArgumentException& e) {
            EXPECT_STREQ(e.what(), "Must be non-negative");
            EXPECT_EQ(e.ParamName(), "startTime");
        }
    }
    EXPECT_EQ(clock.Time(), 0.0f);
}

TEST(Clock, ExpiryWithNobodyListeningIsLogged) {
    Engine::LogCapture capture;
    Clock clock;
    clock.Reset(1);
    clock.Unpause();
    clock.Update(1);
    EXPECT_TRUE(clock.IsDone());
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Info, "<b>OnClockExpired</b>"));

    // Drops the first clock's message, so the zero count below covers only the clock that has a
    // listener.
    capture.Clear();
    CountedClock c;
    c.clock.Reset(1);
    c.clock.Unpause();
    c.clock.Update(1);
    EXPECT_EQ(c.expired, 1);
    EXPECT_EQ(capture.Count("OnClockExpired"), 0u);
}

} // namespace
