#include "platform/core/RecycledBlocks.h"

#include <mutex>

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

}  // namespace

void* RecycledBlocks::Take(std::size_t bytes) {
    const std::size_t s = SizeIndex(bytes);
    if (s >= kSizes) return ::operator new(bytes);
    Lists& lists = Kept();
    {
        std::lock_guard<std::mutex> hold(lists.lock);
        if (FreeBlock* b = lists.head[s]) {
            lists.head[s] = b->next;
            --lists.count[s];
            return b;
        }
    }
    return ::operator new(s == 0 ? kGranule : s * kGranule);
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
