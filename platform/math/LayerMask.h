#pragma once
// Bit mask of physics/render layers. Converts to and from int implicitly, as
// the engine. Layer names (NameToLayer, GetMask) belong to the scene layer.
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }

    // Named layers live with the scene objects (defined there).
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace platform
