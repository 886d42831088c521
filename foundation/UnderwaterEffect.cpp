#include "foundation/UnderwaterEffect.h"

#include "camera/CameraManager.h"
#include "frontend/QualityManager.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Instantiate.h"

namespace Game::GlobalComponent {

using platform::RenderSettings;

platform::Ref<UnderwaterEffect> UnderwaterEffect::instance;

UnderwaterEffect* UnderwaterEffect::Instance() {
    if (!instance) instance = platform::FindObjectOfType<UnderwaterEffect>();
    return instance.get();
}

void UnderwaterEffect::Awake() {
    if (!instance) instance = this;
    noramalColor = RenderSettings::fogColor;
}

void UnderwaterEffect::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void UnderwaterEffect::Start() { TakeCamera(); }

void UnderwaterEffect::TakeCamera() {
    if (gameCamera) return;
    if (CameraManager* manager = CameraManager::Instance()) gameCamera = manager->ViewCamera;
}

void UnderwaterEffect::Update() {
    if (!gameCamera) TakeCamera();
    const float cameraHeight = gameCamera ? gameCamera->transform()->position().y : 0.0f;
    if (gameCamera && depth >= cameraHeight + 0.1f) {
        Enable();
    } else {
        Disable();
        // The surface must be reported again before the effect comes back.
        depth = NoSurface;
    }
}

void UnderwaterEffect::Enable() {
    if (effectEnabled) return;
    effectEnabled = true;
    // Kept for the way back up: the city's fog, left at the water's 20 m, would hide the streets.
    normalFogStart = RenderSettings::fogStartDistance;
    normalFogEnd = RenderSettings::fogEndDistance;
    RenderSettings::fogEndDistance = FogStartDistance;
    RenderSettings::fogStartDistance = 0.25f * FogStartDistance;
    RenderSettings::fogColor = FogColor;
    gameCamera->set_clearFlags(platform::CameraClearFlags::SolidColor);
    gameCamera->set_backgroundColor(FogColor);
}

void UnderwaterEffect::Disable() {
    if (!effectEnabled) return;
    effectEnabled = false;
    RenderSettings::fogColor = noramalColor;
    RenderSettings::fogStartDistance = normalFogStart;
    RenderSettings::fogEndDistance = normalFogEnd;
    // At quality Low the city draws without fog; only the water had turned it on.
    Quality::QualityManager::ChangeFog(false);
    if (gameCamera) gameCamera->set_clearFlags(platform::CameraClearFlags::Skybox);
}

}  // namespace Game::GlobalComponent
