#pragma once
// Window and lamp emission switched by the time of day: each entry lights its material with its
// colour and picture, or puts it out.
#include <memory>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameBehaviour.h"

struct MaterialInfo {
    std::shared_ptr<platform::Material> mat;
    platform::Color col = platform::Color::black();
    std::shared_ptr<platform::Texture2D> tex;
    bool active = false;  // not read

    // Non-zero: "_EmissionColor" = col and "_EmissionMap" = tex; zero: black and no map.
    void Toggle(int state) const;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<MaterialInfo>);
};

class MaterialModifier : public platform::GameBehaviour {
public:
    std::vector<MaterialInfo> Mats;

    // Every entry in order.
    void Toggle(int state);
};
