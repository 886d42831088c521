/*
 * Passes single lines to the debug line store and builds a wire box from twelve of them.
 */
#include "foundation/SectorDebugDraw.h"

#include "platform/render/DebugLines.h"

namespace sector_debug {

void Line(const platform::Vector3& from, const platform::Vector3& to, const platform::Color& color) {
    platform::DebugLines::Add(from, to, color);
}

void Box(const platform::Vector3& center, const platform::Vector3& size, const platform::Color& color) {
    platform::Vector3 h = size * 0.5f;
    // Bits 1, 2 and 4 of the index choose the plus side in x, y and z: corner 5 is (+h.x, -h.y,
    // +h.z).
    platform::Vector3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = center + platform::Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // The twelve edges: corners differing in one bit.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Line(c[i], c[i | bit], color);
}

}  // namespace sector_debug
