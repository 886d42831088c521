#include "platform/core/RecycledBlocks.h"

#include <algorithm>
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

// A size whose list runs dry takes a slab of blocks in one allocation: records made at a new peak
// (more routines waiting than ever before, a second person knocked down) then cost one heap
// allocation for several. Slab blocks are never freed, so a size's cap counts only single blocks.
// The address sanitizer's builds take single blocks, so each stays its own heap block to it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlabsKept = 0;
#else
constexpr int kSlabsKept = 512;
#endif
constexpr int kFewestInSlab = 8;
constexpr std::size_t kLargestSlab = 64 * 1024;

struct Slab {
    const char* begin;
    const char* end;
};

struct Lists {
    std::mutex lock;
    FreeBlock* head[kSizes] = {};
    int count[kSizes] = {};
    int out[kSizes] = {};  // taken and not yet given back
    Slab slabs[kSlabsKept > 0 ? kSlabsKept : 1] = {};
    int slabCount = 0;

    bool InSlab(const void* block) const {
        const char* p = static_cast<const char*>(block);
        for (int i = 0; i < slabCount; ++i)
            if (p >= slabs[i].begin && p < slabs[i].end) return true;
        return false;
    }
    void Push(std::size_t s, FreeBlock* b);
};

std::size_t SizeIndex(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule; }
// The bytes a block of list `s` really has.
std::size_t BlockBytes(std::size_t s) { return s == 0 ? kGranule : s * kGranule; }

// Carves `n` blocks of list `s` from one allocation and keeps all but the first, which it returns.
char* TakeSlab(Lists& lists, std::size_t s, std::size_t n) {
    const std::size_t block = BlockBytes(s);
    char* slab = static_cast<char*>(::operator new(n * block));
    lists.slabs[lists.slabCount++] = Slab{slab, slab + n * block};
    for (std::size_t i = n - 1; i >= 1; --i) lists.Push(s, reinterpret_cast<FreeBlock*>(slab + i * block));
    return slab;
}

// Every size up to this starts with a slab, made with the lists: the first routine of a size in
// play (the first sword swing of the session, the first cloud drifting by) takes no heap memory.
// The smaller ones, made by the dozen in a fight (its swings' timers, its alarms' records), start
// with more, and the smallest (most routines: a sky's drifting clouds) with the most.
constexpr std::size_t kMadeAheadUpTo = 1024;
constexpr std::size_t kManyAheadUpTo = 512;
constexpr std::size_t kManyAhead = 32;
constexpr std::size_t kMostAheadUpTo = 256;
constexpr std::size_t kMostAhead = 128;

// Made on first use and never destroyed: blocks are given back from other statics' destructors
// (the engine's routines) at exit, whatever the order.
Lists& Kept() {
    static Lists* lists = [] {
        auto* made = new Lists;
        if (kSlabsKept > 0)
            for (std::size_t s = 1; BlockBytes(s) <= kMadeAheadUpTo; ++s) {
                const std::size_t n = BlockBytes(s) <= kMostAheadUpTo ? kMostAhead : BlockBytes(s) <= kManyAheadUpTo ? kManyAhead : kFewestInSlab;
                made->Push(s, reinterpret_cast<FreeBlock*>(TakeSlab(*made, s, n)));
            }
        return made;
    }();
    return *lists;
}

}  // namespace

void* RecycledBlocks::Take(std::size_t bytes) {
    const std::size_t s = SizeIndex(bytes);
    if (s >= kSizes) return ::operator new(bytes);
    Lists& lists = Kept();
    std::lock_guard<std::mutex> hold(lists.lock);
    if (FreeBlock* b = lists.head[s]) {
        RECYCLED_UNPOISON(b, BlockBytes(s));
        lists.head[s] = b->next;
        --lists.count[s];
        ++lists.out[s];
        return b;
    }
    ++lists.out[s];
    const std::size_t block = BlockBytes(s);
    // A quarter of what is out of this size, so slabs grow with the peak; one block when the
    // slab table is full.
    const std::size_t wanted = std::max<std::size_t>(kFewestInSlab, static_cast<std::size_t>(lists.out[s]) / 4);
    const std::size_t n = std::min(wanted, std::max<std::size_t>(1, kLargestSlab / block));
    if (lists.slabCount >= kSlabsKept || n < 2) return ::operator new(block);
    return TakeSlab(lists, s, n);
}

void RecycledBlocks::Give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t s = SizeIndex(bytes);
    if (s < kSizes) {
        Lists& lists = Kept();
        std::lock_guard<std::mutex> hold(lists.lock);
        --lists.out[s];
        if (lists.count[s] < kKeptPerSize || lists.InSlab(block)) {
            lists.Push(s, static_cast<FreeBlock*>(block));
            return;
        }
    }
    ::operator delete(block);
}

void Lists::Push(std::size_t s, FreeBlock* b) {
    b->next = head[s];
    head[s] = b;
    ++count[s];
    // Poisoned for the address sanitizer until taken again, so a use after it was given back is
    // reported as one on the heap would be. The list's link stays readable: the leak checker
    // follows it to the blocks behind.
    RECYCLED_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), BlockBytes(s) - sizeof(FreeBlock));
}

void RecycledBlocks::MakeAhead(std::size_t bytes, int count) {
    const std::size_t s = SizeIndex(bytes);
    if (s >= kSizes || kSlabsKept == 0) return;
    Lists& lists = Kept();
    std::lock_guard<std::mutex> hold(lists.lock);
    if (lists.count[s] >= count || lists.slabCount >= kSlabsKept) return;
    const std::size_t n = static_cast<std::size_t>(count - lists.count[s]);
    lists.Push(s, reinterpret_cast<FreeBlock*>(TakeSlab(lists, s, n)));
}

int RecycledBlocks::KeptFor(std::size_t bytes) {
    const std::size_t s = SizeIndex(bytes);
    if (s >= kSizes) return 0;
    Lists& lists = Kept();
    std::lock_guard<std::mutex> hold(lists.lock);
    return lists.count[s];
}

}  // namespace platform
