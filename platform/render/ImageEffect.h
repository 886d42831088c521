#pragma once
// A full-screen effect on a camera, applied after the scene is drawn, in component order. The
// material's shader picks the effect ("ImageEffect/Tint", "Grayscale" or "Vignette");
// "_Color" and "_Intensity" drive it.
#include <memory>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace platform {

class ImageEffect : public Behaviour {
public:
    std::shared_ptr<Material> material;
};

}  // namespace platform
