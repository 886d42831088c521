#include "app/RegisterTypes.h"
#include "camera/CameraCollision.h"
#include "camera/CameraManager.h"
#include "camera/Configs.h"
#include "camera/CursorLocking.h"
#include "camera/EffectManager.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonCameraMode.h"
#include "camera/ThirdPersonInput.h"
#include "camera/PostEffectDrawingCrosshatch.h"
#include "camera/TransparencyManager.h"
#include "camera/utils/DebugDraw.h"
#include "camera/TravelCameraModes.h"
#include "platform/core/Collections.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLinks.h"

void RegisterCameraTypes() {
    // Scenery the camera sees through.
    platform::Tags::Add("CameraTransparent");
    // Parameter files hold typed maps and arrays of any value.
    platform::TypeOf<platform::Dictionary<std::string, platform::Box>>();
    platform::TypeOf<platform::Dictionary<std::string, float>>();
    platform::TypeOf<std::vector<platform::Box>>();
    platform::TypeBuilder<Config>("Config");
    platform::TypeBuilder<ThirdPersonConfig>("ThirdPersonConfig").Base<Config>();
    platform::TypeBuilder<ThirdPersonConfigBIG>("ThirdPersonConfigBIG").Base<Config>();
    platform::TypeBuilder<FlyConfig>("FlyConfig").Base<Config>();
    platform::TypeBuilder<CarConfig>("CarConfig").Base<Config>();
    platform::TypeBuilder<CollisionConfig>("CollisionConfig").Base<Config>();
    platform::TypeBuilder<DeadConfig>("DeadConfig").Base<Config>();
    platform::TypeBuilder<DebugConfig>("DebugConfig").Base<Config>();
    platform::TypeBuilder<EmptyConfig>("EmptyConfig").Base<Config>();
    platform::TypeBuilder<FPSConfig>("FPSConfig").Base<Config>();
    platform::TypeBuilder<LookAtConfig>("LookAtConfig").Base<Config>();
    platform::TypeBuilder<OrbitConfig>("OrbitConfig").Base<Config>();
    platform::TypeBuilder<RPGConfig>("RPGConfig").Base<Config>();
    platform::TypeBuilder<RTSConfig>("RTSConfig").Base<Config>();
    platform::TypeBuilder<CameraManager>("CameraManager")
        .Base<platform::GameBehaviour>()
        .Field("ActivateModeOnStart", &CameraManager::ActivateModeOnStart)
        .Field("CameraTarget", &CameraManager::CameraTarget);
    platform::TypeBuilder<GameInput>("GameInput").Base<platform::GameBehaviour>();
    platform::TypeBuilder<ThirdPersonInput>("ThirdPersonInput").Base<GameInput>();
    platform::TypeBuilder<InputManager>("InputManager")
        .Base<platform::GameBehaviour>()
        .Field("FilterInput", &InputManager::FilterInput)
        .Field("MobileInput", &InputManager::MobileInput);
    platform::TypeBuilder<CursorLocking>("CursorLocking").Base<platform::GameBehaviour>();
    platform::TypeBuilder<CameraMode>("CameraMode");
    platform::TypeBuilder<ThirdPersonCameraMode>("ThirdPersonCameraMode").Base<CameraMode>();
    platform::TypeBuilder<ThirdPersonCameraModeBIG>("ThirdPersonCameraModeBIG").Base<CameraMode>();
    platform::TypeBuilder<FlyCameraMode>("FlyCameraMode").Base<CameraMode>();
    platform::TypeBuilder<VehicleCameraMode>("VehicleCameraMode").Base<CameraMode>();
    platform::TypeBuilder<DeadCameraMode>("DeadCameraMode").Base<CameraMode>();
    platform::TypeBuilder<ShopCameraMode>("ShopCameraMode").Base<CameraMode>();
    platform::TypeBuilder<PostEffectDrawingCrosshatch>("PostEffectDrawingCrosshatch");
    platform::TypeBuilder<CameraFramework::DebugDraw>("DebugDraw");
    platform::TypeBuilder<CameraCollision>("CameraCollision");
    platform::TypeBuilder<IgnoreCollision>("IgnoreCollision");
    platform::TypeBuilder<TransparentCollision>("TransparentCollision");
    platform::TypeBuilder<TransparencyManager>("TransparencyManager");
    platform::TypeBuilder<EffectManager>("EffectManager");
    platform::TypeBuilder<CameraEffect>("CameraEffect");
    platform::TypeBuilder<SprintShake>("SprintShake").Base<CameraEffect>();
    platform::TypeBuilder<Earthquake>("Earthquake").Base<CameraEffect>();
    platform::TypeBuilder<No>("No").Base<CameraEffect>();
    platform::TypeBuilder<Yes>("Yes").Base<CameraEffect>();
    platform::TypeBuilder<Stomp>("Stomp").Base<CameraEffect>();
    platform::TypeBuilder<Fall>("Fall").Base<CameraEffect>();
    platform::TypeBuilder<FireKick>("FireKick").Base<CameraEffect>();
    platform::TypeBuilder<ExplosionCFX>("ExplosionCFX").Base<CameraEffect>();
}
