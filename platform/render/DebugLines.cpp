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
const std::vector<DebugLines::Line>& DebugLines::Lines() { return Store(); }
void DebugLines::Clear() { Store().clear(); }

void DebugLines::AddPhysicsShapes() {
    struct ToLines : PhysicsDebugDrawer {
        void DrawLine(const Vector3& from, const Vector3& to, const Color& color) override { Add(from, to, color); }
    } drawer;
    Physics::DebugDraw(drawer);
}

}  // namespace platform
