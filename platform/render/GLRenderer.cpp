#include "platform/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugLines.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/detail/GLProgram.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/DevGui.h"
#include "platform/render/UiDrawPass.h"
#include "platform/render/detail/GLScene.h"
#include "platform/render/detail/GLSkinning.h"
#include "platform/render/detail/MeshDetail.h"
#include "platform/render/detail/OcclusionBuffer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace platform {
namespace {

constexpr int kMaxLights = 8;
// A mesh whose bounding sphere spans less than this angle (radians, at a 60 degree view; about
// three pixels of a 1280 wide window) is not drawn.
constexpr float kTinyAngle = 0.0025f;
// Coarse pixels across of the picture of big boxes that hides what stands behind them.
constexpr int kOcclusionWidth = 320;

// Lighting and fog per vertex (exact for the flat faces of the city's boxes and far cheaper per
// pixel on a software rasteriser); the sun's shadow, baked light and emission per pixel.
const char* kSceneVSHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iST;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec4 iLightmapST;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
#ifdef LIGHTMAP
out vec2 vLightmapUV;
#endif
#ifdef EMISSION
out vec3 vEmission;
#endif
)";
// The merged city's vertices are in world space already: what the identity matrix would give,
// without the products.
const char* kSceneVSBody = R"(void main() {
#ifdef WORLD_SPACE
    vec4 w = vec4(aPos, 1.0);
    vec3 n = normalize(aNormal + vec3(1e-8));
    Shade(n, w.xyz);
    vUV = aUV * iST.xy + iST.zw;
#else
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vec3 a = iM0.xyz, b = iM1.xyz, c = iM2.xyz;
    // Cofactors: the inverse transpose up to scale, so scaled boxes keep true normals.
    float s = sign(dot(cross(a, b), c));
    vec3 n = normalize(s * (cross(b, c) * aNormal.x + cross(c, a) * aNormal.y + cross(a, b) * aNormal.z) + vec3(1e-8));
    Shade(n, w.xyz);
#ifdef WORLD_UV
    // A face's texture coordinates run 0 to 1; its size in metres makes them tile by the metre.
    vec3 size = vec3(length(a), length(b), length(c));
    vec2 dims = abs(aNormal.x) > 0.5 ? size.zy : (abs(aNormal.y) > 0.5 ? size.xz : size.xy);
    vUV = aUV * dims * iST.xy + iST.zw;
#else
    vUV = aUV * iST.xy + iST.zw;
#endif
#endif
    vColor = vec4(ToLinear(iColor.rgb), iColor.a);
#ifdef LIGHTMAP
    // Light maps lie over the world from above.
    vLightmapUV = w.xz * iLightmapST.xy + iLightmapST.zw;
#endif
#ifdef EMISSION
    vEmission = ToLinear(iEmission.rgb);
#endif
    gl_Position = uViewProj * w;
}
)";

// Depth from the sun for the shadow map.
const char* kDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";
const char* kDepthFS = R"(#version 330 core
void main() {}
)";

// The sky behind everything: a gradient from the horizon (the fog's colour when there is fog) to
// the zenith, a glow around the sun and its disc; drawn only where nothing else was.
const char* kSkyVS = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec4 vFar;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    // The far point before its division is linear across the screen, so the triangle carries it.
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFS = R"(#version 330 core
in vec4 vFar;
out vec4 oColor;
uniform vec3 uCamPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform bool uExact;
vec3 ToSRGB(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    if (!uExact) return sqrt(c);
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    return clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0);
}
void main() {
    vec3 d = normalize(vFar.xyz / vFar.w - uCamPos);
    float up = d.y;
    // Products and square roots only: powers cost a software rasteriser dearly on half the screen.
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, sqrt(up)) : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    float s = max(dot(d, uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s64 = s16 * s16;
    s64 *= s64;
    c += uSunColor * (0.35 * s8 * s4 + 0.6 * s64 + 8.0 * smoothstep(0.9994, 0.9997, s));
    oColor = vec4(ToSRGB(c), 1.0);
}
)";

const char* kPostVS = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPostFS = R"(#version 330 core
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSrc;
uniform int uKind;
uniform vec4 uColor;
uniform float uIntensity;
uniform vec3 uHatch;  // time, line width, unused
uniform vec2 uResolution;
void main() {
    vec4 c = texture(uSrc, vUV);
    if (uKind == 3) {
        // Pen strokes on paper: darker tones cross more hatching directions; the lines wobble with time.
        float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        vec2 px = vUV * uResolution + vec2(sin(uHatch.x + vUV.y * 40.0), cos(uHatch.x + vUV.x * 40.0)) * 0.5;
        float w = max(uHatch.y, 0.5);
        float ink = 0.0;
        if (lum < 0.8 && mod(px.x + px.y, 10.0) < w) ink = 1.0;
        if (lum < 0.6 && mod(px.x - px.y, 10.0) < w) ink = 1.0;
        if (lum < 0.4 && mod(px.x + px.y - 5.0, 10.0) < w) ink = 1.0;
        if (lum < 0.2 && mod(px.x - px.y - 5.0, 10.0) < w) ink = 1.0;
        oColor = vec4(mix(vec3(1.0), c.rgb * 0.25, ink), 1.0);
        return;
    }
    if (uKind == 0) {
        c.rgb = mix(c.rgb, uColor.rgb, clamp(uIntensity * uColor.a, 0.0, 1.0));
    } else if (uKind == 1) {
        float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = mix(c.rgb, vec3(g), clamp(uIntensity, 0.0, 1.0));
    } else {
        float v = smoothstep(0.75, 0.25, length(vUV - 0.5));
        c.rgb = mix(c.rgb, uColor.rgb, (1.0 - v) * clamp(uIntensity, 0.0, 1.0));
    }
    oColor = vec4(c.rgb, 1.0);
}
)";


struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
    void Ensure(int width, int height, bool withDepth) {
        if (fbo && w == width && h == height) return;
        Release();
        w = width;
        h = height;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Debug::LogError("Render target incomplete");
    }
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        w = h = 0;
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Mesh> source;
    // Coarser versions for a mesh seen small (made when first wanted, for meshes worth it).
    std::unique_ptr<GpuMesh> coarse[3];
    std::uint64_t coarseVersion = 0;
    bool coarseMade = false;
};

// Grid cells per side of a mesh's coarser versions (detail::Coarser), and the screen size in
// pixels of a renderer's middle side below which each is drawn: a 24-sided wheel is a 12-sided
// one between about 7 and 22 m, an eight-sided one up to about 90 m and a four-sided one beyond;
// a lamp post, thin, sooner.
constexpr int kCoarseLevels = 3;
constexpr int kCoarseCells[kCoarseLevels] = {4, 3, 2};
constexpr float kCoarsePixels[kCoarseLevels] = {64.0f, 20.0f, 5.0f};
// Meshes with fewer triangles draw whole at every distance (boxes, car bodies).
constexpr GLsizei kCoarseFrom = 3 * 64;

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = 0;
    bool srgb = true;
    float anisotropy = 1.0f;
    std::weak_ptr<Texture2D> source;
};

// Per-instance data: model matrix columns, colour, texture scale and offset, emission colour,
// light map scale and offset.
struct Instance {
    float m[16];
    float color[4];
    float st[4];
    float emission[4];
    float lightmapST[4];
};

struct Vertex {
    float pos[3];
    float uv[2];
    float color[4];
};

// What one instanced draw shares: mesh, textures, and the shading (lit or not, the program's features).
struct Shading {
    GLuint tex = 0, emissionTex = 0, lightmapTex = 0;
    bool lit = false;
    unsigned features = 0;
    bool operator==(const Shading& o) const {
        return tex == o.tex && emissionTex == o.emissionTex && lightmapTex == o.lightmapTex && lit == o.lit && features == o.features;
    }
};
struct BatchKey {
    GpuMesh* mesh;
    Shading shading;
    bool operator==(const BatchKey& o) const { return mesh == o.mesh && shading == o.shading; }
};
struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const {
        size_t h = std::hash<const void*>()(k.mesh);
        for (unsigned v : {k.shading.tex, k.shading.emissionTex, k.shading.lightmapTex, k.shading.features * 2u + (k.shading.lit ? 1u : 0u)})
            h = h * 1000003u ^ std::hash<unsigned>()(v);
        return h;
    }
};

struct PostUniforms {
    GLint uSrc = -1, uKind = -1, uColor = -1, uIntensity = -1, uHatch = -1, uResolution = -1;
    void Find(GLuint p) {
        uHatch = glGetUniformLocation(p, "uHatch");
        uResolution = glGetUniformLocation(p, "uResolution");
        uSrc = glGetUniformLocation(p, "uSrc");
        uKind = glGetUniformLocation(p, "uKind");
        uColor = glGetUniformLocation(p, "uColor");
        uIntensity = glGetUniformLocation(p, "uIntensity");
    }
};

// The instances of one mesh, texture and lighting; kept across frames so their buffers are reused.
struct Batch {
    BatchKey key;
    std::vector<Instance> instances;
    long lastUsed = 0;
};

