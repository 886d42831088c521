#include "platform/render/detail/GLProgram.h"

#include "platform/core/Log.h"

namespace platform::detail {

const char* const kLightFogGLSL = R"(
uniform bool uLit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogParams;
vec3 LightAt(vec3 n, vec3 world) {
    vec3 light = vec3(1.0);
    if (uLit) {
        light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) {
            vec3 L;
            float att = 1.0;
            if (uLightPos[i].w == 0.0) {
                L = uLightPos[i].xyz;
            } else {
                vec3 d = uLightPos[i].xyz - world;
                float dist = length(d);
                L = d / max(dist, 1e-4);
                att = clamp(1.0 - dist / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
                att *= att;
                if (uLightPos[i].w == 2.0) att *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), dot(-L, uLightSpot[i].xyz));
            }
            light += uLightColor[i].rgb * max(dot(n, L), 0.0) * att;
        }
    }
    return light;
}
float FogAt(vec3 world) {
    float f = 1.0;
    if (uFogMode != 0) {
        float dist = length(world - uCamPos);
        if (uFogMode == 1) f = clamp((uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
        else if (uFogMode == 2) f = exp(-uFogParams.z * dist);
        else { float x = uFogParams.z * dist; f = exp(-x * x); }
    }
    return f;
}
)";

std::string WithLightFog(const char* head, const char* body) { return std::string(head) + kLightFogGLSL + body; }

GLuint CompileShader(GLenum type, const char* source, const char* what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::LogError(std::string(what) + " shader compile failed: " + log);
    }
    return s;
}

GLuint LinkProgram(const char* vertex, const char* fragment, const char* what) {
    GLuint p = glCreateProgram();
    GLuint v = CompileShader(GL_VERTEX_SHADER, vertex, what), f = CompileShader(GL_FRAGMENT_SHADER, fragment, what);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Debug::LogError(std::string(what) + " shader link failed: " + log);
    }
    return p;
}

}  // namespace platform::detail
