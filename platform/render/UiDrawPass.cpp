/*
 * Draws the user interface with OpenGL, from lists of quads that a CanvasBatcher builds.
 * DrawInCamera draws a camera's canvases into the current viewport, tested against the scene's
 * depth, and uploads its vertices on every call. DrawOverlays draws the rest over a whole
 * framebuffer without depth and reuses the uploaded vertices while the list stays the same. Both
 * go through Submit and share one program, one index buffer and a table of GPU textures;
 * DrawOverlays also counts the frames by which unused textures are dropped.
 */
#include "platform/render/UiDrawPass.h"

#include <epoxy/gl.h>

#include "platform/render/detail/GLProgram.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasBatch.h"

namespace platform {
namespace {

// The attribute locations 0, 1 and 2 are repeated as numbers in MakeVertexArray; change both
// together.
const char* kVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// The texture is multiplied by the vertex colour, so a batch without a picture can use the white
// texture and come out in its plain colour.
const char* kFS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";


}  // namespace

// Owns the GL objects, so it must be created and destroyed with the GL context current.
struct UiDrawPass::Impl {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, white = 0;
    // Overlays have buffers of their own: an unchanged overlay list stays uploaded between frames.
    GLuint overlayVao = 0, overlayVbo = 0;
    // Whether the last overlay list had anything in it and so went to the buffer. After an empty
    // list this is false, which forces an upload next time.
    bool overlayUploaded = false;
    GLint uMvp = -1, uTex = -1;
    // How many quads the index buffer covers so far; it only grows.
    size_t indexQuads = 0;
    std::vector<std::uint32_t> indices;
    // The GPU copy of one texture, with the version it was uploaded from and the frame it was last
    // drawn in.
    struct GpuTexture {
        GLuint tex = 0;
        std::uint64_t version = 0;
        long lastUsed = 0;
    };
    // Keyed by texture id and not by address, because a new texture may reuse the address of one
    // that is gone.
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    // Advanced by DrawOverlays alone, so it must be called regularly for old textures to be
    // dropped.
    long frame = 0;
    CanvasBatcher batcher;
    UiDrawList list;  // canvases drawn with a camera (the batcher keeps the overlays' list)

    Impl() {
        program = glCreateProgram();
        GLuint v = detail::CompileShader(GL_VERTEX_SHADER, kVS, "Interface"), f = detail::CompileShader(GL_FRAGMENT_SHADER, kFS, "Interface");
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        uMvp = glGetUniformLocation(program, "uMvp");
        uTex = glGetUniformLocation(program, "uTex");
        // The index buffer needs its name before the two MakeVertexArray calls below, since each
        // vertex array records it.
        glGenBuffers(1, &ibo);
        // Room for a full interface, so a menu or message shown for the first time in play finds it.
        list.vertices.reserve(8192);
        list.batches.reserve(256);
        MakeVertexArray(vao, vbo);
        MakeVertexArray(overlayVao, overlayVbo);
        const std::uint32_t px = 0xFFFFFFFFu;
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // The vertex array remembers the buffer bound at each glVertexAttribPointer call and the index
    // buffer bound while it is active. Submit can therefore bind the array alone to draw.
    void MakeVertexArray(GLuint& array, GLuint& buffer) {
        glGenVertexArrays(1, &array);
        glGenBuffers(1, &buffer);
        glBindVertexArray(array);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiDrawVertex), reinterpret_cast<void*>(offsetof(UiDrawVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiDrawVertex), reinterpret_cast<void*>(offsetof(UiDrawVertex, u)));
        glEnableVertexAttribArray(2);
        // Colour bytes are normalised: 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiDrawVertex), reinterpret_cast<void*>(offsetof(UiDrawVertex, color)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        // Unbound last, so that later index buffer bindings do not change this array.
        glBindVertexArray(0);
    }

    ~Impl() {
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
        glDeleteTextures(1, &white);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &overlayVbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
        glDeleteVertexArrays(1, &overlayVao);
        glDeleteProgram(program);
    }

    // Returns the GPU copy to bind, uploading it on first use or when the texture's version has
    // moved on since the last upload. No texture means the white one. Each use renews lastUsed,
    // which keeps the copy from being purged.
    GLuint TextureOf(const Texture2D* t) {
        if (!t) return white;
        GpuTexture& g = textures[t->id()];
        g.lastUsed = frame;
        if (g.tex && g.version == t->version()) return g.tex;
        if (!g.tex) glGenTextures(1, &g.tex);
        g.version = t->version();
        // Interface colours are drawn as written; mipmaps keep scaled-down pictures clean.
        detail::UploadTexture(g.tex, *t, false, 1.0f);
        return g.tex;
    }

