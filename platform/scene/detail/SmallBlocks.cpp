#include "platform/scene/detail/SmallBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform::detail {
namespace {

// Size classes of 16 bytes up to 1 KiB, carved from 64 KiB blocks that are kept for reuse. Each
// thread has its own store, so taking and giving back need no lock; a slot given back on another
// thread than the one that took it simply joins that thread's free list. Freed slots are taken
// again last-in first-out, while still in the cache. Blocks start on a cache line, so objects of a
// size that is a multiple of 64 bytes never straddle one more line than they need.
//
// Blocks are cut from 2 MiB regions the system is asked to back with huge pages: a frame that walks
// tens of thousands of objects then crosses a few pages instead of thousands (each page crossing
// with small pages costs an address translation that misses once the objects leave the cache).
class Store {
public:
    static constexpr std::size_t kGrain = 16, kClasses = 64, kBlock = 64 * 1024, kLine = 64;
    static constexpr std::size_t kRegion = 2 * 1024 * 1024;

    void* Take(std::size_t size) {
        std::size_t k = ClassOf(size), bytes = (k + 1) * kGrain;
        if (FreeSlot* f = free_[k]) {
            free_[k] = f->next;
            return f;
        }
        if (static_cast<std::size_t>(end_[k] - cursor_[k]) < bytes) {
            cursor_[k] = NewBlock();
            end_[k] = cursor_[k] + kBlock;
        }
        void* p = cursor_[k];
        cursor_[k] += bytes;
        return p;
    }
    void Give(void* p, std::size_t size) {
        std::size_t k = ClassOf(size);
        auto* f = static_cast<FreeSlot*>(p);
        f->next = free_[k];
        free_[k] = f;
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    // Never returned to the system: objects may outlive the thread, and reuse keeps pages warm.
    std::byte* NewBlock() {
        if (region_ == regionEnd_) {
            // Twice the size, so that an aligned region lies inside; the unaligned ends go back.
            void* got = mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (got == MAP_FAILED) {
                // Plain heap blocks still work, only without the large pages.
                return static_cast<std::byte*>(::operator new(kBlock, std::align_val_t{kLine}));
            }
            auto start = reinterpret_cast<std::uintptr_t>(got);
            auto aligned = (start + kRegion - 1) & ~(kRegion - 1);
            if (aligned > start) munmap(got, aligned - start);
            if (std::uintptr_t tail = start + 2 * kRegion - (aligned + kRegion))
                munmap(reinterpret_cast<void*>(aligned + kRegion), tail);
            region_ = reinterpret_cast<std::byte*>(aligned);
            regionEnd_ = region_ + kRegion;
            madvise(region_, kRegion, MADV_HUGEPAGE);  // a hint: without it the region still works
        }
        std::byte* b = region_;
        region_ += kBlock;
        return b;
    }
    static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size + kGrain - 1) / kGrain - 1; }
    FreeSlot* free_[kClasses] = {};
    std::byte* cursor_[kClasses] = {};
    std::byte* end_[kClasses] = {};
    std::byte* region_ = nullptr;
    std::byte* regionEnd_ = nullptr;
};

Store& TheStore() {
    // Outlives every object, even at exit and past its thread's end.
    thread_local Store* store = nullptr;
    if (!store) store = new Store();
    return *store;
}

}  // namespace

static_assert(kLargestSmallBlock == Store::kGrain * Store::kClasses, "the header's limit is the store's");
void* TakeSmallBlock(std::size_t size) { return TheStore().Take(size); }
void GiveSmallBlock(void* p, std::size_t size) noexcept { TheStore().Give(p, size); }

}  // namespace platform::detail
