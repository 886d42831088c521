/*
 * Switches a beacon's renderer off and on by testing each frame whether the main camera is within
 * the column's mesh bounds. The test runs in the mesh's local space, so the column may be moved,
 * turned or scaled freely.
 */
#include "missions/BeaconColumn.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Game::GlobalComponent::Qwest {

bool BeaconColumn::Contains(const platform::Vector3& point, float nearPlane) const {
    auto* filter = GetComponent<platform::MeshFilter>();
    // Without a mesh nothing counts as inside, so the renderer stays on.
    if (!filter || !filter->sharedMesh()) return false;
    const platform::Bounds b = filter->sharedMesh()->bounds();
    const platform::Transform* t = transform();
    const platform::Vector3 scale = t->lossyScale();
    // The near plane's corners lie about 1.6 times its distance from the camera.
    const float reach = nearPlane * 1.8f;
    const platform::Vector3 local = t->InverseTransformPoint(point) - b.center;
    // The reach is a world distance, so it is divided by the scale. Near plane 0.3 gives 0.54; at
    // scale 2 that adds 0.27 to a local extent. The floor of 1e-4 avoids dividing by zero on a
    // flattened axis.
    const float rx = b.extents.x + reach / std::max(std::abs(scale.x), 1e-4f);
    const float rz = b.extents.z + reach / std::max(std::abs(scale.z), 1e-4f);
    const float ry = b.extents.y + reach / std::max(std::abs(scale.y), 1e-4f);
    // Round across, as the column is.
    const float across = (local.x * local.x) / (rx * rx) + (local.z * local.z) / (rz * rz);
    return across <= 1.0f && std::abs(local.y) <= ry;
}

void BeaconColumn::LateUpdate() {
    auto* renderer = GetComponent<platform::Renderer>();
    platform::Camera* camera = platform::Camera::main();
    if (!renderer || !camera) return;
    const bool shown = !Contains(camera->transform()->position(), camera->nearClipPlane());
    if (renderer->enabled() != shown) renderer->set_enabled(shown);
}

}  // namespace Game::GlobalComponent::Qwest
