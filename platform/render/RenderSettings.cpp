/*
 * Keeps the program-wide drawing state: fog, ambient light and sky, the lightmap list, and the
 * quality level with the values it selects. All of it is static or local to the file, so there is
 * one copy for the whole process. Choosing a level copies a row of a constant table into public
 * fields, which other code may then overwrite one by one. The vertical sync count is stored here
 * and handed on through a hook.
 */
#include "platform/render/RenderSettings.h"

#include <algorithm>

#include "platform/render/Light.h"

namespace platform {

bool RenderSettings::fog = false;
Color RenderSettings::fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
FogMode RenderSettings::fogMode = FogMode::ExponentialSquared;
float RenderSettings::fogDensity = 0.01f;
float RenderSettings::fogStartDistance = 0.0f;
float RenderSettings::fogEndDistance = 300.0f;
AmbientMode RenderSettings::ambientMode = AmbientMode::Skybox;
Color RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);
float RenderSettings::ambientIntensity = 1.0f;
std::shared_ptr<Material> RenderSettings::skybox;
Ref<Light> RenderSettings::sun;

// The values repeat the initialisers above, so a default changed in one place must change in the
// other, or a reset scene differs from a freshly started one. Lightmaps, quality level and
// vertical sync are left as they are.
void RenderSettings::ResetToDefaults() {
    fog = false;
    fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    fogMode = FogMode::ExponentialSquared;
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
    ambientMode = AmbientMode::Skybox;
    ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);
    ambientIntensity = 1.0f;
    skybox.reset();
    sun = nullptr;
}

namespace {
std::vector<LightmapData> g_lightmaps;
// Must agree with kDefaultLevel: the public fields start from that row, while GetQualityLevel
// reports this number.
int g_quality = 7;  // the default level of the table below
int g_vsync = 1;
QualitySettings::VSyncHook g_vsyncHook = nullptr;
}  // namespace

LightmapsMode LightmapSettings::lightmapsMode = LightmapsMode::NonDirectional;
// Hands out the live list, so a later set_lightmaps changes what the caller sees through this
// reference.
const std::vector<LightmapData>& LightmapSettings::lightmaps() { return g_lightmaps; }
void LightmapSettings::set_lightmaps(const std::vector<LightmapData>& maps) { g_lightmaps = maps; }
void LightmapSettings::ReserveLightmaps(size_t count) { g_lightmaps.reserve(count); }

// Rows of the table are filled by position, so reordering these fields means reordering every row.
struct LevelLook {
    ShadowQuality shadows;
    int resolution;
    float distance;
    int anisotropy;
    bool exactGamma;
    bool lightmaps;
};
// The software rasteriser this game is measured on sets the costs: one shadow map, small and with
// one filtered tap below the top levels; anisotropic filtering and exact sRGB only at the top; no
// baked light at the lowest levels, where every picture read per pixel counts.
constexpr LevelLook kLevels[] = {
    {ShadowQuality::Disable, 512, 0.0f, 1, false, false},    {ShadowQuality::Disable, 512, 0.0f, 1, false, false},
    {ShadowQuality::HardOnly, 1024, 50.0f, 1, false, true},  {ShadowQuality::HardOnly, 1024, 70.0f, 1, true, true},
    {ShadowQuality::All, 2048, 90.0f, 2, true, true},        {ShadowQuality::All, 2048, 110.0f, 4, true, true},
    {ShadowQuality::Disable, 512, 0.0f, 1, false, false},    {ShadowQuality::HardOnly, 512, 50.0f, 1, false, true},
    {ShadowQuality::HardOnly, 2048, 80.0f, 2, true, true},   {ShadowQuality::All, 2048, 110.0f, 4, true, true},
};
// The game's Mid until a scene applies the stored level.
constexpr int kDefaultLevel = 7;

ShadowQuality QualitySettings::shadows = kLevels[kDefaultLevel].shadows;
int QualitySettings::shadowResolution = kLevels[kDefaultLevel].resolution;
float QualitySettings::shadowDistance = kLevels[kDefaultLevel].distance;
int QualitySettings::anisotropicFiltering = kLevels[kDefaultLevel].anisotropy;
bool QualitySettings::exactGamma = kLevels[kDefaultLevel].exactGamma;
bool QualitySettings::lightmaps = kLevels[kDefaultLevel].lightmaps;
int QualitySettings::antiAliasing = 0;
float QualitySettings::lodBias = 1.0f;
int QualitySettings::pixelLightCount = 4;

// The order must match the rows of kLevels, and the two must have equal length, because
// SetQualityLevel takes its upper limit from this list and then indexes the table.
const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n = {"Very Low", "Low",      "Medium",    "High",      "Very High",
                                               "Ultra",    "Game Low", "Game Mid",  "Game High", "Game Ultra"};
    return n;
}
int QualitySettings::GetQualityLevel() { return g_quality; }
void QualitySettings::SetQualityLevel(int index, bool) {
    // With ten names, 12 becomes 9 and -3 becomes 0. Row 9 then gives shadows on everything, a
    // 2048 map, a reach of 110 and 4 samples, replacing whatever was written to those fields
    // before.
    g_quality = std::clamp(index, 0, static_cast<int>(names().size()) - 1);
    const LevelLook& l = kLevels[g_quality];
    shadows = l.shadows;
    shadowResolution = l.resolution;
    shadowDistance = l.distance;
    anisotropicFiltering = l.anisotropy;
    exactGamma = l.exactGamma;
    lightmaps = l.lightmaps;
}
int QualitySettings::vSyncCount() { return g_vsync; }
void QualitySettings::set_vSyncCount(int v) {
    g_vsync = std::clamp(v, 0, 4);
    // The hook gets the clamped count, and is called even when the count has not changed.
    if (g_vsyncHook) g_vsyncHook(g_vsync);
}
// Installing a hook does not call it: the count already stored reaches it at the next
// set_vSyncCount. Null detaches it.
void QualitySettings::Internal_SetVSyncHook(VSyncHook hook) { g_vsyncHook = hook; }

}  // namespace platform
