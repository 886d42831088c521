#pragma once
// Projects a material onto the scene (blob shadows, decals). Held as state; not drawn yet.
#include <memory>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace platform {

class Projector : public Behaviour {
public:
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    int ignoreLayers = 0;
    std::shared_ptr<Material> material;
};

}  // namespace platform
