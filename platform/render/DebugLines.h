#pragma once
// Lines for debugging (physics shapes, paths), drawn over the frame they were added in.
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace platform {

class DebugLines {
public:
    struct Line {
        Vector3 from, to;
        Color color;
    };
    static void Add(const Vector3& from, const Vector3& to, const Color& color = Color::white());
    // The twelve edges of an axis-aligned box.
    static void AddBox(const Vector3& center, const Vector3& size, const Color& color = Color::white());
    // The lines of the current frame; cleared when the next frame starts.
    static const std::vector<Line>& Lines();
    static void Clear();
    // Adds the outlines of every collider in the physics world (the window's shape view).
    static void AddPhysicsShapes();
};

}  // namespace platform
