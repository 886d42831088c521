#pragma once
// Underwater fog: while the game camera is below the water surface the player's sensor reports,
// the scene's fog closes in and the camera clears to the water colour.
#include "platform/math/Color.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::GlobalComponent {

class UnderwaterEffect : public platform::GameBehaviour {
public:
    static constexpr float NoSurface = -1000.0f;

    // Set at creation; looked up in the scene while empty.
    static UnderwaterEffect* Instance();

    platform::Color FogColor{0.1f, 0.3f, 0.4f, 1.0f};
    float FogDensity = 0.0f;
    float FogStartDistance = 20.0f;  // the underwater fog's end distance

    float depth = NoSurface;  // the water surface height last reported
    bool effectEnabled = false;

    void SetDepth(float d) { depth = d; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void TakeCamera();
    void Enable();
    void Disable();

    static platform::Ref<UnderwaterEffect> instance;
    platform::Color noramalColor;
    float normalFogStart = 0.0f, normalFogEnd = 0.0f;  // the fog's distances before the camera went under
    platform::Ref<platform::Camera> gameCamera;
};

}  // namespace Game::GlobalComponent
