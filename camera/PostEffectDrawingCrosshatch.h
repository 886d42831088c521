#pragma once
// A full-screen pen-drawing look for a camera: crosshatched strokes by brightness.
#include <memory>

#include "platform/math/Vector4.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Material.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class PostEffectDrawingCrosshatch : public platform::GameBehaviour {
public:
    // Shared by every instance: a change reaches them all on their next frame.
    static float ChangeWidth;
    std::shared_ptr<platform::Shader> ScShader;
    float timeX = 1.0f;
    platform::Vector4 screenResolution;
    std::shared_ptr<platform::Material> scMaterial;
    float Width = 2.0f;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Ref<platform::ImageEffect> effect_;
};
