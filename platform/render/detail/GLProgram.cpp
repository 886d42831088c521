/*
 * Puts together the GLSL for lit scene programs, compiles and links programs, and uploads
 * textures. Feature bits become #define lines at the top of both stages, and the shared shader
 * text switches blocks on them, so both stages of a program need the same bits for their inputs
 * and outputs to match. The vertex stage computes light, sun share and fog; the fragment stage
 * applies shadow, baked light, emission and fog in linear light and encodes the result last. The
 * functions that call OpenGL need a current context.
 */
#include "platform/render/detail/GLProgram.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace platform::detail {

namespace {

// The #version line has to come first in a GLSL source. Features 5, for example, is kShadow and
// kLightmap and adds SHADOW and LIGHTMAP. SKINNED, TWO_BONES, WORLD_UV and WORLD_SPACE are not
// tested by the shared text below, only passed on to the vertex head and body.
std::string Defines(unsigned features) {
    std::string d = "#version 330 core\n";
    if (features & kShadow) d += "#define SHADOW 1\n";
    if (features & kSoftShadow) d += "#define SOFT_SHADOW 1\n";
    if (features & kLightmap) d += "#define LIGHTMAP 1\n";
    if (features & kEmission) d += "#define EMISSION 1\n";
    if (features & kWorldUV) d += "#define WORLD_UV 1\n";
    if (features & kSkinned) d += "#define SKINNED 1\n";
    if (features & kExactGamma) d += "#define EXACT_GAMMA 1\n";
    if (features & kTwoBones) d += "#define TWO_BONES 1\n";
    if (features & kWorldSpace) d += "#define WORLD_SPACE 1\n";
    return d;
}

// Per vertex: the light that no shadow takes away (hemisphere, fill, the other lights) and the
// sun's share, which the fragment multiplies by its shadow; the fog factor.
const char* const kVertexShared = R"(
uniform bool uLit;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uFillDir;
uniform vec3 uFillColor;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec4 uFogParams;  // start, end, density, far plane
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
out vec3 vLight;
out vec3 vSun;
out float vFog;
#ifdef SHADOW
out vec3 vShadow;
#endif
// sRGB to linear: a close polynomial, or a gamma of 2.
#ifdef EXACT_GAMMA
vec3 ToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
#else
vec3 ToLinear(vec3 c) { return c * c; }
#endif
void Shade(vec3 n, vec3 world) {
    vSun = vec3(0.0);
    if (!uLit) {
        vLight = vec3(1.0);
    } else {
        vLight = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uFillColor * max(dot(n, uFillDir), 0.0);
        vSun = uSunColor * max(dot(n, uSunDir), 0.0);
        for (int i = 0; i < uLightCount; ++i) {
            vec3 d = uLightPos[i].xyz - world;
            float dist = length(d);
            vec3 L = d / max(dist, 1e-4);
            float att = clamp(1.0 - dist / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
            att *= att;
            if (uLightPos[i].w == 2.0) att *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), dot(-L, uLightSpot[i].xyz));
            if (uLightPos[i].w == 0.0) { L = uLightPos[i].xyz; att = 1.0; }
            vLight += uLightColor[i].rgb * max(dot(n, L), 0.0) * att;
        }
    }
    float f = 1.0;
    if (uFogMode != 0) {
        float dist = length(world - uCamPos);
        if (uFogMode == 1) f = clamp((uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
        else if (uFogMode == 2) f = exp(-uFogParams.z * dist);
        else { float x = uFogParams.z * dist; f = exp(-x * x); }
        // Whatever the density, the last fifth of the draw distance closes into the fog, so
        // nothing appears at the far plane.
        f = min(f, clamp((uFogParams.w - dist) / (0.2 * uFogParams.w), 0.0, 1.0));
    }
    vFog = f;
#ifdef SHADOW
    // Pushed out along the normal by a texel or so, so lit faces do not shadow themselves.
    vShadow = (uShadowMatrix * vec4(world + n * uShadowOffset, 1.0)).xyz;
#endif
}
)";

const char* const kFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vLight;
in vec3 vSun;
in float vFog;
out vec4 oColor;
uniform sampler2D uTex;
uniform bool uUseTex;
uniform vec3 uFogColor;
#ifdef SHADOW
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
#endif
#ifdef LIGHTMAP
in vec2 vLightmapUV;
uniform sampler2D uLightmap;
#endif
#ifdef EMISSION
in vec3 vEmission;
uniform sampler2D uEmissionMap;
uniform bool uUseEmissionMap;
#endif
#ifdef EXACT_GAMMA
// Linear to sRGB with square roots only (within half a percent of the exact curve); pictures are
// decoded by the sampler.
vec3 ToSRGB(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    return clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0);
}
vec4 Picture(sampler2D s, vec2 uv) { return texture(s, uv); }
#else
vec3 ToSRGB(vec3 c) { return sqrt(clamp(c, 0.0, 1.0)); }
vec4 Picture(sampler2D s, vec2 uv) {
    vec4 t = texture(s, uv);
    return vec4(t.rgb * t.rgb, t.a);
}
#endif
void main() {
    vec4 base = vColor;
    if (uUseTex) base *= Picture(uTex, vUV);
    vec3 sun = vSun;
#ifdef SHADOW
    // Faces the sun does not light need no look-up (the rasteriser skips the branch for whole groups).
    if (sun.r + sun.g + sun.b > 1e-4) {
#ifdef SOFT_SHADOW
    float t = uShadowTexel * 0.75;
    float lit = 0.25 * (texture(uShadowMap, vShadow + vec3(-t, -t, 0.0)) + texture(uShadowMap, vShadow + vec3(t, -t, 0.0)) +
                        texture(uShadowMap, vShadow + vec3(-t, t, 0.0)) + texture(uShadowMap, vShadow + vec3(t, t, 0.0)));
#else
    float lit = texture(uShadowMap, vShadow);
#endif
    sun *= lit;
    }
#endif
    vec3 light = vLight + sun;
#ifdef LIGHTMAP
    // Baked light: alpha darkens what the sky and sun give, colour adds light of its own.
    vec4 lm = texture(uLightmap, vLightmapUV);
    light = light * lm.a + lm.rgb * 2.0;
#endif
    vec3 c = base.rgb * light;
#ifdef EMISSION
    vec3 e = vEmission;
    if (uUseEmissionMap) e *= Picture(uEmissionMap, vUV).rgb;
    c += e;
#endif
    c = mix(uFogColor, c, vFog);
    oColor = vec4(ToSRGB(c), base.a);
}
)";

}  // namespace

