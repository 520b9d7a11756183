/*
 * Checks a generic pool that creates its objects up front, lends them out, and can grow or shrink.
 * The objects are plain integers, and the pool's callbacks write to a call list and to a map of
 * awake flags, so the tests can see which object was woken, put to sleep or killed, and in what
 * order. The tests often clear the call list after the setup so that it holds just the calls under
 * test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/util/Exceptions.h"
#include "core/util/Pool.h"

using namespace Tolvar::Core;

namespace {

// Pooled objects are plain ids; the fixture tracks what the callbacks did to each.
class PoolTest : public ::testing::Test {
protected:
    int nextId = 1;
    // A killed id is erased, so the size of the map is the number of living objects, and a true
    // entry marks one that is handed out.
    std::map<int, bool> awake;
    std::vector<std::string> calls;

    Pool<int> Make(int count) {
        // The callbacks are passed in the order create, kill, wake, sleep. Three of them take the
        // same argument, so swapping two would still compile.
        return Pool<int>(
            count, [this] { return nextId++; },
            [this](int id) {
                calls.push_back("kill" + std::to_string(id));
                awake.erase(id);
            },
            [this](int id) {
                calls.push_back("wake" + std::to_string(id));
                awake[id] = true;
            },
            [this](int id) {
                calls.push_back("sleep" + std::to_string(id));
                awake[id] = false;
            });
    }
};

TEST_F(PoolTest, HandsOutEveryObjectThenRefuses) {
    auto pool = Make(2);
    // New objects are put to sleep as part of filling the pool, so none starts out awake.
    EXPECT_EQ(calls, (std::vector<std::string>{"sleep1", "sleep2"}));

    int a = pool.GetNewObject();
    int b = pool.GetNewObject();
    EXPECT_NE(a, b);
    EXPECT_TRUE(awake[a] && awake[b]);
    EXPECT_FALSE(pool.IsObjectAvailable());
    try {
        pool.GetNewObject();
        ADD_FAILURE() << "no exception";
    } catch (const InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "No items in pool");
    }
}

TEST_F(PoolTest, ReleasingTwiceOrReleasingAStrangerChangesNothing) {
    auto pool = Make(2);
    int a = pool.GetNewObject();
    int b = pool.GetNewObject();

    pool.Release(a);
    EXPECT_FALSE(awake[a]);
    EXPECT_EQ(pool.AwakeCount(), 1);
    calls.clear();
    // Neither an object already asleep nor an unknown id may reach the sleep callback or lower the
    // awake count. If a were queued twice, the pool would still have an object to give after the
    // next GetNewObject.
    pool.Release(a);
    pool.Release(999);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(pool.AwakeCount(), 1);

    EXPECT_EQ(pool.GetNewObject(), a);  // exactly one available again
    EXPECT_FALSE(pool.IsObjectAvailable());
    EXPECT_TRUE(awake[b]);
}

TEST_F(PoolTest, DecCapacityKillsTheTailAwakeOrNot) {
    struct Case {
        int created, inUse, decrement;
        int capacityAfter;
    };
    // The fields are objects created, objects in use, decrement, and capacity afterwards. Taking
    // 10 from 3 stops at 0, and a decrement of -4 leaves 2 unchanged instead of growing the pool.
    for (Case c : {Case{3, 1, 10, 0}, Case{3, 3, 1, 2}, Case{3, 0, 0, 3}, Case{2, 1, -4, 2}}) {
        SCOPED_TRACE(testing::Message() << c.created << " objects, " << c.inUse << " in use, -" << c.decrement);
        // Both are reset before the pool is made, since making it already draws ids and fills the
        // map.
        nextId = 1;
        awake.clear();
        auto pool = Make(c.created);
        for (int i = 0; i < c.inUse; ++i) pool.GetNewObject();
        calls.clear();

        pool.DecCapacity(c.decrement);

        EXPECT_EQ(pool.Capacity(), c.capacityAfter);
        EXPECT_EQ(static_cast<int>(awake.size()), c.capacityAfter);
        int killed = 0;
        // rfind with position 0 matches only at the start of the text, so this adds 1 for a kill
        // entry and 0 for the others.
        for (const auto& call : calls) killed += call.rfind("kill", 0) == 0;
        EXPECT_EQ(killed, c.created - c.capacityAfter);
        // Every object left over is still either handed out or available.
        int inUseLeft = 0;
        for (auto [id, isAwake] : awake) inUseLeft += isAwake;
        // The awake count must drop along with killed objects that were in use: in the case 3, 3,
        // 1 it goes from 3 to 2.
        EXPECT_EQ(pool.AwakeCount(), inUseLeft);
    }
}

TEST_F(PoolTest, AnObjectInUseIsPutToSleepBeforeItIsKilled) {
    auto pool = Make(1);
    int a = pool.GetNewObject();
    calls.clear();
    pool.DecCapacity(1);
    // An object in use gets its sleep callback before the kill, so kill code can rely on finding
    // it asleep.
    EXPECT_EQ(calls, (std::vector<std::string>{"sleep" + std::to_string(a), "kill" + std::to_string(a)}));
    EXPECT_FALSE(pool.IsObjectAvailable());

    // A pool shrunk to nothing can grow again: two new objects are created and are available at
    // once.
    pool.IncCapacity(2);
    EXPECT_EQ(pool.Capacity(), 2);
    EXPECT_TRUE(pool.IsObjectAvailable());
}

} // namespace
