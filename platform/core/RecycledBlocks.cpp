#include "platform/core/RecycledBlocks.h"

#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RECYCLED_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RECYCLED_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RECYCLED_POISON(p, n) ((void)(p), (void)(n))
#define RECYCLED_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kSizes = RecycledBlocks::kLargestKept / kGranule + 1;

struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    std::mutex lock;
    FreeBlock* head[kSizes] = {};
    int count[kSizes] = {};
};

// Made on first use and never destroyed: blocks are given back from other statics' destructors
// (the engine's routines) at exit, whatever the order.
Lists& Kept() {
    static Lists* lists = new Lists;
    return *lists;
}

std::size_t SizeIndex(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule; }
// The bytes a block of list `s` really has.
std::size_t BlockBytes(std::size_t s) { return s == 0 ? kGranule : s * kGranule; }

}  // namespace

void* RecycledBlocks::Take(std::size_t bytes) {
    const std::size_t s = SizeIndex(bytes);
    if (s >= kSizes) return ::operator new(bytes);
    Lists& lists = Kept();
    {
        std::lock_guard<std::mutex> hold(lists.lock);
        if (FreeBlock* b = lists.head[s]) {
            RECYCLED_UNPOISON(b, BlockBytes(s));
            lists.head[s] = b->next;
            --lists.count[s];
            return b;
        }
    }
    return ::operator new(BlockBytes(s));
}

void RecycledBlocks::Give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t s = SizeIndex(bytes);
    if (s < kSizes) {
        Lists& lists = Kept();
        std::lock_guard<std::mutex> hold(lists.lock);
        if (lists.count[s] < kKeptPerSize) {
            auto* b = static_cast<FreeBlock*>(block);
            b->next = lists.head[s];
            lists.head[s] = b;
            ++lists.count[s];
            // Poisoned for the address sanitizer until taken again, so a use after it was given
            // back is reported as one on the heap would be. The list's link stays readable: the
            // leak checker follows it to the blocks behind.
            RECYCLED_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), BlockBytes(s) - sizeof(FreeBlock));
            return;
        }
    }
    ::operator delete(block);
}

int RecycledBlocks::KeptFor(std::size_t bytes) {
    const std::size_t s = SizeIndex(bytes);
    if (s >= kSizes) return 0;
    Lists& lists = Kept();
    std::lock_guard<std::mutex> hold(lists.lock);
    return lists.count[s];
}

}  // namespace platform