std::string SceneVertexSource(unsigned features, const char* vertexHead, const char* vertexBody) {
    // GLSL needs names declared before use, so the body, which can call Shade, comes last. In
    // Shade a light position's w of 0 means a direction, 2 a spot, and other values a point light;
    // at half its range a point light gives (1 - 0.5) squared, 0.25. When fog is on and the far
    // plane is 1000, the closing fog starts at 800 and caps the factor at 0.5 by 900.
    return Defines(features) + vertexHead + kVertexShared + vertexBody;
}

std::string SceneFragmentSource(unsigned features) { return Defines(features) + kFragment; }

float MaxAnisotropy() {
    // Asked once, on the first call, which therefore needs a current context; later calls return
    // the stored value. m stays 1 when neither extension is there.
    static float max = [] {
        float m = 1.0f;
        if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m);
        return std::max(1.0f, m);
    }();
    return max;
}

void UploadTexture(GLuint tex, const Texture2D& t, bool srgb, float anisotropy) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With srgb the sampler returns linear colours, as the EXACT_GAMMA variant of Picture expects.
    // The other variant squares the sample itself, so it needs the plain format; mixing them would
    // decode twice or not at all.
    glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.GetPixels32().data());
    // Each minifying filter chosen below reads mipmaps, so without the full chain the texture
    // would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    bool point = t.filterMode == FilterMode::Point;
    GLint wrap = t.wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    point ? GL_NEAREST_MIPMAP_NEAREST
                          : (t.filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The parameter exists only with the extension, which a maximum above 1 proves. A request of
    // 16 on a driver limit of 8 gives 8, and 0 gives 1.
    if (MaxAnisotropy() > 1.0f)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(anisotropy, 1.0f, MaxAnisotropy()));
}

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
    // The shader is returned even when it failed to compile; the link then fails too and is logged
    // as well.
    return s;
}

GLuint LinkProgram(const char* vertex, const char* fragment, const char* what) {
    GLuint p = glCreateProgram();
    GLuint v = CompileShader(GL_VERTEX_SHADER, vertex, what), f = CompileShader(GL_FRAGMENT_SHADER, fragment, what);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked here and live until the program is deleted.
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
