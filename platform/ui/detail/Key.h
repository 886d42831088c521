#pragma once
// Internal to the interface folder: folds the fields that change what a component lays out or draws
// into one number, compared with the last one seen to find what changed. One field changed alone
// always changes the key (each step is one-to-one in the value added).
#include <bit>
#include <cstdint>
#include <type_traits>

namespace platform::detail {

struct Key {
    std::uint64_t k = 1469598103934665603ull;
    Key& operator<<(std::uint64_t v) {
        k = (k ^ v) * 1099511628211ull;
        return *this;
    }
    // The value's bits (both zeros alike): the check runs every frame, a byte hash per float cost most of it.
    Key& operator<<(float f) { return *this << static_cast<std::uint64_t>(f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f)); }
    Key& operator<<(int i) { return *this << static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)); }
    Key& operator<<(bool b) { return *this << static_cast<std::uint64_t>(b ? 1 : 2); }
    Key& operator<<(const void* p) { return *this << static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }
    template <class E>
        requires std::is_enum_v<E>
    Key& operator<<(E e) {
        return *this << static_cast<int>(e);
    }
};

}  // namespace platform::detail
