// Lists whose items keep their own place: after any run of adds and removes the list holds exactly
// the items added and not removed, each once, and each item's place is where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/core/IndexedList.h"

using namespace platform;

namespace {

struct Item {
    int id = 0;
    std::size_t place = SIZE_MAX;
};

void ExpectConsistent(const std::vector<Item*>& list, const std::vector<Item>& items, const std::set<int>& in) {
    ASSERT_EQ(list.size(), in.size());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->place, i) << "item " << list[i]->id;
    for (const Item& it : items) {
        const bool listed = std::count(list.begin(), list.end(), &it) == 1;
        EXPECT_EQ(listed, in.count(it.id) == 1) << "item " << it.id;
        if (!in.count(it.id)) {
            EXPECT_EQ(it.place, SIZE_MAX) << "item " << it.id;
        }
    }
}

TEST(IndexedListTest, TakingOutAnyItemKeepsEveryOtherPlaceTrue) {
    // Which of four listed items goes: the first, one inside, the last, and all in turn.
    const std::vector<std::vector<int>> cases = {{0}, {2}, {3}, {3, 0, 2, 1}, {1, 1}};
    for (const std::vector<int>& removals : cases) {
        std::vector<Item> items(4);
        std::vector<Item*> list;
        std::set<int> in;
        for (int i = 0; i < 4; ++i) {
            items[static_cast<std::size_t>(i)].id = i;
            EXPECT_TRUE(AddIndexed(list, &items[static_cast<std::size_t>(i)], &Item::place));
            in.insert(i);
        }
        for (int r : removals) {
            EXPECT_EQ(RemoveIndexed(list, &items[static_cast<std::size_t>(r)], &Item::place), in.erase(r) == 1) << "remove " << r;
            ExpectConsistent(list, items, in);
        }
    }
}

TEST(IndexedListTest, ALongRunOfAddsAndRemovesMatchesASet) {
    std::vector<Item> items(16);
    for (int i = 0; i < 16; ++i) items[static_cast<std::size_t>(i)].id = i;
    std::vector<Item*> list;
    std::set<int> in;
    std::uint32_t seed = 12345;
    for (int step = 0; step < 2000; ++step) {
        seed = seed * 1664525u + 1013904223u;
        const int id = static_cast<int>((seed >> 8) % 16);
        Item* item = &items[static_cast<std::size_t>(id)];
        if ((seed >> 20) & 1u) {
            EXPECT_EQ(AddIndexed(list, item, &Item::place), in.insert(id).second) << "step " << step;
        } else {
            EXPECT_EQ(RemoveIndexed(list, item, &Item::place), in.erase(id) == 1) << "step " << step;
        }
        ExpectConsistent(list, items, in);
        if (HasFailure()) return;
    }
}

}  // namespace
