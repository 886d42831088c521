#pragma once
// Null-safe scene-object helpers of the camera framework (used by its modes and tools).
#include <string>
#include <string_view>

#include "platform/math/Vector3.h"

namespace platform {
class GameObject;
}

namespace CameraFramework {

class Debug {
public:
    // Logs "Assert! " + message as an error when the condition fails.
    static void Assert(bool condition, std::string_view message);
    static void Log(std::string_view message);
    static void ClearLog() {}
    static bool IsActive(const platform::GameObject* obj);
    static void SetActive(platform::GameObject* obj, bool on);
    // Children first, then the object.
    static void SetActiveRecursively(platform::GameObject* obj, bool on);
    // Every mesh and skinned mesh renderer below the object.
    static void SetVisible(platform::GameObject* obj, bool visible, bool includeInactive);
    static void EnableCollider(platform::GameObject* obj, bool on);
    // Mean of the mesh renderers' bounds centres, else the first skinned renderer's, else the position.
    static platform::Vector3 GetCentroid(const platform::GameObject* obj);
    // Destroyed at the end of the frame.
    static void Destroy(platform::GameObject* obj, bool allowDestroyingAssets = false);
};

class Compatibility : public Debug {
public:
    static void SetCursorVisible(bool visible);
    static void LockCursor(bool lock);
    static bool IsCursorLocked();
};

}  // namespace CameraFramework
