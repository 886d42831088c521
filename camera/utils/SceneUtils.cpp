/*
 * Forwards logging, activation, visibility, collider and cursor requests to the platform, with
 * null checks on the scene objects. Activation works on the object's own flag, whereas visibility
 * and colliders switch the enabled flag of components found in the hierarchy and leave the objects
 * active or inactive as they were.
 */
#include "camera/utils/SceneUtils.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace CameraFramework {

using platform::GameObject;
using platform::Vector3;

void Debug::Assert(bool condition, std::string_view message) {
    if (!condition) platform::Debug::LogError("Assert! " + std::string(message));
}

// The platform:: prefix is essential: plain Debug means this class here, and the call would
// recurse without end.
void Debug::Log(std::string_view message) { platform::Debug::Log(message); }

// Reads the object's own flag, so it can be true while an inactive parent keeps the object out of
// the scene.
bool Debug::IsActive(const GameObject* obj) { return obj && obj->activeSelf(); }

void Debug::SetActive(GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

void Debug::SetActiveRecursively(GameObject* obj, bool on) {
    if (!obj) return;
    // Sets the flag on every descendant, overwriting whatever mix of active and inactive children
    // there was.
    for (platform::Transform* child : obj->transform()->children()) SetActiveRecursively(child->gameObject(), on);
    obj->SetActive(on);
}

void Debug::SetVisible(GameObject* obj, bool visible, bool includeInactive) {
    if (!obj) return;
    for (auto* r : obj->GetComponentsInChildren<platform::MeshRenderer>(includeInactive)) r->set_enabled(visible);
    for (auto* r : obj->GetComponentsInChildren<platform::SkinnedMeshRenderer>(includeInactive)) r->set_enabled(visible);
}

void Debug::EnableCollider(GameObject* obj, bool on) {
    if (!obj) return;
    // Passing true includes inactive objects, so their colliders already have the right state when
    // they are activated.
    for (auto* c : obj->GetComponentsInChildren<platform::Collider>(true)) c->set_enabled(on);
}

Vector3 Debug::GetCentroid(const GameObject* obj) {
    if (!obj) return Vector3::zero();
    auto meshes = obj->GetComponentsInChildren<platform::MeshRenderer>();
    if (!meshes.empty()) {
        Vector3 sum = Vector3::zero();
        // Each renderer counts equally whatever its size: centres at x = 0, 0 and 6 average to 2.
        for (auto* r : meshes) sum += r->bounds().center;
        return sum / static_cast<float>(meshes.size());
    }
    if (auto* skinned = obj->GetComponentInChildren<platform::SkinnedMeshRenderer>()) return skinned->bounds().center;
    return obj->transform()->position();
}

// The second argument is ignored; a null object is skipped.
void Debug::Destroy(GameObject* obj, bool) {
    if (obj) platform::Object::Destroy(obj);
}

void Compatibility::SetCursorVisible(bool visible) { platform::Cursor::set_visible(visible); }

void Compatibility::LockCursor(bool lock) {
    platform::Cursor::set_lockState(lock ? platform::CursorLockMode::Locked : platform::CursorLockMode::None);
}

bool Compatibility::IsCursorLocked() { return platform::Cursor::lockState() == platform::CursorLockMode::Locked; }

}  // namespace CameraFramework