    // Pictures unused for a while leave the GPU (their textures may be gone).
    void Purge() {
        for (auto it = textures.begin(); it != textures.end();) {
            // DrawOverlays runs this every 300 frames, so a picture goes between 301 and 600
            // frames after its last use. If it is drawn again later, TextureOf uploads it afresh.
            if (frame - it->second.lastUsed > 300) {
                glDeleteTextures(1, &it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Each quad is four vertices in a row drawn as two triangles, so the indices never depend on
    // the list and can be shared by all of them. At least 1024 quads are prepared, and twice the
    // need beyond that: 1500 quads make room for 3000, so a growing interface seldom refills the
    // buffer.
    void EnsureIndices(size_t quads) {
        if (quads <= indexQuads) return;
        size_t n = quads < 1024 ? 1024 : quads * 2;
        indices.resize(n * 6);
        for (size_t q = 0; q < n; ++q) {
            std::uint32_t b = static_cast<std::uint32_t>(q * 4);
            std::uint32_t* i = &indices[q * 6];
            // Quad 2 starts at vertex 8 and gives 8, 9, 10 and 10, 11, 8.
            i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b + 2; i[4] = b + 3; i[5] = b;
        }
        // The overlays' vertex array draws with this index buffer too.
        glBindVertexArray(vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        indexQuads = n;
    }

    // `clipScale` turns screen pixels into this target's pixels; `viewport` is where the screen lies.
    // `upload` false draws what the buffers of `array` already hold (the same list as last time).
    void Submit(const UiDrawList& draw, const Matrix4x4& mvp, float clipScaleX, float clipScaleY, int vx, int vy, bool depth,
                GLuint array, GLuint buffer, bool upload) {
        // Leaves before any GL state is touched.
        if (draw.vertices.empty()) return;
        // Must come before the vertex array is bound, as it binds and unbinds one itself.
        EnsureIndices(draw.vertices.size() / 4 + 1);
        glUseProgram(program);
        glBindVertexArray(array);
        if (upload) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.vertices.size() * sizeof(UiDrawVertex)), draw.vertices.data(),
                         GL_STREAM_DRAW);
        }
        float m[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c * 4 + r] = mvp[r + c * 4];
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, m);
        glUniform1i(uTex, 0);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that the target collects coverage: 0.5 drawn over 0.5
        // gives 0.75, where the colour factors would give 0.5 again.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        if (depth) {
            glEnable(GL_DEPTH_TEST);
            // Nearer parts of the scene hide the interface, but the interface writes no depth, so
            // its own batches overlap purely in list order.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        for (const UiBatch& b : draw.batches) {
            if (b.count == 0) continue;
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // The corner is cut to whole pixels and the size rounded to the nearest: at a
                // scale of 1.5, a clip at x 10 and 33 wide starts at 15 and is 50 wide.
                glScissor(vx + static_cast<GLint>(b.clip.x * clipScaleX), vy + static_cast<GLint>(b.clip.y * clipScaleY),
                          static_cast<GLsizei>(b.clip.width * clipScaleX + 0.5f), static_cast<GLsizei>(b.clip.height * clipScaleY + 0.5f));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, TextureOf(b.texture));
            // Batches count in vertices and are turned into indices here. With first 8 and count
            // 12, it draws 18 indices from index 12, which is byte 48.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count / 4 * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(b.first / 4 * 6) * sizeof(std::uint32_t)));
            ++RenderSystem::Instance().Internal_Counting().draws;
            RenderSystem::Instance().Internal_Counting().triangles += static_cast<long>(b.count / 4 * 2);
        }
        // Scissoring, blending and the depth mask are put back, since a scissor or a closed depth
        // mask left on would also limit later clears and draws. The depth test stays as this call
        // set it.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
        glUseProgram(0);
    }
};

UiDrawPass::UiDrawPass() : impl_(std::make_unique<Impl>()) {}
UiDrawPass::~UiDrawPass() = default;

// The caller sets the viewport first: it is read back from GL to find where the camera's part of
// the screen lies in the target.
void UiDrawPass::DrawInCamera(const Camera* camera, const Matrix4x4& viewProjection) {
    Impl& d = *impl_;
    d.list.Clear();
    d.batcher.BuildForCamera(camera, d.list);
    if (d.list.vertices.empty()) return;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    // Target pixels per screen pixel, taken from the viewport's width against the camera's share
    // of the screen.
    float sx = Screen::width() > 0 ? static_cast<float>(vp[2]) / (camera->rect().width * Screen::width()) : 1.0f;
    float sy = Screen::height() > 0 ? static_cast<float>(vp[3]) / (camera->rect().height * Screen::height()) : 1.0f;
    // Clip rectangles are screen pixels; this view may be a part of a larger capture target.
    int ox = vp[0] - static_cast<int>(camera->rect().x * Screen::width() * sx);
    // Finds where the screen's corner would fall in the target. The same sum across: on a screen
    // 800 wide, a camera on the right half drawn into a viewport at 0 and 800 wide has a scale of
    // 2 and an origin of -800, so a clip at screen x 400 lands at 0.
    int oy = vp[1] - static_cast<int>(camera->rect().y * Screen::height() * sy);
    d.Submit(d.list, viewProjection, sx, sy, ox, oy, true, d.vao, d.vbo, true);
}

// Expects to be called once a frame, as it advances the frame count. The framebuffer and viewport
// it sets stay bound afterwards.
void UiDrawPass::DrawOverlays(unsigned fbo, int width, int height) {
    Impl& d = *impl_;
    ++d.frame;
    if (d.frame % 300 == 0) d.Purge();
    const UiDrawList& overlays = d.batcher.BuildOverlays();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    // Overlay vertices are in screen pixels from the bottom left; the projection stretches the
    // screen over the whole target, and the clip scale passed below does the same for clip
    // rectangles.
    Matrix4x4 ortho = Matrix4x4::Ortho(0.0f, sw, 0.0f, sh, -10000.0f, 10000.0f);
    // Only the vertices are skipped when nothing changed. Submit still goes through the batches,
    // so a texture edited in place is uploaded again.
    const bool upload = !d.overlayUploaded || !d.batcher.OverlaysSameAsBefore();
    d.overlayUploaded = !overlays.vertices.empty();
    d.Submit(overlays, ortho, width / sw, height / sh, 0, 0, false, d.overlayVao, d.overlayVbo, upload);
}

}  // namespace platform
