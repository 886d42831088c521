/*
 * Keeps one shared list of coloured line segments. Boxes and physics outlines are split into
 * single segments that all go through Add, which drops new ones once the list is full; the
 * renderer reads the list through Lines until Clear empties it.
 */
#include "platform/render/DebugLines.h"

#include "platform/physics/Physics.h"

namespace platform {
namespace {
std::vector<DebugLines::Line>& Store() {
    static std::vector<DebugLines::Line> lines;
    return lines;
}
// Bounds the list when nothing clears it (no frames running).
constexpr size_t kMaxLines = 1u << 20;
}  // namespace

void DebugLines::Add(const Vector3& from, const Vector3& to, const Color& color) {
    if (Store().size() < kMaxLines) Store().push_back({from, to, color});
}
void DebugLines::AddBox(const Vector3& center, const Vector3& size, const Color& color) {
    Vector3 h = size * 0.5f;
    Vector3 c[8];
    // Bits 0, 1 and 2 of i choose the plus side in x, y and z: corner 5 (101) is +x, -y, +z.
    for (int i = 0; i < 8; ++i) c[i] = center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // Corners that differ in one bit share an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Add(c[i], c[i | bit], color);
}

const std::vector<DebugLines::Line>& DebugLines::Lines() { return Store(); }
void DebugLines::Clear() { Store().clear(); }

void DebugLines::AddPhysicsShapes() {
    struct ToLines : PhysicsDebugDrawer {
        void DrawLine(const Vector3& from, const Vector3& to, const Color& color) override { Add(from, to, color); }
    } drawer;
    Physics::DebugDraw(drawer);
}

}  // namespace platform
