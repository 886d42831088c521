#include "camera/CameraRig.h"

#include "camera/CameraCollision.h"
#include "camera/CameraInstance.h"
#include "camera/CameraManager.h"
#include "camera/Configs.h"
#include "camera/CursorLocking.h"
#include "camera/EffectManager.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonCameraMode.h"
#include "camera/ThirdPersonInput.h"
#include "camera/TransparencyManager.h"
#include "camera/TravelCameraModes.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using platform::GameObject;

namespace {
GameObject* Child(GameObject* root, const char* name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    return go;
}
}  // namespace

GameObject* CameraRig::Create(platform::Transform* target) {
    GameObject* root = GameObject::Create(CameraInstance::RootName);

    // The input table and its desktop preset; the camera manager refreshes it every frame.
    GameObject* input = Child(root, "CameraInput");
    input->AddComponent<ThirdPersonInput>();
    input->AddComponent<InputManager>();
    input->AddComponent<CursorLocking>();

    // Modes first, so the manager finds them as siblings when it wakes.
    GameObject* thirdPerson = Child(root, "ThirdPerson");
    thirdPerson->AddComponent<ThirdPersonConfig>();
    auto* mode = thirdPerson->AddComponent<ThirdPersonCameraMode>();
    GameObject* big = Child(root, "ThirdPersonBig");
    big->AddComponent<ThirdPersonConfigBIG>();
    big->AddComponent<ThirdPersonCameraModeBIG>();
    GameObject* fly = Child(root, "Fly");
    fly->AddComponent<FlyConfig>();
    fly->AddComponent<FlyCameraMode>();
    GameObject* vehicle = Child(root, "Vehicle");
    vehicle->AddComponent<CarConfig>();
    vehicle->AddComponent<VehicleCameraMode>();
    GameObject* dead = Child(root, "Dead");
    dead->AddComponent<DeadConfig>();
    dead->AddComponent<DeadCameraMode>();
    Child(root, "Shop")->AddComponent<ShopCameraMode>();

    GameObject* effects = Child(root, "CameraEffects");
    effects->AddComponent<EffectManager>();
    Child(root, "TransparencyManager")->AddComponent<TransparencyManager>();

    GameObject* camera = Child(root, "Camera");
    camera->set_tag("MainCamera");
    auto* cam = camera->AddComponent<platform::Camera>();
    cam->set_farClipPlane(1500.0f);
    cam->set_clearFlags(platform::CameraClearFlags::SolidColor);
    cam->set_backgroundColor(platform::Color(0.62f, 0.72f, 0.84f, 1.0f));
    camera->AddComponent<CollisionConfig>();
    camera->AddComponent<CameraCollision>();
    auto* manager = camera->AddComponent<CameraManager>();
    manager->CameraTarget = target;
    manager->ActivateModeOnStart = mode;
    if (target) camera->transform()->set_position(target->position() + platform::Vector3(0, 2, -3));
    return root;
}
