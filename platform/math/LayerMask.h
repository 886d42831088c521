#pragma once
// Bit mask of physics/render layers. Converts to and from int implicitly, as
// the engine. Layer names (NameToLayer, GetMask) belong to the scene layer.
namespace platform {

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }

    // True when layer (0..31) is in the mask.
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
};

}  // namespace platform
