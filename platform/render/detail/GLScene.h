#pragma once
// internal: only platform/render. What every scene program of one camera's pass reads (camera,
// sky and sun light, the other lights, fog, the shadow map) and the programs by feature set, which
// take those values once per pass when first used in it.
#include <epoxy/gl.h>

#include "platform/math/Matrix4x4.h"
#include "platform/render/detail/GLProgram.h"

namespace platform::detail {

// Texture units of the scene programs.
enum SceneTextureUnit : int { kUnitMain = 0, kUnitEmission = 1, kUnitLightmap = 2, kUnitShadow = 3 };

struct SceneFrame {
    Matrix4x4 viewProj, shadowMatrix;
    float camPos[3] = {};
    // Linear light.
    float ambientSky[3] = {}, ambientGround[3] = {}, sunDir[3] = {0, 1, 0}, sunColor[3] = {}, fillDir[3] = {0, 1, 0},
          fillColor[3] = {}, fogColor[3] = {};
    int lightCount = 0;
    float lightPos[32] = {}, lightColor[32] = {}, lightSpot[32] = {};
    int fogMode = 0;
    float fogParams[4] = {};
    float shadowOffset = 0.0f, shadowTexel = 0.0f;
    GLuint shadowMap = 0;  // 0: no shadows this pass
    long stamp = 0;        // a new number for every pass
};

struct SceneLocations {
    GLint uViewProj = -1, uUseTex = -1, uLit = -1, uAmbientSky = -1, uAmbientGround = -1, uSunDir = -1, uSunColor = -1,
          uFillDir = -1, uFillColor = -1, uLightCount = -1, uLightPos = -1, uLightColor = -1, uLightSpot = -1, uCamPos = -1,
          uFogMode = -1, uFogColor = -1, uFogParams = -1, uShadowMatrix = -1, uShadowOffset = -1, uShadowTexel = -1,
          uUseEmissionMap = -1;
    // Also points the samplers at their units.
    void Find(GLuint program);
    void Apply(const SceneFrame& f) const;
};

struct SceneProgram {
    GLuint id = 0;
    SceneLocations loc;
    long stamp = -1;
};

// Programs by feature set, linked on first use.
class ScenePrograms {
public:
    ScenePrograms(const char* vertexHead, const char* vertexBody, const char* what)
        : head_(vertexHead), body_(vertexBody), what_(what) {}
    ScenePrograms(const ScenePrograms&) = delete;
    ScenePrograms& operator=(const ScenePrograms&) = delete;
    ~ScenePrograms();
    // Makes the program current, with the pass's values.
    SceneProgram& Use(unsigned features, const SceneFrame& frame);

private:
    const char* head_;
    const char* body_;
    const char* what_;
    SceneProgram programs_[kFeatureSets];
};

}  // namespace platform::detail
