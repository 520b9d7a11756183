/*
 * Checks when an observed value notifies its subscribers, and how the subscriber list behaves when
 * it is edited between notifications, during one, or from several threads. The tests register
 * lambdas on OnValueChange, change the value, and compare a counter or a Recorder's list with the
 * expected calls. The callbacks take no argument, so those that record a number read it from the
 * value themselves, and it is the value at the moment of the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/state/ObservedValue.h"

using Tolvar::Core::ObservedValue;

namespace {

struct Recorder {
    std::vector<std::string> calls;
    void Add(const std::string& who, int value) { calls.push_back(who + std::to_string(value)); }
};

TEST(ObservedValue, EqualValuesAndSilentStoresNotifyNobody) {
    ObservedValue<int> value(3);
    int notified = 0;
    value.OnValueChange.Subscribe([&] { ++notified; });

    value.SetValue(3);
    EXPECT_EQ(notified, 0);

    value.SetSilently(5);
    EXPECT_EQ(value.Value(), 5);
    EXPECT_EQ(notified, 0);
    value.SetValue(5);  // same as the silently stored value
    EXPECT_EQ(notified, 0);

    value.SetValue(6);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(value.Value(), 6);
}

TEST(ObservedValue, NestedSetRunsACompleteNotificationBeforeTheRemainingSubscribers) {
    ObservedValue<int> value(0);
    Recorder rec;
    value.OnValueChange.Subscribe([&] {
        rec.Add("A", value.Value());
        // The nested set notifies all three subscribers before the outer notification goes on. A
        // records A1, the inner pass gives A2, B2, C2, and then B and C get their outer calls,
        // where they already read 2 and never see 1.
        if (value.Value() == 1) value.SetValue(2);
    });
    value.OnValueChange.Subscribe([&] { rec.Add("B", value.Value()); });
    value.OnValueChange.Subscribe([&] { rec.Add("C", value.Value()); });

    value.SetValue(1);

    EXPECT_EQ(rec.calls, (std::vector<std::string>{"A1", "A2", "B2", "C2", "B2", "C2"}));
    EXPECT_EQ(value.Value(), 2);
}

TEST(ObservedValue, ChangesToTheListDuringANotificationApplyToTheNextOne) {
    ObservedValue<int> value(0);
    Recorder rec;
    Tolvar::Core::Subscription late, doomed;
    value.OnValueChange.Subscribe([&] {
        rec.Add("A", value.Value());
        // The first pass works on the list as it stood when it began: Doomed is still called
        // although A has just removed it, and Late has to wait for the second set. The check on
        // late keeps the second pass from registering it again.
        if (!late) late = value.OnValueChange.Subscribe([&] { rec.Add("Late", value.Value()); });
        value.OnValueChange.Unsubscribe(doomed);
    });
    doomed = value.OnValueChange.Subscribe([&] { rec.Add("Doomed", value.Value()); });

    value.SetValue(1);
    value.SetValue(2);

    EXPECT_EQ(rec.calls, (std::vector<std::string>{"A1", "Doomed1", "A2", "Late2"}));
}

TEST(ObservedValue, UnsubscribeByOwnerRemovesItsLastRegistrationOnly) {
    ObservedValue<int> value(0);
    Recorder rec;
    int owner = 0, stranger = 0;
    value.OnValueChange.Subscribe([&] { rec.Add("first", value.Value()); }, &owner);
    value.OnValueChange.Subscribe([&] { rec.Add("other", value.Value()); });
    value.OnValueChange.Subscribe([&] { rec.Add("second", value.Value()); }, &owner);

    // The address of owner is the key. The newest registration under it goes first, so "second" is
    // dropped and "first" stays until the same call is repeated; a third call finds nothing and
    // returns false.
    EXPECT_TRUE(value.OnValueChange.Unsubscribe(&owner));
    EXPECT_FALSE(value.OnValueChange.Unsubscribe(&stranger));
    // A default handle matches no registration, not even "other", which was added without an
    // owner.
    EXPECT_FALSE(value.OnValueChange.Unsubscribe(Tolvar::Core::Subscription{}));
    value.SetValue(1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"first1", "other1"}));

    EXPECT_TRUE(value.OnValueChange.Unsubscribe(&owner));
    EXPECT_FALSE(value.OnValueChange.Unsubscribe(&owner));
    value.SetValue(2);
    EXPECT_EQ(rec.calls.back(), "other2");
    EXPECT_EQ(value.OnValueChange.Count(), 1u);
}

TEST(ObservedValue, RegistrationsFromManyThreadsAreNeverLost) {
    ObservedValue<int> value(0);
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto s = value.OnValueChange.Subscribe([&] { ++calls; });
                // Odd values of i unsubscribe again, so a thread keeps 100 of its 200
                // registrations and eight threads keep 800.
                if (i % 2) value.OnValueChange.Unsubscribe(s);
            }
        });
    for (auto& t : threads) t.join();

    EXPECT_EQ(value.OnValueChange.Count(), 8u * 100u);
    value.SetValue(1);
    EXPECT_EQ(calls.load(), 8 * 100);
}

} // namespace
