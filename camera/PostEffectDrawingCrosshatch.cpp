/*
 * Drives a crosshatch material on an ImageEffect of the same object. Start finds the shader,
 * OnEnable attaches the material, LateUpdate feeds it and OnDisable drops it. The width goes from
 * the shared ChangeWidth through Width to the shader.
 */
#include "camera/PostEffectDrawingCrosshatch.h"

#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"

float PostEffectDrawingCrosshatch::ChangeWidth = 2.0f;

void PostEffectDrawingCrosshatch::Start() {
    // The last instance to start sets the width for all, since Update copies ChangeWidth back over
    // each Width.
    ChangeWidth = Width;
    ScShader = platform::Shader::Find("PostEffect/Drawing_Crosshatch");
    // An OnEnable that came before the shader was found did nothing, so it runs again.
    OnEnable();
}

void PostEffectDrawingCrosshatch::OnEnable() {
    // Without the shader the frame goes through unchanged.
    if (!ScShader) return;
    if (!scMaterial) scMaterial = std::make_shared<platform::Material>(ScShader);
    if (!effect_) effect_ = gameObject()->AddComponent<platform::ImageEffect>();
    effect_->material = scMaterial;
}

void PostEffectDrawingCrosshatch::OnDisable() {
    if (effect_) effect_->material = nullptr;
    scMaterial.reset();
}

void PostEffectDrawingCrosshatch::Update() { Width = ChangeWidth; }

void PostEffectDrawingCrosshatch::LateUpdate() {
    if (!scMaterial) return;
    timeX += platform::Time::deltaTime();
    if (timeX > 100.0f) timeX = 0.0f;
    screenResolution = platform::Vector4(static_cast<float>(platform::Screen::width()),
                                         static_cast<float>(platform::Screen::height()), 0.0f, 0.0f);
    scMaterial->SetFloat("_TimeX", timeX);
    scMaterial->SetFloat("_Distortion", Width);
    scMaterial->SetVector("_ScreenResolution", screenResolution);
}
