#pragma once
// internal: only platform/render/*.cpp. Skinned meshes on the GPU: each mesh is cut into draws
// whose vertices use at most kPaletteSize bones; a draw uploads that palette of bone matrices and
// the vertex shader blends up to four of them per vertex. Camera, lights and fog are read from the
// scene program, so skinned bodies are lit exactly as the rest of the frame.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math/Matrix4x4.h"

namespace platform {

class Mesh;
class SkinnedMeshRenderer;

class GLSkinnedDrawer {
public:
    static constexpr int kPaletteSize = 32;
    GLSkinnedDrawer() = default;
    GLSkinnedDrawer(const GLSkinnedDrawer&) = delete;
    GLSkinnedDrawer& operator=(const GLSkinnedDrawer&) = delete;
    ~GLSkinnedDrawer();

    // Draws opaque skinned renderers with the scene program's current uniforms.
    void Draw(const std::vector<SkinnedMeshRenderer*>& renderers, GLuint sceneProgram);
    // Frees GPU copies of meshes that no longer exist.
    void Purge();

private:
    struct Part {
        std::vector<int> palette;  // mesh bone indices
        GLsizei first = 0, count = 0;
    };
    struct GpuSkin {
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::uint64_t version = 0;
        std::weak_ptr<Mesh> source;
        std::vector<Part> parts;
    };
    GpuSkin* Upload(const std::shared_ptr<Mesh>& mesh);
    void CopyUniforms(GLuint sceneProgram);
    static void Release(GpuSkin& g);

    struct UniformLink {
        GLint from, to;
        int kind;  // 1 int, 3 or 4 floats, 16 a matrix
    };
    GLuint program_ = 0;
    GLuint linkedScene_ = 0;
    std::vector<UniformLink> links_;
    std::unordered_map<std::uint64_t, GpuSkin> meshes_;
    std::vector<Matrix4x4> bones_;
    std::vector<float> palette_;
};

}  // namespace platform
