/*
 * Resolves the shared camera root by name and caches it, so the scene is searched again only once
 * the cached reference is empty.
 */
#include "camera/CameraInstance.h"

const std::string CameraInstance::RootName = "GameCamera";
platform::Ref<platform::GameObject> CameraInstance::cameraRoot;

platform::GameObject* CameraInstance::GetCameraRoot() {
    if (cameraRoot) return cameraRoot.get();
    platform::GameObject* root = platform::GameObject::Find(RootName);
    if (!root) root = platform::GameObject::Create(RootName);
    cameraRoot = root;
    return root;
}
