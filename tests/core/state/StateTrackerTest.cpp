/*
 * Checks that a state tracker reports the change from idle to active and back once, however many
 * tokens are started in between, and that it refuses tokens it cannot stop. StartState hands out a
 * token, and that same token must go back to StopState. The handlers also sample the tracker while
 * an event is being raised, which pins down the order of raising and listing.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/state/StateTracker.h"

using namespace Tolvar::Core;

namespace {

// Returns the text of an exception of type E, or a placeholder if nothing was thrown. An exception
// of another type passes through and fails the calling test.
template <class E, class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "<no exception>";
}

// Implements the token interface without coming from a tracker, to reach the check on a token's
// origin.
class ForeignToken : public IStateToken<int> {
public:
    const int& State() const override { return value; }
    int value = 1;
};

TEST(StateTracker, FirstStartAndLastStopAreReportedOnce) {
    StateTracker<int> tracker;
    int active = 0, inactive = 0;
    // This and the 99 below are values the handler should not produce, so the checks fail if it
    // never runs. OnStateActive is raised before the token is listed, which is why false and 0 are
    // expected.
    bool activeDuringRaise = true;
    size_t listedDuringRaise = 99;
    tracker.OnStateActive.Subscribe([&] {
        ++active;
        activeDuringRaise = tracker.IsActive();
        listedDuringRaise = tracker.ActiveTokens().size();
    });
    tracker.OnStateInactive.Subscribe([&] {
        ++inactive;
        activeDuringRaise = tracker.IsActive();
    });

    auto first = tracker.StartState(1);
    auto second = tracker.StartState(2);
    EXPECT_EQ(active, 1);
    EXPECT_FALSE(activeDuringRaise);
    EXPECT_EQ(listedDuringRaise, 0u);
    ASSERT_EQ(tracker.ActiveTokens().size(), 2u);
    EXPECT_EQ(tracker.ActiveTokens()[0]->State(), 1);
    EXPECT_EQ(tracker.ActiveTokens()[1]->State(), 2);

    tracker.StopState(first);
    EXPECT_EQ(inactive, 0);
    EXPECT_TRUE(tracker.IsActive());

    tracker.StopState(second);
    EXPECT_EQ(inactive, 1);
    EXPECT_FALSE(tracker.IsActive());
    EXPECT_FALSE(activeDuringRaise);

    EXPECT_EQ(MessageOf<InvalidOperationException>([&] { tracker.StopState(second); }),
              "The given token is not active");
    EXPECT_EQ(inactive, 1);
}

TEST(StateTracker, RejectsEmptyForeignAndOtherTrackersTokens) {
    StateTracker<int> tracker, other;
    tracker.StartState(7);
    auto othersToken = other.StartState(7);

    try {
        tracker.StopState(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "token");
    }
    EXPECT_EQ(MessageOf<InvalidOperationException>(
                  [&] { tracker.StopState(std::make_shared<ForeignToken>()); }),
              "The given token is not from this state tracker");
    // Both trackers hold a token with state 7, so an equal state is not enough: the token itself
    // must be in this tracker's list.
    EXPECT_EQ(MessageOf<InvalidOperationException>([&] { tracker.StopState(othersToken); }),
              "The given token is not active");
    EXPECT_EQ(tracker.ActiveTokens().size(), 1u);
    EXPECT_TRUE(other.IsActive());
}

} // namespace
