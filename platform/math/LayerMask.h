#pragma once
// Bit mask of physics/render layers. Converts to and from int implicitly, as
// the engine. Layer names (NameToLayer, GetMask) belong to the scene layer.
namespace platform {

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }
};

}  // namespace platform
