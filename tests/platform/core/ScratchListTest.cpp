#include <gtest/gtest.h>

#include <vector>

#include "platform/core/ScratchList.h"

using platform::ScratchList;

namespace {

// A type no other code borrows lists of, so the spare stack starts empty here.
struct Mark {
    int value;
};

void FillNested(int depth, std::vector<const std::vector<Mark>*>& seen) {
    ScratchList<Mark> list;
    EXPECT_TRUE(list->empty()) << "a borrowed list starts empty at depth " << depth;
    for (const std::vector<Mark>* other : seen) EXPECT_NE(other, &*list) << "a nested call shares a list held above it";
    list->push_back({depth});
    seen.push_back(&*list);
    if (depth < 3) FillNested(depth + 1, seen);
    // The calls below had their own lists: this one still holds only its own entry.
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].value, depth);
    seen.pop_back();
}

TEST(ScratchListTest, NestedBorrowersGetTheirOwnListsAndAReturnedListComesBackEmptyWithItsStorage) {
    std::vector<const std::vector<Mark>*> seen;
    FillNested(0, seen);
    const Mark* storage = nullptr;
    {
        ScratchList<Mark> first;
        for (int i = 0; i < 100; ++i) first->push_back({i});
        storage = first->data();
    }
    ScratchList<Mark> again;
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 100u);
    EXPECT_EQ(again->data(), storage) << "the list last given back is lent first, with the room it grew";
    int sum = 0;
    again->push_back({7});
    for (const Mark& m : again) sum += m.value;
    EXPECT_EQ(sum, 7);
}

}  // namespace
