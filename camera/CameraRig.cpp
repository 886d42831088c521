/*
 * Turns the rig template into a live camera rig: Create looks the template up, instantiates and
 * names the copy, then passes its root to Follow, which gives the manager its target and starting
 * position.
 */
#include "camera/CameraRig.h"

#include "camera/CameraInstance.h"
#include "camera/CameraManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"

using platform::GameObject;

GameObject* CameraRig::Create(platform::Transform* target) {
    GameObject* tmpl = platform::SceneFile::FindTemplate(TemplateName);
    if (!tmpl) {
        platform::Debug::LogError("No camera rig: the template " + platform::SceneFile::TemplatePath(TemplateName) +
                                  " cannot be read");
        return nullptr;
    }
    GameObject* root = platform::Instantiate(tmpl);
    // Found by name; a copy would otherwise carry the "(Clone)" suffix.
    root->set_name(CameraInstance::RootName);
    Follow(root, target);
    return root;
}

void CameraRig::Follow(GameObject* root, platform::Transform* target) {
    if (!root) return;
    auto* manager = root->GetComponentInChildren<CameraManager>(true);
    if (!manager) return;
    manager->CameraTarget = target;
    // A target at (10, 0, 5) puts the manager at (10, 2, 2). The offset is added unrotated, so the
    // way the target faces plays no part.
    if (target) manager->transform()->set_position(target->position() + platform::Vector3(0, 2, -3));
}
