#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/RecycledBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using platform::RecycledAllocator;
using platform::RecycledBlocks;

namespace {

TEST(RecycledBlocksTest, AGivenBlockIsTakenAgainForTheSameSizeOnly) {
    // Sizes no other code in this program recycles, so the lists start empty.
    constexpr std::size_t kSize = 1000, kOther = 2000;
    void* a = RecycledBlocks::Take(kSize);
    ASSERT_NE(a, nullptr);
    // Counted after the take: a dry list is filled from a slab by it.
    const int before = RecycledBlocks::KeptFor(kSize);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
    RecycledBlocks::Give(a, kSize);
    EXPECT_EQ(RecycledBlocks::KeptFor(kSize), before + 1);
    // A size in another list does not get it; the same size (rounded alike) does.
    void* other = RecycledBlocks::Take(kOther);
    EXPECT_NE(other, a);
    void* again = RecycledBlocks::Take(kSize - 3);
    EXPECT_EQ(again, a);
    EXPECT_EQ(RecycledBlocks::KeptFor(kSize), before);
    RecycledBlocks::Give(again, kSize - 3);
    RecycledBlocks::Give(other, kOther);
}

TEST(RecycledBlocksTest, BlocksOfADryListAreSeparateAndComeBackLastInFirstOut) {
    // A size no other code in this program recycles.
    constexpr std::size_t kSize = 3000;
    std::vector<unsigned char*> taken;
    for (int i = 0; i < 40; ++i) {
        auto* b = static_cast<unsigned char*>(RecycledBlocks::Take(kSize));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
        std::fill(b, b + kSize, static_cast<unsigned char>(i));
        taken.push_back(b);
#if !defined(__SANITIZE_ADDRESS__)
        if (i == 0) {
            EXPECT_GT(RecycledBlocks::KeptFor(kSize), 0) << "a size that ran dry keeps the rest of its slab";
        }
#endif
    }
    // No block overlaps another: each still holds its own fill.
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t k = 0; k < kSize; k += 499) ASSERT_EQ(taken[i][k], static_cast<unsigned char>(i)) << "block " << i;
    const int kept = RecycledBlocks::KeptFor(kSize);
    for (unsigned char* b : taken) RecycledBlocks::Give(b, kSize);
    EXPECT_EQ(RecycledBlocks::KeptFor(kSize), kept + 40);
    for (size_t i = taken.size(); i-- > 0;) EXPECT_EQ(RecycledBlocks::Take(kSize), taken[i]);
    for (unsigned char* b : taken) RecycledBlocks::Give(b, kSize);
}

TEST(RecycledBlocksTest, LargeBlocksGoStraightToTheHeap) {
    constexpr std::size_t kLarge = RecycledBlocks::kLargestKept + 64;
    void* big = RecycledBlocks::Take(kLarge);
    ASSERT_NE(big, nullptr);
    static_cast<char*>(big)[kLarge - 1] = 1;  // the whole block is size
    RecycledBlocks::Give(big, kLarge);
    EXPECT_EQ(RecycledBlocks::KeptFor(kLarge), 0);
}

TEST(RecycledBlocksTest, SharedRecordsComeBackOnlyWhenTheLastWeakLinkIsGone) {
    struct Record {
        int value[30];
    };
    auto first = std::allocate_shared<Record>(RecycledAllocator<Record>());
    first->value[0] = 7;
    std::weak_ptr<Record> watcher = first;
    const void* where = first.get();
    first.reset();
    // The control block still serves the watcher, so a new record lives elsewhere.
    auto second = std::allocate_shared<Record>(RecycledAllocator<Record>());
    EXPECT_NE(static_cast<const void*>(second.get()), where);
    EXPECT_TRUE(watcher.expired());
    watcher.reset();
    auto third = std::allocate_shared<Record>(RecycledAllocator<Record>());
    EXPECT_EQ(static_cast<const void*>(third.get()), where);
}

TEST(RecycledBlocksTest, AContainerReusesItsBufferSizes) {
    std::vector<void*, RecycledAllocator<void*>> list;
    list.reserve(17);
    const void* buffer = list.data();
    list = decltype(list)();
    std::vector<void*, RecycledAllocator<void*>> next;
    next.reserve(17);
    EXPECT_EQ(static_cast<const void*>(next.data()), buffer);
}

#if defined(__SANITIZE_ADDRESS__)
// A block given back stays out of the heap, so only its poisoning lets the address sanitizer
// report a routine frame or a record used after it was freed.
TEST(RecycledBlocksTest, AGivenBackBlockIsPoisonedUntilTakenAgain) {
    for (std::size_t size : {std::size_t(16), std::size_t(72), std::size_t(1000)}) {
        SCOPED_TRACE(size);
        auto* a = static_cast<unsigned char*>(RecycledBlocks::Take(size));
        EXPECT_EQ(__asan_region_is_poisoned(a, size), nullptr) << "a taken block is usable";
        RecycledBlocks::Give(a, size);
        // All but the list's link word, which the leak checker reads.
        EXPECT_TRUE(__asan_address_is_poisoned(a + sizeof(void*)));
        EXPECT_TRUE(__asan_address_is_poisoned(a + size - 1));
        auto* again = static_cast<unsigned char*>(RecycledBlocks::Take(size));
        ASSERT_EQ(again, a);
        EXPECT_EQ(__asan_region_is_poisoned(again, size), nullptr) << "taken again, the whole block is usable";
        again[size - 1] = 1;
        RecycledBlocks::Give(again, size);
    }
}
#endif

}  // namespace