// Stable order by a key without the buffer std::stable_sort takes: the lists sorted this way are short.
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
    for (size_t i = 1; i < v.size(); ++i) {
        T x = v[i];
        size_t j = i;
        for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

// Something drawn after the opaque pass, back to front.
struct TransparentItem {
    float distance;
    uint32_t order;  // collection order, to keep equal distances stable
    int kind;  // 0 mesh, 1 immediate triangles
    bool unfogged;  // points on the sky, which the fog of the streets does not reach
    GpuMesh* mesh;
    Instance inst;
    size_t first, count;  // immediate vertices
    Shading shading;
    BlendMode blend;
};

void FillInstance(Instance& in, const Matrix4x4& m, const Color& c, const Vector2& scale, const Vector2& offset, const Color& emission,
                  const Vector4& lightmapST) {
    std::memcpy(in.m, m.m, sizeof in.m);
    in.color[0] = c.r;
    in.color[1] = c.g;
    in.color[2] = c.b;
    in.color[3] = c.a;
    in.st[0] = scale.x;
    in.st[1] = scale.y;
    in.st[2] = offset.x;
    in.st[3] = offset.y;
    in.emission[0] = emission.r;
    in.emission[1] = emission.g;
    in.emission[2] = emission.b;
    in.emission[3] = 1.0f;
    in.lightmapST[0] = lightmapST.x;
    in.lightmapST[1] = lightmapST.y;
    in.lightmapST[2] = lightmapST.z;
    in.lightmapST[3] = lightmapST.w;
}

float DistanceSq(const Instance& in, const Vector3& p) {
    float dx = in.m[12] - p.x, dy = in.m[13] - p.y, dz = in.m[14] - p.z;
    return dx * dx + dy * dy + dz * dz;
}

// 0 below `e0`, 1 above `e1`, a smooth step between.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

bool LayerSeen(int cullingMask, int layer) { return layer < 0 || layer > 31 || (cullingMask & (1 << layer)) != 0; }
bool LayerSeen(int cullingMask, const GameObject* go) { return LayerSeen(cullingMask, go ? go->layer() : 0); }

class GLRendererImpl final : public GLRenderer {
public:
    GLRendererImpl(void (*present)(void*), void* arg, void (*size)(void*, int&, int&))
        : present_(present), presentArg_(arg), drawableSize_(size) {
        // Spare batches made ahead, so the first meshes seen in play find an index entry and room.
        spareBatches_.reserve(kSpareBatches);
        batches_.reserve(kSpareBatches);
        for (size_t i = 0; i < kSpareBatches / 4; ++i) {
            // Placeholder keys, replaced when a spare is taken.
            auto placeholder = batchIndex_.emplace(BatchKey{reinterpret_cast<GpuMesh*>(i + 1), Shading{}}, 0).first;
            SpareBatch spare{batchIndex_.extract(placeholder), {}};
            spare.instances.reserve(kSpareInstances);
            spareBatches_.push_back(std::move(spare));
        }
        imm_.reserve(8192);  // particles, sky points and lines: room for a sky full of clouds
        postProg_ = detail::LinkProgram(kPostVS, kPostFS, "Post effect");
        postLoc_.Find(postProg_);
        depthProg_ = detail::LinkProgram(kDepthVS, kDepthFS, "Shadow depth");
        depthViewProj_ = glGetUniformLocation(depthProg_, "uViewProj");
        skyProg_ = detail::LinkProgram(kSkyVS, kSkyFS, "Sky");
        for (const char* n : {"uInvViewProj", "uCamPos", "uZenith", "uHorizon", "uGround", "uSunDir", "uSunColor", "uExact"})
            skyLoc_.push_back(glGetUniformLocation(skyProg_, n));
        glGenBuffers(1, &instanceVbo_);
        glGenVertexArrays(1, &emptyVao_);
        glGenVertexArrays(1, &immVao_);
        glGenBuffers(1, &immVbo_);
        glBindVertexArray(immVao_);
        glBindBuffer(GL_ARRAY_BUFFER, immVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
        glBindVertexArray(0);
    }

    ~GLRendererImpl() override {
        for (auto& [id, m] : meshes_) ReleaseMesh(m);
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
        scene_.Release();
        post_[0].Release();
        post_[1].Release();
        ReleaseShadowMap();
        glDeleteBuffers(1, &instanceVbo_);
        glDeleteBuffers(1, &immVbo_);
        glDeleteVertexArrays(1, &immVao_);
        glDeleteVertexArrays(1, &emptyVao_);
        glDeleteProgram(postProg_);
        glDeleteProgram(depthProg_);
        glDeleteProgram(skyProg_);
    }

    int MipLevelsOf(const Texture2D& t) override {
        auto it = textures_.find(t.id());
        if (it == textures_.end() || !it->second.tex) return 0;
        GLint w = 0, levels = 0;
        glBindTexture(GL_TEXTURE_2D, it->second.tex);
        for (;; ++levels) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &w);
            if (w == 0 || levels > 16) break;
        }
        return levels;
    }

    void RenderFrame() override {
        int w = 0, h = 0;
        drawableSize_(presentArg_, w, h);
        if (w <= 0 || h <= 0) return;
        RenderSystem::Instance().statics.Update();
        if (w != Screen::width() || h != Screen::height()) Screen::Internal_SetSize(w, h);
        GLuint final = DrawAll(w, h, scene_, post_, true);
        lastFinal_ = final;
        if (final != 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, final);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DevGui::Internal_Draw();
        present_(presentArg_);
        if (shadowWanted_) ShadowPass(shadowWanted_, shadowMask_, shadowTowards_);
        else shadowReady_ = false;
        shadowWanted_ = nullptr;
        if (++frame_ % 300 == 0) PurgeCaches();
    }

    bool Capture(int superSize, int& w, int& h, std::vector<std::uint8_t>& rgba) override {
        int sw = 0, sh = 0;
        drawableSize_(presentArg_, sw, sh);
        if (sw <= 0 || sh <= 0) return false;
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        while (superSize > 1 && (sw * superSize > maxSize || sh * superSize > maxSize)) --superSize;
        w = sw * superSize;
        h = sh * superSize;
        GLuint src;
        Target big, bigPost[2];
        // The window's own buffer is undefined after showing it, so a frame drawn there is drawn again.
        if (superSize == 1 && lastFinal_) {
            src = lastFinal_;
        } else if (superSize == 1) {
            src = DrawAll(w, h, scene_, post_);
        } else {
            src = DrawAll(w, h, big, bigPost);
        }
        std::vector<std::uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        big.Release();
        bigPost[0].Release();
        bigPost[1].Release();
        rgba.resize(bottomUp.size());
        size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y) std::memcpy(&rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(h - 1 - y) * row], row);
        return true;
    }

