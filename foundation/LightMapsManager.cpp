/*
 * Builds each set's records once, on first request, and hands them to the scene's settings when a
 * switch asks for a different set. Awake requests them all, which also gives the largest size to
 * reserve. LightingMode is moved only by the Switch without an index; the indexed one leaves it
 * alone.
 */
#include "foundation/LightMapsManager.h"

#include <algorithm>

LightingModes LightMapsManager::LightingMode = LightingModes::Day;

const std::vector<platform::LightmapData>& LightMapInfo::GetLightmapData() {
    if (!isInitialized) {
        data.clear();
        for (size_t i = 0; i < Light.size(); ++i) {
            platform::LightmapData record;
            // An empty entry still adds a record, so record numbers keep matching the indices of
            // Light.
            if (Light[i]) record.lightmapColor = Light[i];
            if (i < Dir.size() && Dir[i]) record.lightmapDir = Dir[i];
            data.push_back(record);
        }
        isInitialized = true;
    }
    return data;
}

void LightMapsManager::Awake() {
    size_t largest = 0;
    for (LightMapInfo& info : Infos) largest = std::max(largest, info.GetLightmapData().size());
    platform::LightmapSettings::ReserveLightmaps(largest);
}

void LightMapsManager::Switch(int index) {
    if (index < 0 || static_cast<size_t>(index) >= Infos.size()) return;
    const std::vector<platform::LightmapData>& maps = Infos[static_cast<size_t>(index)].GetLightmapData();
    // The day-night check applies its set every frame: the same set again costs nothing.
    const std::vector<platform::LightmapData>& current = platform::LightmapSettings::lightmaps();
    bool same = current.size() == maps.size();
    for (size_t i = 0; same && i < maps.size(); ++i)
        same = current[i].lightmapColor == maps[i].lightmapColor && current[i].lightmapDir == maps[i].lightmapDir;
    if (!same) platform::LightmapSettings::set_lightmaps(maps);
}

void LightMapsManager::Switch() {
    // With three sets the order is 0, 1, 2, then 3 is past the end and becomes Day again.
    int next = static_cast<int>(LightingMode) + 1;
    if (next >= static_cast<int>(Infos.size())) next = static_cast<int>(LightingModes::Day);
    LightingMode = static_cast<LightingModes>(next);
    Switch(next);
}
