#pragma once
// Small blocks that go back to a list per size instead of the heap, for records made and dropped
// all through play (a routine's frame and its scheduler record): once a block of a size has been
// made, the next one of that size costs no heap allocation. Fresh blocks come from operator new.
#include <cstddef>
#include <new>

namespace platform {

class RecycledBlocks {
public:
    // Blocks up to this size are kept; larger ones go straight to the heap and back.
    static constexpr std::size_t kLargestKept = 4096;
    // At most this many free blocks of one size are kept; the rest are freed.
    static constexpr int kKeptPerSize = 1024;

    // Aligned as operator new aligns; `bytes` must be given again to Give.
    static void* Take(std::size_t bytes);
    static void Give(void* block, std::size_t bytes) noexcept;
    // Free blocks kept for `bytes` (tests).
    static int KeptFor(std::size_t bytes);
    // Keeps at least `count` free blocks for `bytes`, made now in one slab: for a system that will
    // hold that many at once.
    static void MakeAhead(std::size_t bytes, int count);
};

// A standard allocator over RecycledBlocks (for allocate_shared and containers).
template <class T>
struct RecycledAllocator {
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned types are not recycled");

    RecycledAllocator() = default;
    template <class U>
    RecycledAllocator(const RecycledAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(RecycledBlocks::Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { RecycledBlocks::Give(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecycledAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace platform
