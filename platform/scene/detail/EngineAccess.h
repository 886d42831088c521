#pragma once
// The engine's entry points for scene loading and copies, which are not members of a scene
// object. Internal to platform/scene.
#include "platform/scene/Engine.h"

namespace platform {

struct EngineAccess {
    static void Activate(GameObject* go) { Engine::Instance().Activate(go); }
    static void DestroySceneObjects(int sceneHandle) { Engine::Instance().DestroySceneObjects(sceneHandle); }
};

}  // namespace platform
