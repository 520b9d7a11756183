#include <gtest/gtest.h>

#include <vector>

#include "engine/core/InstanceList.h"

using namespace Engine;

namespace {
struct Item {
    int id;
};
using Items = InstanceList<Item>;
}

// Removals in any order, in bulk (past the point where the list closes its gaps
// on its own) and of what is not there: the rest stays, in the order it came.
TEST(InstanceList, RemovalsKeepTheOthersInOrderWithoutGaps) {
    std::vector<Item> items(300);
    for (int i = 0; i < 300; ++i) {
        items[i].id = i;
        Items::Add(&items[i]);
    }
    Item stranger{-1};
    Items::Remove(&stranger);
    for (int i = 0; i < 300; ++i)
        if (i % 3 != 1) Items::Remove(&items[i]);
    Items::Remove(&items[0]);   // twice
    Item late{300};
    Items::Add(&late);
    std::vector<int> ids;
    for (Item* p : Items::All()) {
        ASSERT_NE(p, nullptr);
        ids.push_back(p->id);
    }
    std::vector<int> expected;
    for (int i = 1; i < 300; i += 3) expected.push_back(i);
    expected.push_back(300);
    EXPECT_EQ(ids, expected);
    Items::Remove(&items[1]);
    Items::Remove(&late);
    EXPECT_EQ(Items::All().front()->id, 4);
    EXPECT_EQ(Items::All().back()->id, 298);
    for (Item* p : std::vector<Item*>(Items::All())) Items::Remove(p);
    EXPECT_TRUE(Items::All().empty());
}
