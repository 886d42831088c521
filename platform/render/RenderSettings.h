#pragma once
// Scene-wide drawing settings: fog, ambient light and sky; lightmap sets; quality levels.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace platform {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3 };

class RenderSettings {
public:
    static bool fog;
    static Color fogColor;
    static FogMode fogMode;
    static float fogDensity;
    static float fogStartDistance;
    static float fogEndDistance;
    static AmbientMode ambientMode;
    static Color ambientLight;
    static float ambientIntensity;
    static std::shared_ptr<Material> skybox;
    static Ref<Light> sun;
    // Back to the defaults of a new scene (the engine resets between tests).
    static void ResetToDefaults();
};

struct LightmapData {
    std::shared_ptr<Texture2D> lightmapColor;
    std::shared_ptr<Texture2D> lightmapDir;
};

enum class LightmapsMode { NonDirectional = 0, CombinedDirectional = 1 };

class LightmapSettings {
public:
    static const std::vector<LightmapData>& lightmaps();
    // Copied into the kept list: a set no larger than its room takes no memory.
    static void set_lightmaps(const std::vector<LightmapData>& maps);
    // Room for `count` maps, so that switching among sets up to that size takes no memory.
    static void ReserveLightmaps(size_t count);
    static LightmapsMode lightmapsMode;
};

// HardOnly: one filtered tap, shadows on the ground only; All: soft, on everything.
enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };

// Levels 0 to 5 are general ones; 6 to 9 are the game's Low, Mid, High and Ultra. A level sets the
// shadows, their map's size and reach, and the texture filtering (Low draws no shadows).
class QualitySettings {
public:
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // Clamped to the known levels.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static int vSyncCount();
    // 0 off, 1 every refresh, 2 every second one.
    static void set_vSyncCount(int v);
    static ShadowQuality shadows;
    // Texels along each side of the sun's one shadow map.
    static int shadowResolution;
    // How far from the camera shadows reach.
    static float shadowDistance;
    // Samples per texture look-up on surfaces seen at a slant (1: off).
    static int anisotropicFiltering;
    // Pictures decoded from sRGB exactly and the frame encoded by the sRGB curve; otherwise both
    // by a gamma of 2 (a square and a square root), which costs a software rasteriser far less.
    static bool exactGamma;
    // Baked light maps drawn on the surfaces that have them (a second picture read per pixel).
    static bool lightmaps;
    static int antiAliasing;
    static float lodBias;
    static int pixelLightCount;
    // Set by the window to apply vertical sync.
    using VSyncHook = void (*)(int);
    static void Internal_SetVSyncHook(VSyncHook hook);
};

}  // namespace platform
