#pragma once
// Internal to platform/scene: the size-class store that scene objects, components and their life
// flags come from. Objects made one after another sit next to each other, so the frame's walks over
// them read memory in order instead of hopping between unrelated heap allocations; freed slots are
// reused first while still warm.
#include <cstddef>
#include <new>

#include "platform/core/RecycledBlocks.h"

namespace platform::detail {

// Whether `size` bytes come from the store (sanitizer builds use the global heap throughout, so
// every allocation stays visible to them).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSmallBlocksOn = false;
#else
inline constexpr bool kSmallBlocksOn = true;
#endif
inline constexpr std::size_t kLargestSmallBlock = 1024;
inline bool FitsSmallBlock(std::size_t size) { return kSmallBlocksOn && size <= kLargestSmallBlock; }
void* TakeSmallBlock(std::size_t size);
void GiveSmallBlock(void* p, std::size_t size) noexcept;

// Larger ones (a person's hit entities, animators) go back to the recycled lists, so a component
// added and removed in play (a ragdoll bone's hit receiver) costs no heap after the first.
inline bool FitsRecycledBlock(std::size_t size) { return kSmallBlocksOn && size <= RecycledBlocks::kLargestKept; }

inline void* AllocateSmall(std::size_t size) {
    if (FitsSmallBlock(size)) return TakeSmallBlock(size);
    if (FitsRecycledBlock(size)) return RecycledBlocks::Take(size);
    return ::operator new(size);
}
inline void FreeSmall(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (FitsSmallBlock(size))
        GiveSmallBlock(p, size);
    else if (FitsRecycledBlock(size))
        RecycledBlocks::Give(p, size);
    else
        ::operator delete(p);
}

// For std::allocate_shared of the life flags.
template <class T>
struct SmallBlockAllocator {
    using value_type = T;
    SmallBlockAllocator() = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateSmall(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeSmall(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const { return true; }
};

}  // namespace platform::detail
