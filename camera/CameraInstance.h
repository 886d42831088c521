#pragma once
// Finds or makes the camera root "GameCamera" and the camera's service components under it.
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class CameraInstance {
public:
    static const std::string RootName;

    // The cached root; else the object named RootName; else a new empty one. Re-resolved once destroyed.
    static platform::GameObject* GetCameraRoot();

    // The T anywhere under the root (inactive ones too), else a new object `name` under the root with a new T.
    template <class T>
    static T* CreateInstance(const std::string& name) {
        platform::GameObject* root = GetCameraRoot();
        if (T* found = root->GetComponentInChildren<T>(true)) return found;
        platform::GameObject* go = platform::GameObject::Create(name);
        go->transform()->SetParent(root->transform(), false);
        return go->AddComponent<T>();
    }

private:
    static platform::Ref<platform::GameObject> cameraRoot;
};