private:
    // Each renderer's world placement and bounds, worked out once a drawn frame (by its place in
    // the renderer list): the cameras' culling, their instances and the shadow pass read these.
    struct Placed {
        const Renderer* who = nullptr;
        std::uint64_t frame = 0;
        const Matrix4x4* world = nullptr;  // the renderer's own cached matrix
        Bounds bounds;
    };

    // Fills `effects_` (kept across frames).
    void CollectEffects() {
        effects_.clear();
        for (Camera* cam : RenderSystem::Instance().cameras.items()) {
            if (!cam->IsRunning() || !cam->gameObject()) continue;
            effectScratch_.clear();
            cam->gameObject()->GetComponents(effectScratch_);
            for (ImageEffect* e : effectScratch_)
                if (e->IsRunning() && e->material && e->material->shader() && e->material->shader()->isImageEffect())
                    effects_.push_back(e);
        }
    }

    // Draws every camera, then the effects; returns the framebuffer holding the result. Without effects
    // and with `toScreen` it draws straight into the window (0), saving a full-screen copy.
    GLuint DrawAll(int w, int h, Target& scene, Target* post, bool toScreen = false) {
        CollectEffects();
        const std::vector<ImageEffect*>& effects = effects_;
        bool direct = toScreen && effects.empty();
        if (!direct) scene.Ensure(w, h, true);
        GLuint fbo = direct ? 0 : scene.fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        RenderSystem& rs = RenderSystem::Instance();
        // By depth, in a list kept across frames (the order of equal depths is the cameras' own).
        cameras_.assign(rs.cameras.items().begin(), rs.cameras.items().end());
        InsertionSort(cameras_, [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
        // A first camera that clears the whole frame itself saves clearing it twice (every pixel
        // written costs a software rasteriser).
        Camera* first = nullptr;
        for (Camera* cam : cameras_)
            if (cam->IsRunning()) {
                first = cam;
                break;
            }
        if (!first || !ClearsWholeFrame(first)) {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        // With room to spare: renderers come and go with people and cars, a new peak should not
        // cost a copy each time.
        const size_t renderers = rs.renderers.size();
        if (seen_.capacity() < renderers) seen_.reserve(renderers + renderers / 4 + 64);
        seen_.assign(renderers, 0);
        ++placedFrame_;
        skinning_.NewFrame();
        if (placed_.size() < renderers) {
            if (placed_.capacity() < renderers) placed_.reserve(renderers + renderers / 4 + 64);
            placed_.resize(renderers);
        }
        // One flag per merged piece, groups one after another.
        staticBase_.clear();
        size_t pieces = 0;
        for (const StaticBatches::Group& g : rs.statics.groups()) {
            staticBase_.push_back(pieces);
            pieces += g.pieces.size();
        }
        staticSeen_.assign(pieces, 0);
        for (Camera* cam : cameras_)
            if (cam->IsRunning()) DrawCamera(cam, w, h, fbo);
        Camera::SetCurrent(nullptr);
        const auto& list = rs.renderers.items();
        for (size_t i = 0; i < list.size() && i < seen_.size(); ++i) list[i]->Internal_SetVisible(seen_[i] != 0);
        // Merged members are seen with any of their pieces (which follow one another); only a
        // member whose pieces changed is told.
        auto& groups = rs.statics.groups();
        for (size_t gi = 0; gi < groups.size() && gi < staticBase_.size(); ++gi) {
            StaticBatches::Group& g = groups[gi];
            for (size_t pi = 0, next = 0; pi < g.pieces.size(); pi = next) {
                bool seen = false;
                for (next = pi; next < g.pieces.size() && g.pieces[next].member == g.pieces[pi].member; ++next)
                    seen = seen || staticSeen_[staticBase_[gi] + next] != 0;
                if (seen == g.pieces[pi].visible) continue;
                for (size_t k = pi; k < next; ++k) g.pieces[k].visible = seen;
                g.members[static_cast<size_t>(g.pieces[pi].member)]->Internal_SetVisible(seen);
            }
        }
        GLuint out = effects.empty() ? fbo : ApplyEffects(effects, scene, post, w, h);
        ui_.DrawOverlays(out, w, h);
        return out;
    }

    GLuint ApplyEffects(const std::vector<ImageEffect*>& effects, Target& scene, Target* post, int w, int h) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(postProg_);
        glBindVertexArray(emptyVao_);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(postLoc_.uSrc, 0);
        GLuint src = scene.color, out = scene.fbo;
        int which = 0;
        for (ImageEffect* e : effects) {
            Target& dst = post[which];
            dst.Ensure(w, h, false);
            glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
            glViewport(0, 0, w, h);
            const std::string& n = e->material->shader()->name();
            int kind = n.find("Grayscale") != std::string::npos  ? 1
                       : n.find("Vignette") != std::string::npos ? 2
                       : n.find("Crosshatch") != std::string::npos ? 3
                                                                  : 0;
            if (kind == 3) {
                const Material& m = *e->material;
                glUniform3f(postLoc_.uHatch, m.HasProperty("_TimeX") ? m.GetFloat("_TimeX") : 0.0f,
                            m.HasProperty("_Distortion") ? m.GetFloat("_Distortion") : 2.0f, 0.0f);
                glUniform2f(postLoc_.uResolution, static_cast<float>(w), static_cast<float>(h));
            }
            Color c = e->material->HasProperty("_Color") ? e->material->GetColor("_Color") : Color::black();
            float intensity = e->material->HasProperty("_Intensity") ? e->material->GetFloat("_Intensity") : 1.0f;
            glUniform1i(postLoc_.uKind, kind);
            glUniform4f(postLoc_.uColor, c.r, c.g, c.b, c.a);
            glUniform1f(postLoc_.uIntensity, intensity);
            glBindTexture(GL_TEXTURE_2D, src);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            src = dst.color;
            out = dst.fbo;
            which ^= 1;
        }
        glBindVertexArray(0);
        return out;
    }

    static bool ClearsWholeFrame(const Camera* cam) {
        const Rect r = cam->rect();
        const CameraClearFlags flags = cam->clearFlags();
        return (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor) && r.x <= 0.0f && r.y <= 0.0f &&
               r.x + r.width >= 1.0f && r.y + r.height >= 1.0f;
    }

    void DrawCamera(Camera* cam, int w, int h, GLuint fbo) {
        Camera::SetCurrent(cam);
        Rect r = cam->rect();
        int x0 = static_cast<int>(std::clamp(r.x, 0.0f, 1.0f) * w), y0 = static_cast<int>(std::clamp(r.y, 0.0f, 1.0f) * h);
        int x1 = static_cast<int>(std::clamp(r.x + r.width, 0.0f, 1.0f) * w);
        int y1 = static_cast<int>(std::clamp(r.y + r.height, 0.0f, 1.0f) * h);
        if (x1 <= x0 || y1 <= y0) return;

        Matrix4x4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
        auto planes = GeometryUtility::CalculateFrustumPlanes(viewProj);
        Vector3 camPos = cam->transform()->position();
        Vector3 camFwd = cam->transform()->forward();
        int mask = cam->cullingMask();
        SetupFrame(cam, viewProj, mask);
        // The sun's depth is drawn after the frame is shown, for the next frame: the rasteriser
        // fills it while the game works, instead of the frame waiting for it.
        if (!shadowWanted_ && WantsShadows(cam)) {
            shadowWanted_ = cam;
            shadowMask_ = mask;
            shadowTowards_ = lightTowards_;
        }
        if (shadowReady_ && shadowFor_ == cam && WantsShadows(cam)) {
            frame3d_.shadowMatrix = shadowMatrix_;
            frame3d_.shadowMap = shadowTex_;
            frame3d_.shadowTexel = shadowTexel_;
            frame3d_.shadowOffset = shadowOffset_;
        }

        glViewport(x0, y0, x1 - x0, y1 - y0);
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glEnable(GL_SCISSOR_TEST);
        CameraClearFlags flags = cam->clearFlags();
        glDepthMask(GL_TRUE);
        if (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor) {
            Color bg = cam->backgroundColor();
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (flags == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);

        const bool occlude = DrawOcclusion(cam, viewProj, planes, camPos, mask, x1 - x0, y1 - y0);
        for (Batch& b : batches_) b.instances.clear();
        skinned_.clear();
        transparent_.clear();
        imm_.clear();
        lastLook_ = nullptr;
        RenderSystem& rs = RenderSystem::Instance();
        const auto& list = rs.renderers.items();
        // Meshes a few pixels across are not worth their triangles to a software rasteriser.
        const bool cull = rs.viewCulling;
        const float tinySq = cam->orthographic() || !cull ? 0.0f
                                                          : kTinyAngle * kTinyAngle * (60.0f / std::max(1.0f, cam->fieldOfView())) *
                                                                (60.0f / std::max(1.0f, cam->fieldOfView()));
        RenderSystem::Instance().Internal_Counting().renderersVisited += static_cast<long>(list.size());
        pixelsPerUnit_ = cam->orthographic() ? 0.0f
                                             : static_cast<float>(y1 - y0) * 0.5f /
                                                   std::tan(0.5f * Maths::Deg2Rad * std::max(1.0f, cam->fieldOfView()));
        for (size_t i = 0; i < list.size(); ++i) {
            Renderer* rd = list[i];
            if (!rd->IsRunning() || !LayerSeen(mask, rd->gameObject())) continue;
            const Placed& placed = PlacedOf(i, rd);
            const Bounds& b = placed.bounds;
            if (cull && !GeometryUtility::TestPlanesAABB(planes, b)) continue;
            if (rd->kind() == Renderer::Kind::Mesh && b.extents.sqrMagnitude() < tinySq * (b.center - camPos).sqrMagnitude()) continue;
            seen_[i] = 1;
            if (occlude && !occlusion_.Visible(b)) {
                ++RenderSystem::Instance().Internal_Counting().occluded;
                continue;
            }
            CollectRenderer(rd, b, placed.world, camPos, camFwd);
        }
        for (ParticleSystem* ps : rs.particleSystems.items())
            if (ps->IsRunning() && !ps->particles().empty() && LayerSeen(mask, ps->gameObject())) CollectParticles(ps, camPos, cam);
        CollectStatic(planes, camPos, mask, tinySq, occlude, cull);
        // Opaque: one instanced draw per mesh, textures and shading.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        BindShadowMap();
        DrawStatic(false);
        for (Batch& batch : batches_) {
            auto& insts = batch.instances;
            if (insts.empty()) continue;
            // Front to back, so hidden fragments fail the depth test early (software rasterisers gain most).
            std::sort(insts.begin(), insts.end(), [&camPos](const Instance& a, const Instance& b) {
                return DistanceSq(a, camPos) < DistanceSq(b, camPos);
            });
            DrawInstances(batch.key.mesh, batch.key.shading, insts.data(), insts.size());
        }
        if (!skinned_.empty())
            skinning_.Draw(skinned_, frame3d_,
                           (frame3d_.shadowMap && QualitySettings::shadows == ShadowQuality::All ? ShadowFeatures() : 0u) | GammaFeature(),
                           pixelsPerUnit_);
        DrawStatic(true);
        // The sky where nothing opaque was drawn: only over the coarse pixels no box covers.
        int ox0 = 0, oy0 = 0, ox1 = 0, oy1 = 0;
        if (flags == CameraClearFlags::Skybox && (!occlude || occlusion_.OpenArea(ox0, oy0, ox1, oy1))) {
            if (occlude) {
                const int vw = x1 - x0, vh = y1 - y0, cw = occlusion_.width(), ch = occlusion_.height();
                const int sx0 = ox0 * vw / cw, sy0 = oy0 * vh / ch;
                const int sx1 = std::min(vw, ((ox1 + 1) * vw + cw - 1) / cw), sy1 = std::min(vh, ((oy1 + 1) * vh + ch - 1) / ch);
                glEnable(GL_SCISSOR_TEST);
                glScissor(x0 + sx0, y0 + sy0, sx1 - sx0, sy1 - sy0);
            }
            DrawSky(viewProj, camPos);
            glDisable(GL_SCISSOR_TEST);
        }

        // Transparent: back to front, no depth writes.
        std::sort(transparent_.begin(), transparent_.end(), [](const TransparentItem& a, const TransparentItem& b) {
            return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
        });
        if (!imm_.empty()) {
            glBindBuffer(GL_ARRAY_BUFFER, immVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(imm_.size() * sizeof(Vertex)), imm_.data(), GL_STREAM_DRAW);
        }
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (const TransparentItem& t : transparent_) {
            if (t.blend == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (t.kind == 0) {
                glEnable(GL_CULL_FACE);
                DrawInstances(t.mesh, t.shading, &t.inst, 1);
            } else {
                glDisable(GL_CULL_FACE);
                DrawImmediate(GL_TRIANGLES, t.first, t.count, t.shading.tex, !t.unfogged);
            }
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);

        // Debug lines over the scene, depth-tested, unfogged.
        const auto& lines = DebugLines::Lines();
        if (!lines.empty()) {
            imm_.clear();
            for (const auto& l : lines) {
                PushVertex(l.from, l.color, 0, 0);
                PushVertex(l.to, l.color, 0, 0);
            }
            glBindBuffer(GL_ARRAY_BUFFER, immVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(imm_.size() * sizeof(Vertex)), imm_.data(), GL_STREAM_DRAW);
            DrawImmediate(GL_LINES, 0, imm_.size(), 0, false);
        }
        glDisable(GL_CULL_FACE);
        ui_.DrawInCamera(cam, viewProj);
    }

    // Linear light the way this level's programs decode colours.
    static Vector3 Linear(const Color& c) {
        if (!QualitySettings::exactGamma) return Vector3(c.r * c.r, c.g * c.g, c.b * c.b);
        Color l = c.linear();
        return Vector3(l.r, l.g, l.b);
    }
    static unsigned GammaFeature() { return QualitySettings::exactGamma ? detail::kExactGamma : 0u; }
    static void Put(float* out, const Vector3& v) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    }

    // The pass's camera, sun and sky, other lights and fog, in linear light.
    void SetupFrame(Camera* cam, const Matrix4x4& viewProj, int cameraMask) {
        detail::SceneFrame& f = frame3d_;
        f.stamp = ++passStamp_;
        f.viewProj = viewProj;
        Vector3 camPos = cam->transform()->position();
        Put(f.camPos, camPos);

        // The sun: the scene's, else the brightest directional light the camera sees.
        sun_ = nullptr;
        if (Light* s = RenderSettings::sun.get())
            if (s->IsRunning() && s->type == LightType::Directional && (s->cullingMask & cameraMask) != 0) sun_ = s;
        std::vector<Light*>& lights = lights_;
        lights.clear();
        for (Light* l : RenderSystem::Instance().lights.items())
            if (l->IsRunning() && l->intensity > 0.0f && (l->cullingMask & cameraMask) != 0) lights.push_back(l);
        if (!sun_)
            for (Light* l : lights)
                if (l->type == LightType::Directional && (!sun_ || l->intensity > sun_->intensity)) sun_ = l;
        InsertionSort(lights, [](Light* a, Light* b) {
            bool da = a->type == LightType::Directional, db = b->type == LightType::Directional;
            if (da != db) return da;
            return a->intensity > b->intensity;
        });

        // Towards the sun. The scene's sun under the horizon lights as the moon, from the opposite
        // side, and its light fades out as either nears the horizon, so the change is never seen.
        Vector3 towardsSun = sun_ ? -sun_->transform()->forward() : Vector3(0.3f, 0.8f, 0.2f).normalized();
        const bool sceneSun = sun_ && RenderSettings::sun.get() == sun_;
        // A scene whose sun is switched off (the menu's night) has a night sky.
        const bool sunOff = RenderSettings::sun.get() && !RenderSettings::sun->IsRunning();
        float sunHeight = sceneSun ? towardsSun.y : sunOff ? -1.0f : 1.0f;
        Vector3 towards = sunHeight >= 0.0f ? towardsSun : -towardsSun;
        Vector3 sunColor = sun_ ? Linear(sun_->color) * sun_->intensity : Vector3::zero();
        if (sceneSun) sunColor *= Smooth(0.0f, 0.12f, std::fabs(sunHeight));
        lightTowards_ = towards;
        lightStrength_ = sunColor.magnitude();
        Put(f.sunDir, towards);
        Put(f.sunColor, sunColor);
        // The fill: light thrown back from the ground and walls, from the side away from the sun.
        Vector3 fill = Vector3(-towards.x, 0.35f, -towards.z).normalized();
        Put(f.fillDir, fill);
        Put(f.fillColor, sunColor * 0.18f);
        Vector3 ambient = Linear(RenderSettings::ambientLight) * RenderSettings::ambientIntensity;
        Put(f.ambientSky, ambient * 1.3f);
        Put(f.ambientGround, ambient * 0.7f);

        int n = 0;
        for (Light* l : lights) {
            if (l == sun_ || n == kMaxLights) continue;
            Transform* t = l->transform();
            Vector3 fwd = t->forward();
            float* pos = &f.lightPos[n * 4];
            if (l->type == LightType::Directional) {
                Put(pos, -fwd);
                pos[3] = 0.0f;
            } else {
                Put(pos, t->position());
                pos[3] = l->type == LightType::Spot ? 2.0f : 1.0f;
            }
            Put(&f.lightColor[n * 4], Linear(l->color) * l->intensity);
            f.lightColor[n * 4 + 3] = l->range;
            Put(&f.lightSpot[n * 4], fwd);
            f.lightSpot[n * 4 + 3] = std::cos(l->spotAngle * 0.5f * Maths::Deg2Rad);
            ++n;
        }
        f.lightCount = n;

        // Sky and fog follow the real sun's height: bright by day, dark at night, warm near the horizon.
        float day = Smooth(-0.12f, 0.2f, sunHeight);
        float dusk = (1.0f - Smooth(0.0f, 0.3f, std::fabs(sunHeight))) * Smooth(-0.2f, 0.0f, sunHeight);
        Vector3 warm = Linear(Color(0.95f, 0.55f, 0.3f, 1.0f)) * (0.45f * dusk);
        Vector3 fog = Linear(RenderSettings::fogColor) * Maths::Lerp(0.04f, 1.0f, day) + warm * 0.5f;
        f.fogMode = RenderSettings::fog ? static_cast<int>(RenderSettings::fogMode) : 0;
        Put(f.fogColor, fog);
        f.fogParams[0] = RenderSettings::fogStartDistance;
        f.fogParams[1] = RenderSettings::fogEndDistance;
        f.fogParams[2] = RenderSettings::fogDensity;
        f.fogParams[3] = cam->farClipPlane();
        Vector3 zenithDay = Linear(Color(0.22f, 0.42f, 0.78f, 1.0f));
        if (RenderSettings::skybox && RenderSettings::skybox->HasProperty("_Tint")) zenithDay = Linear(RenderSettings::skybox->GetColor("_Tint"));
        sky_.zenith = Vector3::Lerp(Linear(Color(0.012f, 0.018f, 0.045f, 1.0f)), zenithDay, day);
        sky_.horizon = f.fogMode != 0 ? fog : Vector3::Lerp(Linear(Color(0.04f, 0.05f, 0.09f, 1.0f)), Linear(Color(0.66f, 0.76f, 0.88f, 1.0f)), day) + warm;
        sky_.ground = sky_.horizon * 0.6f;
        sky_.sunDir = towards;
        sky_.sunColor = sunColor;
        sky_.stars = 1.0f - day;
        f.shadowMap = 0;
    }

    unsigned ShadowFeatures() const {
        return detail::kShadow | (QualitySettings::shadows == ShadowQuality::All ? detail::kSoftShadow : 0u);
    }

    void ReleaseShadowMap() {
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        if (shadowTex_) glDeleteTextures(1, &shadowTex_);
        shadowFbo_ = shadowTex_ = 0;
        shadowSize_ = 0;
    }

    void EnsureShadowMap(int size) {
        if (shadowFbo_ && shadowSize_ == size) return;
        ReleaseShadowMap();
        shadowSize_ = size;
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Compared and filtered by the sampler: the four nearest texels blend, which softens the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // Outside the map everything is lit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Debug::LogError("Shadow map target incomplete");
    }

    bool WantsShadows(Camera* cam) const {
        if (QualitySettings::shadows == ShadowQuality::Disable || cam->orthographic() || !sun_ || lightStrength_ < 1e-3f ||
            QualitySettings::shadowDistance <= 0.0f)
            return false;
        return sun_->shadows != LightShadows::None || RenderSettings::sun.get() == sun_;
    }

    // One map fitted to the ground ahead of the camera, as far as the quality level's shadow
    // distance; only what stands inside the sun's box around it is drawn into it.
    void ShadowPass(Camera* cam, int cameraMask, const Vector3& towards) {
        const int size = std::clamp(QualitySettings::shadowResolution, 256, 4096);
        const float radius = QualitySettings::shadowDistance * 0.5f;
        Vector3 camPos = cam->transform()->position(), fwd = cam->transform()->forward();
        Vector3 flat(fwd.x, 0.0f, fwd.z);
        flat = flat.sqrMagnitude() > 1e-6f ? flat.normalized() : Vector3::forward();
        Vector3 centre = camPos + flat * (radius * 0.75f);
        centre.y = std::max(0.0f, camPos.y - 10.0f);

        // The sun's view turns only; its box is moved in whole texels, so shadows do not crawl as the camera moves.
        Quaternion rot = Quaternion::LookRotation(-towards, std::fabs(towards.y) > 0.99f ? Vector3::forward() : Vector3::up());
        Matrix4x4 view = Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f)) * Matrix4x4::Rotate(rot).inverse();
        Vector3 c = view.MultiplyPoint3x4(centre);
        float texel = 2.0f * radius / static_cast<float>(size);
        c.x = std::floor(c.x / texel) * texel;
        c.y = std::floor(c.y / texel) * texel;
        constexpr float kDepth = 400.0f;  // tall towers behind the box still cast into it
        Matrix4x4 proj = Matrix4x4::Ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - kDepth, -c.z + kDepth);
        Matrix4x4 lightViewProj = proj * view;
        auto planes = GeometryUtility::CalculateFrustumPlanes(lightViewProj);
        // Receivers: what lies inside the sun's box, the part of the world the map covers.
        std::copy(planes.begin(), planes.end(), shadowPlanes_.begin());
        for (Batch& b : shadowBatches_) b.instances.clear();
        shadowSkinned_.clear();
        lastShadowBatch_ = SIZE_MAX;
        RenderSystem& rs = RenderSystem::Instance();
        const auto& list = rs.renderers.items();
        for (size_t i = 0; i < list.size(); ++i) {
            Renderer* rd = list[i];
            if (rd->shadowCastingMode == ShadowCastingMode::Off || !rd->IsRunning() || !LayerSeen(cameraMask, rd->gameObject())) continue;
            const Placed& placed = PlacedOf(i, rd);
            const Bounds& b = placed.bounds;
            // Flat things (streets, pavements, markings) throw no shadow worth drawing.
            if (b.size().y < 0.3f || !GeometryUtility::TestPlanesAABB(planes, b)) continue;
            if (rd->kind() == Renderer::Kind::SkinnedMesh) {
                auto* sk = static_cast<SkinnedMeshRenderer*>(rd);
                if (sk->isSkinned()) shadowSkinned_.push_back(sk);
                continue;
            }
            if (rd->kind() != Renderer::Kind::Mesh) continue;
            const auto& mats = rd->sharedMaterials();
            const Material* mat = mats.empty() || !mats[0] ? defaultMaterial_.get() : mats[0].get();
            if (mat->isTransparent()) continue;
            MeshFilter* filter = static_cast<MeshRenderer*>(rd)->Filter();
            if (!filter || !filter->sharedMesh()) continue;
            GpuMesh* gm = Upload(filter->sharedMesh());
            if (!gm || gm->count == 0) continue;
            Instance in;
            std::memcpy(in.m, placed.world ? placed.world->m : rd->localToWorld().m, sizeof in.m);
            ShadowBatchFor(gm).push_back(in);
        }
        EnsureShadowMap(size);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, size, size);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        // Back faces into the map (closed boxes), pushed a little further: lit faces stay clear of acne.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_FRONT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProg_);
        glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, lightViewProj.m);
        for (Batch& b : shadowBatches_) {
            if (b.instances.empty()) continue;
            glBindVertexArray(b.key.mesh->vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(Instance)), b.instances.data(), GL_STREAM_DRAW);
            for (int i = 0; i < 4; ++i)
                glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, m) + i * 16));
            glDrawElementsInstanced(GL_TRIANGLES, b.key.mesh->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instances.size()));
            Count(b.key.mesh->count, b.instances.size(), true);
        }
        // Merged static casters: the pieces inside the sun's box, one call per look.
        for (const StaticBatches::Group& g : rs.statics.groups()) {
            if (!g.castsShadows || g.pieces.empty() || !LayerSeen(cameraMask, g.layer) || !GeometryUtility::TestPlanesAABB(planes, g.bounds))
                continue;
            runCounts_.clear();
            runOffsets_.clear();
            for (const StaticBatches::Piece& p : g.pieces) {
                if (!GeometryUtility::TestPlanesAABB(planes, p.bounds)) continue;
                AppendRun(p.first, p.count);
            }
            if (runCounts_.empty()) continue;
            GpuMesh* gm = Upload(g.mesh);
            if (!gm || gm->count == 0) continue;
            glBindVertexArray(gm->vao);
            BindIdentityInstance();
            glMultiDrawElements(GL_TRIANGLES, runCounts_.data(), GL_UNSIGNED_INT, runOffsets_.data(), static_cast<GLsizei>(runCounts_.size()));
            CountRuns(true);
        }
        glBindVertexArray(0);
        glCullFace(GL_BACK);
        if (!shadowSkinned_.empty()) skinning_.DrawDepth(shadowSkinned_, lightViewProj);
        glDisable(GL_POLYGON_OFFSET_FILL);

        glDisable(GL_CULL_FACE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // From world to the map's texture space and depth.
        Matrix4x4 bias = Matrix4x4::Translate(Vector3(0.5f, 0.5f, 0.5f)) * Matrix4x4::Scale(Vector3(0.5f, 0.5f, 0.5f));
        shadowMatrix_ = bias * lightViewProj;
        shadowTexel_ = 1.0f / static_cast<float>(size);
        shadowOffset_ = texel * 1.5f;
        shadowFor_ = cam;
        shadowReady_ = true;
    }

    std::vector<Instance>& ShadowBatchFor(GpuMesh* mesh) {
        if (lastShadowBatch_ < shadowBatches_.size() && shadowBatches_[lastShadowBatch_].key.mesh == mesh)
            return shadowBatches_[lastShadowBatch_].instances;
        for (size_t i = 0; i < shadowBatches_.size(); ++i)
            if (shadowBatches_[i].key.mesh == mesh) {
                lastShadowBatch_ = i;
                return shadowBatches_[i].instances;
            }
        shadowBatches_.push_back(Batch{BatchKey{mesh, Shading{}}, {}, frame_});
        shadowBatches_.back().instances.reserve(kSpareInstances);
        lastShadowBatch_ = shadowBatches_.size() - 1;
        return shadowBatches_.back().instances;
    }

    void BindShadowMap() {
        glActiveTexture(GL_TEXTURE0 + detail::kUnitShadow);
        glBindTexture(GL_TEXTURE_2D, frame3d_.shadowMap);
        glActiveTexture(GL_TEXTURE0);
    }

    void DrawSky(const Matrix4x4& viewProj, const Vector3& camPos) {
        glUseProgram(skyProg_);
        glUniformMatrix4fv(skyLoc_[0], 1, GL_FALSE, viewProj.inverse().m);
        float v[3];
        Put(v, camPos);
        glUniform3fv(skyLoc_[1], 1, v);
        Put(v, sky_.zenith);
        glUniform3fv(skyLoc_[2], 1, v);
        Put(v, sky_.horizon);
        glUniform3fv(skyLoc_[3], 1, v);
        Put(v, sky_.ground);
        glUniform3fv(skyLoc_[4], 1, v);
        Put(v, sky_.sunDir);
        glUniform3fv(skyLoc_[5], 1, v);
        Put(v, sky_.sunColor);
        glUniform3fv(skyLoc_[6], 1, v);
        glUniform1i(skyLoc_[7], QualitySettings::exactGamma ? 1 : 0);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    }

    // What a material gives every renderer drawn with it, worked out once for a run of renderers
    // sharing it (neighbours mostly do).
    struct MaterialLook {
        Shading shading;
        Color color, emission;
        Vector2 scale, offset;
        bool transparent = false;
        BlendMode blend = BlendMode::Alpha;
    };
    const MaterialLook& LookOf(const Material* mat) {
        if (mat == lastLook_) return look_;
        lastLook_ = mat;
        MaterialLook& l = look_;
        l.shading = Shading{};
        l.shading.lit = mat->shader() && mat->shader()->lit();
        l.shading.tex = TextureFor(mat->mainTexture(), QualitySettings::exactGamma);
        l.color = mat->color();
        l.scale = mat->mainTextureScale();
        l.offset = mat->mainTextureOffset();
        l.emission = Color::black();
        if (mat->HasProperty("_EmissionColor")) {
            Color e = mat->GetColor("_EmissionColor");
            if (e.r > 0.0f || e.g > 0.0f || e.b > 0.0f) {
                l.emission = e;
                l.shading.features |= detail::kEmission;
                l.shading.emissionTex = TextureFor(mat->GetTexture("_EmissionMap"), QualitySettings::exactGamma);
            }
        }
        if (mat->HasProperty("_WorldTiling") && mat->GetFloat("_WorldTiling") > 0.0f) l.shading.features |= detail::kWorldUV;
        // A see-through material at full alpha with no picture (lamp posts that fade only while
        // they hide the player) blends to what an opaque one draws: it goes with the opaque
        // instances instead of one back-to-front draw each.
        l.transparent = mat->isTransparent() && (l.color.a < 1.0f || l.shading.tex != 0);
        l.blend = mat->blendMode() == BlendMode::Opaque ? BlendMode::Alpha : mat->blendMode();
        return l;
    }

    // The light map a lit look takes from a renderer's index, if the scene has that map.
    bool LightmapFor(const MaterialLook& look, int index, const Vector4& scaleOffset, Shading& shading, Vector4& st) {
        if (!look.shading.lit || index < 0 || !QualitySettings::lightmaps) return false;
        const auto& maps = LightmapSettings::lightmaps();
        if (static_cast<size_t>(index) >= maps.size() || !maps[static_cast<size_t>(index)].lightmapColor) return false;
        shading.lightmapTex = TextureFor(maps[static_cast<size_t>(index)].lightmapColor, false);
        shading.features |= detail::kLightmap;
        st = scaleOffset;
        return true;
    }

    // Hard shadows fall on the ground alone (streets, pavements, squares), which is where they
    // read; soft ones on everything.
    void ShadowsFor(const MaterialLook& look, bool receive, const Bounds& b, bool ground, Shading& shading) const {
        if (!look.shading.lit || !frame3d_.shadowMap || !receive) return;
        bool receives = QualitySettings::shadows == ShadowQuality::All || ground;
        if (receives && GeometryUtility::TestPlanesAABB(shadowPlanes_, b)) shading.features |= ShadowFeatures();
    }

    // The merged city's big boxes in this camera's view, drawn into the coarse depth picture that
    // hides what stands wholly behind them; false when nothing is to be hidden this way.
    bool DrawOcclusion(Camera* cam, const Matrix4x4& viewProj, const std::array<Plane, 6>& planes, const Vector3& camPos, int mask, int w,
                       int h) {
        RenderSystem& rs = RenderSystem::Instance();
        const auto& solids = rs.statics.solids();
        if (!rs.occlusionCulling || cam->orthographic() || solids.empty() || w <= 0 || h <= 0) return false;
        const int cw = std::min(kOcclusionWidth, w);
        const int ch = std::max(1, static_cast<int>(std::lround(static_cast<double>(cw) * h / w)));
        occlusion_.Begin(viewProj, camPos, cw, ch);
        // A box is worth drawing when it spans a few coarse pixels.
        const float least = 3.0f * 2.0f * std::tan(0.5f * Maths::Deg2Rad * std::max(1.0f, cam->fieldOfView())) / static_cast<float>(ch);
        const float leastSq = least * least;
        occluders_.clear();
        for (size_t i = 0; i < solids.size(); ++i) {
            const StaticBatches::Solid& s = solids[i];
            if (!LayerSeen(mask, s.layer) || !GeometryUtility::TestPlanesAABB(planes, s.bounds)) continue;
            const float distanceSq = (s.bounds.center - camPos).sqrMagnitude();
            if (s.bounds.extents.sqrMagnitude() < leastSq * distanceSq) continue;
            occluders_.emplace_back(distanceSq, static_cast<uint32_t>(i));
        }
        // Nearest first: a box behind those already drawn adds nothing and is not drawn.
        std::sort(occluders_.begin(), occluders_.end());
        for (const auto& [distanceSq, i] : occluders_) {
            const StaticBatches::Solid& s = solids[i];
            if (occlusion_.Visible(s.bounds)) occlusion_.AddBox(s.boxToWorld);
        }
        occlusion_.Finish();
        return !occlusion_.empty();
    }

    // Merged static pieces in view, as runs of neighbouring pieces: per look, those the sun's
    // shadow falls on and those it does not.
    void CollectStatic(const std::array<Plane, 6>& planes, const Vector3& camPos, int mask, float tinySq, bool occlude, bool cull) {
        staticRuns_.clear();
        const auto& groups = RenderSystem::Instance().statics.groups();
        RenderSystem::Instance().Internal_Counting().renderersVisited += static_cast<long>(groups.size());
        for (size_t gi = 0; gi < groups.size(); ++gi) {
            const StaticBatches::Group& g = groups[gi];
            if (g.pieces.empty() || !LayerSeen(mask, g.layer) || (cull && !GeometryUtility::TestPlanesAABB(planes, g.bounds))) continue;
            const MaterialLook& look = LookOf(g.material.get());
            const bool shadowable = look.shading.lit && frame3d_.shadowMap && g.receiveShadows &&
                                    (QualitySettings::shadows == ShadowQuality::All || g.ground);
            const size_t base = staticBase_[gi];
            for (size_t pi = 0; pi < g.pieces.size(); ++pi) {
                const StaticBatches::Piece& p = g.pieces[pi];
                if (cull && !GeometryUtility::TestPlanesAABB(planes, p.bounds)) continue;
                if (p.bounds.extents.sqrMagnitude() < tinySq * (p.bounds.center - camPos).sqrMagnitude()) continue;
                staticSeen_[base + pi] = 1;
                if (occlude && !occlusion_.Visible(p.bounds)) {
                    ++RenderSystem::Instance().Internal_Counting().occluded;
                    continue;
                }
                const bool shadowed = shadowable && GeometryUtility::TestPlanesAABB(shadowPlanes_, p.bounds);
                StaticRun* last = staticRuns_.empty() ? nullptr : &staticRuns_.back();
                if (last && last->group == gi && last->shadowed == shadowed && last->cell == p.cell && last->first + last->count == p.first) {
                    last->count += p.count;
                    continue;
                }
                const Vector3 nearest = Vector3::Max(p.bounds.min(), Vector3::Min(camPos, p.bounds.max()));
                staticRuns_.push_back(StaticRun{(nearest - camPos).sqrMagnitude(), static_cast<uint32_t>(gi), p.cell, p.first, p.count, shadowed});
            }
        }
        // One call per look and shadow, its runs nearest first; the calls by their nearest run.
        std::sort(staticRuns_.begin(), staticRuns_.end(), [](const StaticRun& a, const StaticRun& b) {
            if (a.group != b.group) return a.group < b.group;
            if (a.shadowed != b.shadowed) return a.shadowed < b.shadowed;
            return a.distance < b.distance;
        });
        staticCalls_.clear();
        for (size_t i = 0; i < staticRuns_.size(); ++i) {
            const StaticRun& r = staticRuns_[i];
            if (staticCalls_.empty() || staticRuns_[staticCalls_.back().first].group != r.group ||
                staticRuns_[staticCalls_.back().first].shadowed != r.shadowed) {
                const StaticBatches::Group& g = groups[r.group];
                staticCalls_.push_back(StaticCall{r.distance, g.ground ? g.bounds.max().y : 0.0f, i, 0});
            }
            ++staticCalls_.back().runs;
        }
        // Flat layers lie on one another (markings on the road, the road on the grass): the top
        // one first, so the depth test spares shading the ones under it.
        std::sort(staticCalls_.begin(), staticCalls_.end(), [](const StaticCall& a, const StaticCall& b) {
            return a.top != b.top ? a.top > b.top : a.distance < b.distance;
        });
    }

    // The merged pieces that stand up (`ground` false) or the flat ones on the ground: the ground
    // goes after everything else opaque, so the street behind a building is never shaded only to
    // be drawn over (the rasteriser skips whatever the depth test already hides).
    void DrawStatic(bool ground) {
        const auto& groups = RenderSystem::Instance().statics.groups();
        for (const StaticCall& call : staticCalls_) {
            const StaticRun& head = staticRuns_[call.first];
            const StaticBatches::Group& g = groups[head.group];
            if (g.ground != ground) continue;
            GpuMesh* gm = Upload(g.mesh);
            if (!gm || gm->count == 0) continue;
            const MaterialLook& look = LookOf(g.material.get());
            Shading shading = look.shading;
            Vector4 lightmapST(0.0f, 0.0f, 0.0f, 0.0f);
            LightmapFor(look, g.lightmapIndex, g.lightmapScaleOffset, shading, lightmapST);
            if (head.shadowed) shading.features |= ShadowFeatures();
            runCounts_.clear();
            runOffsets_.clear();
            for (size_t i = call.first; i < call.first + call.runs; ++i) AppendRun(staticRuns_[i].first, staticRuns_[i].count);
            detail::SceneProgram& p = programs_.Use(shading.features | GammaFeature() | detail::kWorldSpace, frame3d_);
            glUniform1i(p.loc.uLit, shading.lit ? 1 : 0);
            glUniform1i(p.loc.uUseTex, shading.tex ? 1 : 0);
            glUniform1i(p.loc.uUseEmissionMap, shading.emissionTex ? 1 : 0);
            BindTextures(shading);
            glBindVertexArray(gm->vao);
            Instance in;
            FillInstance(in, Matrix4x4::identity(), look.color, look.scale, look.offset, look.emission, lightmapST);
            BindInstances(&in, 1);
            glMultiDrawElements(GL_TRIANGLES, runCounts_.data(), GL_UNSIGNED_INT, runOffsets_.data(), static_cast<GLsizei>(runCounts_.size()));
            glBindVertexArray(0);
            CountRuns(false);
        }
    }

    void AppendRun(int first, int count) {
        const void* offset = reinterpret_cast<const void*>(static_cast<size_t>(first) * sizeof(unsigned));
        if (!runCounts_.empty() && static_cast<const char*>(runOffsets_.back()) + static_cast<size_t>(runCounts_.back()) * sizeof(unsigned) ==
                                       static_cast<const char*>(offset)) {
            runCounts_.back() += count;
            return;
        }
        runCounts_.push_back(count);
        runOffsets_.push_back(offset);
    }

    void CountRuns(bool shadow) {
        RenderStats& s = RenderSystem::Instance().Internal_Counting();
        ++s.draws;
        if (shadow) ++s.shadowDraws;
        ++s.instances;
        for (GLsizei c : runCounts_) s.triangles += c / 3;
    }

    // The per-instance attributes of the bound vertex array from `n` instances.
    void BindInstances(const Instance* insts, size_t n) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Instance)), insts, GL_STREAM_DRAW);
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, m) + i * 16));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, st)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, emission)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, lightmapST)));
    }
    void BindIdentityInstance() {
        Instance in{};
        std::memcpy(in.m, Matrix4x4::identity().m, sizeof in.m);
        BindInstances(&in, 1);
    }

    // Renderer `i` of the list as this frame places it. The chain of transforms above a mesh is
    // walked once: its bounds come from the matrix found.
    const Placed& PlacedOf(size_t i, const Renderer* rd) {
        if (i >= placed_.size()) {
            // Added since the frame began (a script woken by a renderer coming into view).
            spare_.who = rd;
            spare_.world = nullptr;
            spare_.bounds = rd->bounds();
            return spare_;
        }
        Placed& p = placed_[i];
        if (p.frame == placedFrame_ && p.who == rd) return p;
        p.who = rd;
        p.frame = placedFrame_;
        if (rd->kind() == Renderer::Kind::Mesh) {
            p.world = &rd->localToWorld();
            p.bounds = static_cast<const MeshRenderer*>(rd)->WorldBounds(*p.world);
        } else {
            p.bounds = rd->bounds();
            p.world = nullptr;
        }
        return p;
    }

    // `b` is the renderer's bounds and `world` its placement, worked out once for the frame.
    void CollectRenderer(Renderer* rd, const Bounds& b, const Matrix4x4* world, const Vector3& camPos, const Vector3& camFwd) {
        // By reference and by kind: no shared-pointer copies or type tests per renderer.
        const auto& mats = rd->sharedMaterials();
        const Material* mat = mats.empty() ? nullptr : mats[0].get();
        if (!mat) mat = defaultMaterial_.get();
        const std::shared_ptr<Mesh>* meshOwner = nullptr;
        if (rd->kind() == Renderer::Kind::Mesh) {
            if (MeshFilter* f = static_cast<MeshRenderer*>(rd)->Filter()) meshOwner = &f->sharedMesh();
        } else if (rd->kind() == Renderer::Kind::SkinnedMesh) {
            auto* sk = static_cast<SkinnedMeshRenderer*>(rd);
            if (sk->isSkinned()) {
                skinned_.push_back(sk);
                return;
            }
            meshOwner = &sk->sharedMesh;
        }
        if (meshOwner && *meshOwner) {
            GpuMesh* gm = Upload(*meshOwner);
            if (!gm || gm->count == 0) return;
            if (gm->count >= kCoarseFrom && pixelsPerUnit_ > 0.0f) {
                // By the middle of its three sides: a lamp post is as thin as it looks.
                Vector3 s = b.size();
                const float middle = std::max(std::min(s.x, s.y), std::min(std::max(s.x, s.y), s.z));
                const float distance = (b.center - camPos).magnitude();
                if (distance > 0.0f) gm = AtDetail(gm, middle * pixelsPerUnit_ / distance);
            }
            const MaterialLook& look = LookOf(mat);
            Shading shading = look.shading;
            Vector4 lightmapST(0.0f, 0.0f, 0.0f, 0.0f);
            LightmapFor(look, rd->lightmapIndex, rd->lightmapScaleOffset, shading, lightmapST);
            if (frame3d_.shadowMap) {
                ShadowsFor(look, rd->receiveShadows, b, b.max().y < 1.0f, shading);
            }
            Instance in;
            FillInstance(in, world ? *world : rd->localToWorld(), look.color, look.scale, look.offset, look.emission, lightmapST);
            if (look.transparent) {
                TransparentItem t{};
                t.distance = (b.center - camPos).sqrMagnitude();
                t.kind = 0;
                t.mesh = gm;
                t.inst = in;
                t.shading = shading;
                t.blend = look.blend;
                t.order = static_cast<uint32_t>(transparent_.size());
                transparent_.push_back(t);
            } else {
                BatchFor(BatchKey{gm, shading}).push_back(in);
            }
            return;
        }
        if (rd->kind() == Renderer::Kind::Sprite) {
            auto* sr = static_cast<SpriteRenderer*>(rd);
            if (!sr->sprite()) return;
            auto tex = TextureAssets::TextureOf(sr->sprite().get());
            Vector2 s = sr->size();
            Rect uvr = TextureAssets::RectOf(sr->sprite().get());
            float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            if (tex) {
                u0 = uvr.x / tex->width();
                v0 = uvr.y / tex->height();
                u1 = (uvr.x + uvr.width) / tex->width();
                v1 = (uvr.y + uvr.height) / tex->height();
            }
            if (sr->flipX) std::swap(u0, u1);
            if (sr->flipY) std::swap(v0, v1);
            const Matrix4x4& m = rd->localToWorld();
            Color c = sr->color * mat->color();
            size_t first = imm_.size();
            Vector3 p00 = m.MultiplyPoint3x4(Vector3(-s.x * 0.5f, -s.y * 0.5f, 0)), p10 = m.MultiplyPoint3x4(Vector3(s.x * 0.5f, -s.y * 0.5f, 0));
            Vector3 p11 = m.MultiplyPoint3x4(Vector3(s.x * 0.5f, s.y * 0.5f, 0)), p01 = m.MultiplyPoint3x4(Vector3(-s.x * 0.5f, s.y * 0.5f, 0));
            PushQuad(p00, p10, p11, p01, c, c, u0, v0, u1, v1);
            PushImmediate(first, b.center, camPos, TextureFor(tex, QualitySettings::exactGamma), BlendMode::Alpha);
            return;
        }
        std::vector<Vector3>& pts = stripPoints_;
        std::vector<float>& widths = stripWidths_;
        std::vector<Color>& colors = stripColors_;
        pts.clear();
        widths.clear();
        colors.clear();
        if (rd->kind() == Renderer::Kind::Line) {
            auto* lr = static_cast<LineRenderer*>(rd);
            lr->DrawnPositions(pts);
            if (lr->loop && pts.size() > 2) pts.push_back(pts.front());
            for (size_t i = 0; i < pts.size(); ++i) {
                float t = pts.size() > 1 ? static_cast<float>(i) / (pts.size() - 1) : 0.0f;
                widths.push_back(Maths::Lerp(lr->startWidth, lr->endWidth, t) * lr->widthMultiplier);
                colors.push_back(Color::Lerp(lr->startColor, lr->endColor, t) * mat->color());
            }
        } else if (rd->kind() == Renderer::Kind::Trail) {
            auto* tr = static_cast<TrailRenderer*>(rd);
            // Newest point is the trail's start.
            const auto& p = tr->points();
            for (size_t i = p.size(); i-- > 0;) {
                float t = p.size() > 1 ? static_cast<float>(p.size() - 1 - i) / (p.size() - 1) : 0.0f;
                pts.push_back(p[i].position);
                widths.push_back(Maths::Lerp(tr->startWidth, tr->endWidth, t) * tr->widthMultiplier);
                colors.push_back(Color::Lerp(tr->startColor, tr->endColor, t) * mat->color());
            }
        }
        if (pts.size() < 2) return;
        size_t first = imm_.size();
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vector3 dir = pts[i + 1] - pts[i];
            Vector3 side = Vector3::Cross(dir, camPos - pts[i]).normalized();
            Vector3 a0 = pts[i] - side * (widths[i] * 0.5f), a1 = pts[i] + side * (widths[i] * 0.5f);
            Vector3 b0 = pts[i + 1] - side * (widths[i + 1] * 0.5f), b1 = pts[i + 1] + side * (widths[i + 1] * 0.5f);
            PushQuad(a0, b0, b1, a1, colors[i], colors[i + 1], 0, 0, 1, 1);
        }
        (void)camFwd;
        BlendMode blend = mat->blendMode() == BlendMode::Opaque ? BlendMode::Alpha : mat->blendMode();
        PushImmediate(first, b.center, camPos, TextureFor(mat->mainTexture(), QualitySettings::exactGamma), blend);
    }

    void CollectParticles(ParticleSystem* ps, const Vector3& camPos, Camera* cam) {
        std::shared_ptr<Material> mat = ps->material;
        static std::shared_ptr<Material> defaultParticle = std::make_shared<Material>(Shader::Find("Particles/Alpha"));
        if (!mat) mat = defaultParticle;
        static const std::shared_ptr<Shader> sky = Shader::Find("Particles/Sky");
        static const std::shared_ptr<Shader> skyClouds = Shader::Find("Particles/SkyClouds");
        if (mat->shader() == sky || mat->shader() == skyClouds) {
            CollectSkyPoints(ps, *mat, camPos, cam, mat->shader() == skyClouds);
            return;
        }
        Vector3 right = cam->transform()->right(), up = cam->transform()->up();
        size_t first = imm_.size();
        Color tint = mat->color();
        Vector3 center = Vector3::zero();
        for (const auto& p : ps->particles()) {
            Vector3 c = ps->WorldPosition(p);
            center += c;
            float h = p.size * 0.5f;
            Color col = p.color * tint;
            // Fade out over the last fifth of the life.
            col.a *= std::clamp(p.remainingLifetime / std::max(0.0001f, p.startLifetime * 0.2f), 0.0f, 1.0f);
            PushQuad(c - right * h - up * h, c + right * h - up * h, c + right * h + up * h, c - right * h + up * h, col, col, 0, 0, 1, 1);
        }
        center /= static_cast<float>(ps->particles().size());
        BlendMode blend = mat->blendMode() == BlendMode::Opaque ? BlendMode::Alpha : mat->blendMode();
        PushImmediate(first, center, camPos, TextureFor(mat->mainTexture(), QualitySettings::exactGamma), blend);
    }

    // Points on the sky (stars): each in the direction it lies from its system, just short of the
    // far plane so everything nearer hides it, as wide as its size in degrees; they show as the
    // sky darkens and thin out towards the haze of the horizon. Clouds stand a little nearer, in
    // front of the stars, blended over the sky, darker as the day goes, fading in and out.
    void CollectSkyPoints(ParticleSystem* ps, const Material& mat, const Vector3& camPos, Camera* cam, bool clouds) {
        if (cam->orthographic() || (!clouds && sky_.stars < 0.01f)) return;
        const Vector3 origin = ps->transform()->position();
        const Vector3 right = cam->transform()->right(), up = cam->transform()->up();
        const float distance = cam->farClipPlane() * (clouds ? 0.96f : 0.97f);
        const Color tint = mat.color();
        const float daylight = 1.0f - 0.75f * sky_.stars;
        // Clouds drift: the whole layer turns slowly about the vertical, a degree every five seconds.
        const Quaternion drift = clouds ? Quaternion::AngleAxis(static_cast<float>(std::fmod(Time::timeAsDouble() * 0.2, 360.0)), Vector3::up())
                                        : Quaternion();
        const size_t first = imm_.size();
        uint32_t index = 0;
        for (const auto& p : ps->particles()) {
            ++index;
            const Vector3 offset = ps->WorldPosition(p) - origin;
            const float length = offset.magnitude();
            if (length < 1e-5f) continue;
            const Vector3 dir = drift * (offset / length);
            if (dir.y <= 0.0f) continue;
            Color col = p.color * tint;
            if (clouds) {
                const float fade = std::clamp(p.startLifetime * 0.15f, 0.0001f, 4.0f);
                col.r *= daylight;
                col.g *= daylight;
                col.b *= daylight;
                col.a *= std::clamp(std::min(p.startLifetime - p.remainingLifetime, p.remainingLifetime) / fade, 0.0f, 1.0f);
            } else {
                // Each point its own brightness, fixed by its place in the system.
                uint32_t hash = index * 2654435761u;
                hash ^= hash >> 15;
                col.a *= (0.35f + 0.65f * static_cast<float>(hash & 1023u) / 1023.0f) * sky_.stars;
            }
            col.a *= std::min(dir.y * 5.0f, 1.0f);
            const Vector3 c = camPos + dir * distance;
            const float h = std::tan(0.5f * Maths::Deg2Rad * p.size) * distance;
            if (!clouds) {
                PushQuad(c - right * h - up * h, c + right * h - up * h, c + right * h + up * h, c - right * h + up * h, col, col, 0, 0, 1, 1);
                continue;
            }
            // A cloud is a low bank of three puffs, wider than tall, its own width fixed by its
            // place in the system.
            uint32_t hash = index * 2246822519u;
            hash ^= hash >> 13;
            const float own = 0.7f + 0.6f * static_cast<float>(hash & 1023u) / 1023.0f;
            const float puffs[3][3] = {{-0.55f, -0.12f, 0.72f}, {0.0f, 0.0f, 1.0f}, {0.6f, -0.08f, 0.8f}};
            for (const auto& puff : puffs) {
                const Vector3 at = c + right * (puff[0] * h * own) + up * (puff[1] * h);
                const float w = h * own * puff[2], tall = h * 0.55f * puff[2];
                PushQuad(at - right * w - up * tall, at + right * w - up * tall, at + right * w + up * tall, at - right * w + up * tall, col, col, 0,
                         0, 1, 1);
            }
        }
        PushImmediate(first, camPos + Vector3::up() * distance, camPos, TextureFor(mat.mainTexture(), QualitySettings::exactGamma),
                      clouds ? BlendMode::Alpha : BlendMode::Additive);
        if (imm_.size() != first) transparent_.back().unfogged = true;
    }

    void PushVertex(const Vector3& p, const Color& c, float u, float v) {
        imm_.push_back(Vertex{{p.x, p.y, p.z}, {u, v}, {c.r, c.g, c.b, c.a}});
    }
    void PushQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& ca, const Color& cb,
                  float u0, float v0, float u1, float v1) {
        PushVertex(a, ca, u0, v0);
        PushVertex(b, cb, u1, v0);
        PushVertex(c, cb, u1, v1);
        PushVertex(a, ca, u0, v0);
        PushVertex(c, cb, u1, v1);
        PushVertex(d, ca, u0, v1);
    }
    void PushImmediate(size_t first, const Vector3& center, const Vector3& camPos, GLuint tex, BlendMode blend) {
        if (imm_.size() == first) return;
        TransparentItem t{};
        t.distance = (center - camPos).sqrMagnitude();
        t.kind = 1;
        t.first = first;
        t.count = imm_.size() - first;
        t.shading.tex = tex;
        t.blend = blend;
        t.order = static_cast<uint32_t>(transparent_.size());
        transparent_.push_back(t);
    }

    void DrawInstances(GpuMesh* gm, const Shading& shading, const Instance* insts, size_t n) {
        detail::SceneProgram& p = programs_.Use(shading.features | GammaFeature(), frame3d_);
        glUniform1i(p.loc.uLit, shading.lit ? 1 : 0);
        glUniform1i(p.loc.uUseTex, shading.tex ? 1 : 0);
        glUniform1i(p.loc.uUseEmissionMap, shading.emissionTex ? 1 : 0);
        BindTextures(shading);
        glBindVertexArray(gm->vao);
        BindInstances(insts, n);
        glDrawElementsInstanced(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(n));
        glBindVertexArray(0);
        Count(gm->count, n, false);
    }

    void DrawImmediate(GLenum mode, size_t first, size_t count, GLuint tex, bool fogged) {
        detail::SceneProgram& p = programs_.Use(GammaFeature(), frame3d_);
        glUniform1i(p.loc.uLit, 0);
        glUniform1i(p.loc.uUseTex, tex ? 1 : 0);
        if (!fogged) {
            glUniform1i(p.loc.uFogMode, 0);
            p.stamp = -1;  // the pass's fog again at the next use
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glBindVertexArray(immVao_);
        // Identity placement and no texture transform for geometry already in world space.
        glVertexAttrib4f(3, 1, 0, 0, 0);
        glVertexAttrib4f(4, 0, 1, 0, 0);
        glVertexAttrib4f(5, 0, 0, 1, 0);
        glVertexAttrib4f(6, 0, 0, 0, 1);
        glVertexAttrib4f(8, 1, 1, 0, 0);
        glVertexAttrib4f(9, 0, 0, 0, 0);
        glVertexAttrib4f(10, 0, 0, 0, 0);
        glVertexAttrib3f(1, 0, 0, 0);
        glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
        glBindVertexArray(0);
        Count(mode == GL_TRIANGLES ? static_cast<GLsizei>(count) : 0, 1, false);
    }

    // Into the frame's figures: a draw of `n` instances of `indices / 3` triangles.
    static void Count(GLsizei indices, size_t n, bool shadow) {
        RenderStats& s = RenderSystem::Instance().Internal_Counting();
        ++s.draws;
        if (shadow) ++s.shadowDraws;
        s.instances += static_cast<long>(n);
        s.triangles += static_cast<long>(indices / 3) * static_cast<long>(n);
    }

    void BindTextures(const Shading& s) {
        glActiveTexture(GL_TEXTURE0 + detail::kUnitEmission);
        glBindTexture(GL_TEXTURE_2D, s.emissionTex);
        glActiveTexture(GL_TEXTURE0 + detail::kUnitLightmap);
        glBindTexture(GL_TEXTURE_2D, s.lightmapTex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.tex);
    }

    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
        // Most renderers draw the mesh the one before drew.
        if (lastMesh_ && lastMeshId_ == mesh->id() && lastMesh_->version == mesh->version() && lastMesh_->vao)
            return lastMesh_;
        GpuMesh& g = meshes_[mesh->id()];
        lastMesh_ = &g;
        lastMeshId_ = mesh->id();
        if (g.vao && g.version == mesh->version()) return &g;
        g.source = mesh;
        g.version = mesh->version();
        Fill(g, mesh->vertices(), mesh->normals(), mesh->uv(), mesh->triangles());
        return &g;
    }

    static void MakeVertexArray(GpuMesh& g) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(6 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        for (int i = 3; i <= 10; ++i) {
            glEnableVertexAttribArray(static_cast<GLuint>(i));
            glVertexAttribDivisor(static_cast<GLuint>(i), 1);
        }
        glBindVertexArray(0);
    }

    // The GPU copy of a mesh for a renderer whose middle side spans `pixels` on screen: the whole
    // mesh, or the coarser version for that size.
    GpuMesh* AtDetail(GpuMesh* g, float pixels) {
        if (g->count < kCoarseFrom || !(pixels < kCoarsePixels[0])) return g;
        int level = 1;
        while (level < kCoarseLevels && pixels < kCoarsePixels[level]) ++level;
        if (!g->coarseMade || g->coarseVersion != g->version) {
            g->coarseMade = true;
            g->coarseVersion = g->version;
            std::shared_ptr<Mesh> mesh = g->source.lock();
            // Filled in place: batches know a version by its address.
            for (int i = 0; i < kCoarseLevels; ++i) {
                std::unique_ptr<GpuMesh>& c = g->coarse[i];
                if (!c) c = std::make_unique<GpuMesh>();
                c->source = g->source;
                c->version = g->version;
                detail::CoarseMesh m;
                if (mesh) m = detail::Coarser(*mesh, kCoarseCells[i]);
                // Not worth a draw of its own unless it saves a third.
                if (m.triangles.empty() || 3 * m.triangles.size() > 2 * static_cast<size_t>(g->count)) m.triangles.clear();
                Fill(*c, m.position, m.normal, m.uv, m.triangles);
            }
        }
        // The finest coarser version there is, at or below the level wanted.
        for (int i = level - 1; i >= 0; --i)
            if (g->coarse[i]->count > 0) return g->coarse[i].get();
        return g;
    }

    void Fill(GpuMesh& g, const std::vector<Vector3>& v, const std::vector<Vector3>& n, const std::vector<Vector2>& uv,
              const std::vector<int>& triangles) {
        if (!g.vao) MakeVertexArray(g);
        std::vector<float> data;
        data.reserve(v.size() * 8);
        for (size_t i = 0; i < v.size(); ++i) {
            Vector3 nn = i < n.size() ? n[i] : Vector3::zero();
            Vector2 u = i < uv.size() ? uv[i] : Vector2(0.0f, 0.0f);
            data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, u.x, u.y});
        }
        std::vector<unsigned> idx(triangles.begin(), triangles.end());
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(idx.size());
    }

    // Colour pictures are decoded from sRGB as they are read; light maps hold linear light.
    GLuint TextureFor(const std::shared_ptr<Texture2D>& t, bool srgb) {
        if (!t) return 0;
        GpuTexture& g = textures_[t->id()];
        float aniso = static_cast<float>(std::max(1, QualitySettings::anisotropicFiltering));
        if (g.tex && g.version == t->version() && g.srgb == srgb) {
            if (g.anisotropy != aniso) {
                g.anisotropy = aniso;
                glBindTexture(GL_TEXTURE_2D, g.tex);
                if (detail::MaxAnisotropy() > 1.0f)
                    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(aniso, detail::MaxAnisotropy()));
            }
            return g.tex;
        }
        if (!g.tex) glGenTextures(1, &g.tex);
        g.source = t;
        g.version = t->version();
        g.srgb = srgb;
        g.anisotropy = aniso;
        detail::UploadTexture(g.tex, *t, srgb, aniso);
        return g.tex;
    }

    std::vector<Instance>& BatchFor(const BatchKey& key) {
        // Neighbouring renderers mostly share a batch: the last one found saves the hash lookup.
        if (lastBatch_ < batches_.size() && batches_[lastBatch_].key == key) {
            batches_[lastBatch_].lastUsed = frame_;
            return batches_[lastBatch_].instances;
        }
        auto it = batchIndex_.find(key);
        if (it == batchIndex_.end()) {
            // A batch seen again after a purge takes a dropped one's index entry and instance
            // storage, so walking back and forth through the city allocates nothing.
            std::vector<Instance> storage;
            if (spareBatches_.empty()) {
                it = batchIndex_.emplace(key, batches_.size()).first;
                storage.reserve(kSpareInstances);
            } else {
                // Its own storage if it was dropped, else the roomiest.
                size_t pick = 0;
                for (size_t i = 0; i < spareBatches_.size(); ++i) {
                    if (spareBatches_[i].node.key() == key) {
                        pick = i;
                        break;
                    }
                    if (spareBatches_[i].instances.capacity() > spareBatches_[pick].instances.capacity()) pick = i;
                }
                SpareBatch& spare = spareBatches_[pick];
                spare.node.key() = key;
                spare.node.mapped() = batches_.size();
                it = batchIndex_.insert(std::move(spare.node)).position;
                storage = std::move(spare.instances);
                if (pick + 1 != spareBatches_.size()) spareBatches_[pick] = std::move(spareBatches_.back());
                spareBatches_.pop_back();
            }
            batches_.push_back(Batch{key, std::move(storage), frame_});
        }
        lastBatch_ = it->second;
        Batch& b = batches_[it->second];
        b.lastUsed = frame_;
        return b.instances;
    }

    // Batches of meshes about to be freed, or unused since the last purge, are dropped; the
    // index entries and storage of the unused ones are kept for the batches seen next.
    void PurgeBatches() {
        size_t w = 0;
        for (size_t r = 0; r < batches_.size(); ++r) {
            Batch& b = batches_[r];
            const bool gone = b.key.mesh->source.expired();
            if (b.lastUsed + 300 > frame_ && !gone) {
                if (w != r) {
                    batchIndex_.find(b.key)->second = w;
                    batches_[w] = std::move(b);
                }
                ++w;
                continue;
            }
            auto node = batchIndex_.extract(b.key);
            if (!gone && spareBatches_.size() < kSpareBatches) {
                b.instances.clear();
                spareBatches_.push_back(SpareBatch{std::move(node), std::move(b.instances)});
            }
        }
        if (w == batches_.size()) return;
        lastBatch_ = SIZE_MAX;
        batches_.resize(w);
    }

    static void ReleaseMesh(GpuMesh& m) {
        for (std::unique_ptr<GpuMesh>& c : m.coarse)
            if (c) ReleaseMesh(*c);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
        m = GpuMesh();
    }

    // GPU copies of meshes and textures that no longer exist are freed now and then.
    void PurgeCaches() {
        PurgeBatches();
        // Shadow batches keep their buffers too, unless their mesh is about to be freed.
        std::erase_if(shadowBatches_, [](const Batch& b) { return b.key.mesh->source.expired(); });
        lastShadowBatch_ = SIZE_MAX;
        lastMesh_ = nullptr;
        skinning_.Purge();
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (it->second.source.expired()) {
                ReleaseMesh(it->second);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.tex);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    UiDrawPass ui_;
    void (*present_)(void*);
    void* presentArg_;
    void (*drawableSize_)(void*, int&, int&);
    GLuint postProg_ = 0, depthProg_ = 0, skyProg_ = 0, instanceVbo_ = 0, emptyVao_ = 0, immVao_ = 0, immVbo_ = 0;
    GLint depthViewProj_ = -1;
    std::vector<GLint> skyLoc_;
    GLuint lastFinal_ = 0;
    detail::ScenePrograms programs_{kSceneVSHead, kSceneVSBody, "Scene"};
    detail::SceneFrame frame3d_;
    long passStamp_ = 0;
    Light* sun_ = nullptr;  // this pass's sun, or none
    Vector3 lightTowards_ = Vector3::up();
    float lightStrength_ = 0.0f;
    struct SkyLook {
        Vector3 zenith, horizon, ground, sunDir, sunColor;
        float stars = 0.0f;
    } sky_;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    std::vector<Batch> shadowBatches_;
    size_t lastShadowBatch_ = SIZE_MAX;
    std::vector<SkinnedMeshRenderer*> shadowSkinned_;
    Camera* shadowWanted_ = nullptr;  // the camera of this frame whose shadows the next frame uses
    int shadowMask_ = -1;
    Vector3 shadowTowards_ = Vector3::up();
    const Camera* shadowFor_ = nullptr;  // compared only, never followed
    bool shadowReady_ = false;
    Matrix4x4 shadowMatrix_;
    float shadowTexel_ = 0.0f, shadowOffset_ = 0.0f;
    std::array<Plane, 6> shadowPlanes_{};
    const Material* lastLook_ = nullptr;
    MaterialLook look_;
    PostUniforms postLoc_;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::vector<Batch> batches_;
    size_t lastBatch_ = SIZE_MAX;
    GpuMesh* lastMesh_ = nullptr;
    std::uint64_t lastMeshId_ = 0;
    std::unordered_map<BatchKey, size_t, BatchKeyHash> batchIndex_;
    struct SpareBatch {
        std::unordered_map<BatchKey, size_t, BatchKeyHash>::node_type node;
        std::vector<Instance> instances;
    };
    static constexpr size_t kSpareBatches = 256, kSpareInstances = 16;
    std::vector<SpareBatch> spareBatches_;
    std::vector<ImageEffect*> effects_, effectScratch_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Vector3> stripPoints_;
    std::vector<float> stripWidths_;
    std::vector<Color> stripColors_;
    std::shared_ptr<Material> defaultMaterial_ = DefaultMaterial();
    std::vector<TransparentItem> transparent_;
    std::vector<SkinnedMeshRenderer*> skinned_;
    GLSkinnedDrawer skinning_;
    std::vector<Vertex> imm_;
    std::vector<char> seen_, staticSeen_;
    std::vector<Placed> placed_;
    Placed spare_;
    std::uint64_t placedFrame_ = 0;
    std::vector<size_t> staticBase_;
    struct StaticRun {
        float distance;
        uint32_t group;
        int32_t cell;
        int first, count;
        bool shadowed;
    };
    struct StaticCall {
        float distance;
        float top;  // a flat layer's height (0 for what stands up)
        size_t first, runs;
    };
    detail::OcclusionBuffer occlusion_;
    std::vector<std::pair<float, uint32_t>> occluders_;  // by distance squared
    std::vector<StaticRun> staticRuns_;
    std::vector<StaticCall> staticCalls_;
    std::vector<GLsizei> runCounts_;
    std::vector<const void*> runOffsets_;
    Target scene_, post_[2];
    long frame_ = 0;
    float pixelsPerUnit_ = 0.0f;  // this camera's screen height of one unit at unit distance (0: no detail levels)
};

}  // namespace

std::unique_ptr<GLRenderer> GLRenderer::Create(void (*present)(void*), void* arg, void (*drawableSize)(void*, int&, int&)) {
    return std::make_unique<GLRendererImpl>(present, arg, drawableSize);
}

}  // namespace platform
