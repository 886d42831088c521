#pragma once
// Internal to platform/scene: the cast behind GetComponent. Whether an object of one concrete class
// is a `T`, and where its `T` part sits in it, is the same for every object of that class, so a real
// dynamic_cast works it out once per class and a small fixed table keeps the answer: the frame's
// many component look-ups cost a table probe instead of a walk of the class tree with a name
// compare at each step. The table never allocates; a class that finds no free slot nearby is cast
// the plain way every time.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace platform::detail {

template <class T, class From>
T* CachedCast(From* from) {
    if constexpr (std::is_base_of_v<T, From>) {
        return from;
    } else {
        if (!from) return nullptr;
        constexpr std::size_t kSlots = 128, kProbes = 8;
        constexpr std::ptrdiff_t kNotAT = PTRDIFF_MIN;
        struct Slot {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0;
        };
        static Slot slots[kSlots];
        const std::type_info* type = &typeid(*from);
        std::size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) & (kSlots - 1);
        for (std::size_t probe = 0; probe < kProbes; ++probe, i = (i + 1) & (kSlots - 1)) {
            Slot& s = slots[i];
            if (s.type == type)
                return s.offset == kNotAT ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(from) + s.offset);
            if (!s.type) {
                T* cast = dynamic_cast<T*>(from);
                s.offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(from) : kNotAT;
                s.type = type;
                return cast;
            }
        }
        return dynamic_cast<T*>(from);
    }
}

}  // namespace platform::detail
