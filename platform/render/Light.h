/*
 * Holds one light's settings and the hooks that list it in the render system while it is enabled.
 */
#pragma once
// Lights of the scene; the renderer uses the brightest few.
#include "platform/math/Color.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Component.h"

namespace platform {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
enum class LightRenderMode { Auto = 0, ForcePixel = 1, ForceVertex = 2 };

class Light : public Behaviour {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    // Full cone angle in degrees.
    float spotAngle = 30.0f;
    // -1 has every bit set, so a new light masks nothing out.
    int cullingMask = -1;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;
    float bounceIntensity = 1.0f;
    LightRenderMode renderMode = LightRenderMode::Auto;

    static const std::vector<Light*>& All() { return RenderSystem::Instance().lights.items(); }

    // Handed to the registry on both Add and Remove, so it must stay with the light in between.
    RegistrySlot slot_;

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
};

}  // namespace platform
