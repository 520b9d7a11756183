/*
 * Checks two trackers whose tokens end by themselves after a time and then run a time-out
 * callback. TimedStateTracker takes a duration, and its Update takes the time that has passed
 * since the last call. Internal::TimedStateTracker takes a start time and a maximum duration, and
 * its Update takes the current time. The time-out callbacks may stop or start tokens while Update
 * is still going through them, and several tests depend on that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state/TimedStateTracker.h"

using namespace Tolvar::Core;

namespace {

template <class E, class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception>";
}

TEST(TimedStateTracker, APausedTokenWaitsUntilUnpaused) {
    TimedStateTracker<std::string> tracker;
    int timeOuts = 0, inactive = 0;
    tracker.OnStateInactive().Subscribe([&] { ++inactive; });
    tracker.Pause();
    // The token starts while the tracker is paused, so the five updates below use up none of its 2
    // units. After Unpause it takes two more steps of 1 to end it.
    auto token = tracker.StartState("slow", 2, [&] { ++timeOuts; });

    for (int i = 0; i < 5; ++i) tracker.Update(1);
    EXPECT_TRUE(tracker.IsActive());
    EXPECT_EQ(timeOuts, 0);

    tracker.Unpause();
    tracker.Update(1);
    EXPECT_TRUE(tracker.IsActive());
    tracker.Update(1);
    EXPECT_FALSE(tracker.IsActive());
    EXPECT_EQ(timeOuts, 1);
    EXPECT_EQ(inactive, 1);
    tracker.Update(1);
    EXPECT_EQ(timeOuts, 1);

    EXPECT_EQ(MessageOf<InvalidOperationException>([&] { tracker.StopState(token); }),
              "The token was not obtain by this tracker or already has been stopped.");
    EXPECT_THROW(tracker.StopState(nullptr), ArgumentNullException);
}

TEST(TimedStateTracker, ARejectedTimeStartsNothing) {
    TimedStateTracker<int> tracker;
    int active = 0;
    tracker.OnStateActive().Subscribe([&] { ++active; });
    try {
        // The time is checked before anything is announced or listed, so a refused call raises no
        // OnStateActive.
        tracker.StartState(1, -1);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Must be non-negative");
    }
    EXPECT_FALSE(tracker.IsActive());
    EXPECT_EQ(active, 0);
}

TEST(TimedStateTracker, TimeOutsThatStopOrStartTokensMidPass) {
    TimedStateTracker<int> tracker;
    std::vector<std::string> calls;
    StateTokenPtr<int> second, late;
    tracker.StartState(1, 1, [&] {
        calls.push_back("first");
        // The pass of length 1 makes both tokens due, but stopping the second here keeps its
        // callback from running. The lambda captures second by reference because it is assigned
        // only after this token has been started.
        tracker.StopState(second);  // also due in this pass
        // With 0.5 to run, this token would expire at once if the current step of 1 were applied
        // to it. It stays listed and ends in the next Update(0.5f).
        late = tracker.StartState(3, 0.5f, [&] { calls.push_back("late"); });
    });
    second = tracker.StartState(2, 1, [&] { calls.push_back("second"); });
    auto stopped = tracker.StartState(4, 1, [&] { calls.push_back("stopped early"); });
    // An explicit stop does not count as a time-out, so "stopped early" never shows up in calls.
    tracker.StopState(stopped);

    tracker.Update(1);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    ASSERT_EQ(tracker.ActiveTokens().size(), 1u);  // the late one, not advanced by the pass it joined
    EXPECT_EQ(tracker.ActiveTokens()[0]->State(), 3);

    tracker.Update(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    EXPECT_FALSE(tracker.IsActive());
}

TEST(InternalTimedStateTracker, ExpiresWhenTheElapsedTimeReachesTheMaximum) {
    Internal::TimedStateTracker<std::string> tracker;
    int timeOuts = 0, active = 0, inactive = 0;
    tracker.OnStateActive().Subscribe([&] { ++active; });
    tracker.OnStateInactive().Subscribe([&] { ++inactive; });
    // Starts at time 10 and may last 2, so it is due at 12. At 11.99 it is still active; at
    // exactly 12 the elapsed time equals the maximum, and that is enough to end it.
    auto token = tracker.StartState("dodge", 10, 2, [&] { ++timeOuts; });
    EXPECT_EQ(token->State(), "dodge");
    EXPECT_EQ(active, 1);

    tracker.Update(11.99f);
    EXPECT_TRUE(tracker.IsActive());
    tracker.Update(12);
    EXPECT_FALSE(tracker.IsActive());
    EXPECT_EQ(timeOuts, 1);
    EXPECT_EQ(inactive, 1);

    EXPECT_EQ(MessageOf<InvalidOperationException>([&] { tracker.StopState(token); }), "The token is not active.");
}

TEST(InternalTimedStateTracker, TokensAreCheckedAndWrappedAfresh) {
    Internal::TimedStateTracker<int> tracker;
    StateTracker<int> plain;
    auto token = tracker.StartState(5, 0, 100);

    // A null token gives InvalidOperationException here, while the countdown tracker above throws
    // ArgumentNullException.
    EXPECT_EQ(MessageOf<InvalidOperationException>([&] { tracker.StopState(nullptr); }), "Invalid token");
    EXPECT_EQ(MessageOf<InvalidOperationException>([&] { tracker.StopState(plain.StartState(5)); }),
              "Invalid token");

    auto first = tracker.ActiveTokens(), second = tracker.ActiveTokens();
    ASSERT_EQ(first.size(), 1u);
    // The wrappers are built anew for each call, so comparing pointers says nothing about whether
    // two tokens stand for the same state.
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(first[0]->State(), 5);

    tracker.StopState(first[0]);  // any wrapper of the same state stops it
    EXPECT_FALSE(tracker.IsActive());
}

TEST(InternalTimedStateTracker, ATimeOutMayStopAnotherDueState) {
    Internal::TimedStateTracker<int> tracker;
    std::vector<int> timedOut;
    StateTokenPtr<int> b;
    tracker.StartState(1, 0, 1, [&] {
        timedOut.push_back(1);
        // At time 5 all three states are overdue. State 2 is stopped from the callback of state 1,
        // so the pass has to skip it without throwing and still reach state 3.
        tracker.StopState(b);
    });
    b = tracker.StartState(2, 0, 1, [&] { timedOut.push_back(2); });
    tracker.StartState(3, 0, 1, [&] { timedOut.push_back(3); });

    EXPECT_NO_THROW(tracker.Update(5));
    EXPECT_EQ(timedOut, (std::vector<int>{1, 3}));
    EXPECT_FALSE(tracker.IsActive());
}

} // namespace
