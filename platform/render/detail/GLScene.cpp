/*
 * Feeds one pass's camera, light, fog and shadow values to the scene programs. Use picks the
 * program of a feature set, builds it on first demand, makes it current and uploads the frame's
 * values only if their stamp differs from the program's last one. Each pass must therefore carry a
 * different stamp.
 */
#include "platform/render/detail/GLScene.h"

#include <string>

namespace platform::detail {

void SceneLocations::Find(GLuint p) {
    auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
    // A uniform the compiler dropped gives -1, and OpenGL ignores writes to -1, so Apply needs no
    // checks per feature.
    uViewProj = at("uViewProj");
    uUseTex = at("uUseTex");
    uLit = at("uLit");
    uAmbientSky = at("uAmbientSky");
    uAmbientGround = at("uAmbientGround");
    uSunDir = at("uSunDir");
    uSunColor = at("uSunColor");
    uFillDir = at("uFillDir");
    uFillColor = at("uFillColor");
    uLightCount = at("uLightCount");
    uLightPos = at("uLightPos");
    uLightColor = at("uLightColor");
    uLightSpot = at("uLightSpot");
    uCamPos = at("uCamPos");
    uFogMode = at("uFogMode");
    uFogColor = at("uFogColor");
    uFogParams = at("uFogParams");
    uShadowMatrix = at("uShadowMatrix");
    uShadowOffset = at("uShadowOffset");
    uShadowTexel = at("uShadowTexel");
    uUseEmissionMap = at("uUseEmissionMap");
    // glUniform1i writes to the current program, so it must be this one before the samplers are
    // set.
    glUseProgram(p);
    glUniform1i(at("uTex"), kUnitMain);
    glUniform1i(at("uEmissionMap"), kUnitEmission);
    glUniform1i(at("uLightmap"), kUnitLightmap);
    glUniform1i(at("uShadowMap"), kUnitShadow);
}

// Needs the program current. uUseTex, uLit and uUseEmissionMap are not set here and are left to
// the caller of Use.
void SceneLocations::Apply(const SceneFrame& f) const {
    glUniformMatrix4fv(uViewProj, 1, GL_FALSE, f.viewProj.m);
    glUniform3fv(uCamPos, 1, f.camPos);
    glUniform3fv(uAmbientSky, 1, f.ambientSky);
    glUniform3fv(uAmbientGround, 1, f.ambientGround);
    glUniform3fv(uSunDir, 1, f.sunDir);
    glUniform3fv(uSunColor, 1, f.sunColor);
    glUniform3fv(uFillDir, 1, f.fillDir);
    glUniform3fv(uFillColor, 1, f.fillColor);
    glUniform1i(uLightCount, f.lightCount);
    glUniform4fv(uLightPos, 8, f.lightPos);
    glUniform4fv(uLightColor, 8, f.lightColor);
    glUniform4fv(uLightSpot, 8, f.lightSpot);
    glUniform1i(uFogMode, f.fogMode);
    glUniform3fv(uFogColor, 1, f.fogColor);
    glUniform4fv(uFogParams, 1, f.fogParams);
    glUniformMatrix4fv(uShadowMatrix, 1, GL_FALSE, f.shadowMatrix.m);
    glUniform1f(uShadowOffset, f.shadowOffset);
    glUniform1f(uShadowTexel, f.shadowTexel);
}

ScenePrograms::~ScenePrograms() {
    for (SceneProgram& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

SceneProgram& ScenePrograms::Use(unsigned features, const SceneFrame& frame) {
    SceneProgram& p = programs_[features % kFeatureSets];
    if (!p.id) {
        std::string vs = SceneVertexSource(features, head_, body_), fs = SceneFragmentSource(features);
        p.id = LinkProgram(vs.c_str(), fs.c_str(), what_);
        p.loc.Find(p.id);
    }
    glUseProgram(p.id);
    // The program starts at -1, so a frame stamped 0 or above is uploaded on the first use.
    if (p.stamp != frame.stamp) {
        p.loc.Apply(frame);
        p.stamp = frame.stamp;
    }
    return p;
}

}  // namespace platform::detail
