#pragma once
// Baked light map sets, one per time of day, made the scene's light maps on demand.
#include <memory>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameBehaviour.h"

enum class LightingModes { Day = 0, Night = 1, DawnDusk = 2 };
platform::TypeInfo& DescribeType(platform::TypeTag<LightingModes>);

struct LightMapInfo {
    std::vector<std::shared_ptr<platform::Texture2D>> Dir;
    std::vector<std::shared_ptr<platform::Texture2D>> Light;
    bool isInitialized = false;
    std::vector<platform::LightmapData> data;

    // One record per entry of Light (its colour map, and Dir's entry of the same index as the
    // direction map where there is one), built once.
    const std::vector<platform::LightmapData>& GetLightmapData();
    friend platform::TypeInfo& DescribeType(platform::TypeTag<LightMapInfo>);
};

class LightMapsManager : public platform::GameBehaviour {
public:
    static LightingModes LightingMode;
    // One set per mode, in LightingModes order.
    std::vector<LightMapInfo> Infos;
    std::vector<platform::LightmapData> data;  // not read

    // Applies set `index` when there is one.
    void Switch(int index);
    // The next mode (back to Day past the last set), applied.
    void Switch();

protected:
    // Every set's records, and room in the scene's list for the largest, are made as the manager
    // wakes: the turns of the day in play take no memory.
    void Awake() override;
};
