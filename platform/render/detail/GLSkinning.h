#pragma once
// internal: only platform/render/*.cpp. Skinned meshes on the GPU: each mesh is cut into draws
// whose vertices use at most kPaletteSize bones; a draw uploads that palette of bone matrices and
// the vertex shader blends up to four of them per vertex. Camera, lights, fog and shadow come from
// the pass's scene values, so skinned bodies are lit exactly as the rest of the frame.
// Each mesh also gets coarser versions at upload (its vertices merged on a grid, bone by bone and
// colour region by region): a body a few tens of pixels tall is drawn with one of those, and the
// shadow map always takes the coarsest, since vertex work is what a software rasteriser pays most for.
// Meshes of the same content (every person built from one rig has a mesh of its own) share one GPU
// copy, so a body coming into view for the first time costs a look-up, not an upload.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/render/detail/GLScene.h"

namespace platform {

class Mesh;
class SkinnedMeshRenderer;

class GLSkinnedDrawer {
public:
    static constexpr int kPaletteSize = 32;
    static constexpr int kFloatsPerVertex = 18;  // position, normal, 4 bone slots, 4 weights, colour
    GLSkinnedDrawer();
    GLSkinnedDrawer(const GLSkinnedDrawer&) = delete;
    GLSkinnedDrawer& operator=(const GLSkinnedDrawer&) = delete;
    ~GLSkinnedDrawer();

    static constexpr int kLevels = 3;
    // Draws opaque skinned renderers lit by the pass, with the given program features (shadows).
    // `pixelsPerUnit` is the screen height of one unit at unit distance (0: always the full mesh).
    void Draw(const std::vector<SkinnedMeshRenderer*>& renderers, const detail::SceneFrame& frame, unsigned features,
              float pixelsPerUnit);
    // Forgets the poses kept from the last frame's draws; call before a frame's first Draw.
    void NewFrame();
    // Their depth alone, for a shadow map (bodies drawn since NewFrame keep the poses drawn).
    void DrawDepth(const std::vector<SkinnedMeshRenderer*>& renderers, const Matrix4x4& viewProj);
    // Frees GPU copies of meshes that no longer exist.
    void Purge();
    // The level drawn for a body `height` units tall at `distance` (0 is the full mesh).
    static int LevelFor(float height, float distance, float pixelsPerUnit);
    // Triangles of each level of `mesh` as uploaded (all zero for a mesh not drawn yet).
    int TrianglesOf(const std::shared_ptr<Mesh>& mesh, int level);

private:
    struct Part {
        std::vector<int> palette;  // mesh bone indices
        GLsizei first = 0, count = 0;
    };
    struct GpuSkin {
        GLuint vao = 0, vbo = 0, ibo = 0;
        int users = 0;                 // meshes drawn with this copy
        bool twoBones = false;         // no vertex takes a third bone
        std::vector<Part> parts[kLevels];
    };
    struct MeshEntry {
        std::uint64_t version = 0, content = 0;
        std::weak_ptr<Mesh> source;
        GpuSkin* skin = nullptr;
    };
    GpuSkin* Upload(const std::shared_ptr<Mesh>& mesh);
    void Build(GpuSkin& g, const Mesh& mesh);
    void Unuse(MeshEntry& e);
    void DrawParts(const GpuSkin& g, int level, GLint bonesLoc, const Matrix4x4* bones);
    static void Release(GpuSkin& g);

    std::unique_ptr<detail::ScenePrograms> programs_;
    GLuint lastProgram_ = 0;
    GLint bonesLoc_ = -1, colorLoc_ = -1, regionLoc_ = -1;
    // Depth programs for four and for two bones a vertex.
    struct DepthProgram {
        GLuint id = 0;
        GLint bones = -1, viewProj = -1;
    };
    DepthProgram depth_[2];
    std::unordered_map<std::uint64_t, MeshEntry> meshes_;  // by mesh id
    static constexpr size_t kSpareEntries = 128;
    std::vector<std::unordered_map<std::uint64_t, MeshEntry>::node_type> spareEntries_;  // emptied, for new ids
    std::unordered_map<std::uint64_t, GpuSkin> skins_;     // by content key
    std::vector<Matrix4x4> bones_;
    std::vector<float> palette_;
    // The bone matrices of each body drawn this frame, so its shadow need not walk its bones again.
    struct Posed {
        const SkinnedMeshRenderer* who = nullptr;
        size_t first = 0, count = 0;
    };
    std::vector<Posed> posed_;
    std::vector<Matrix4x4> poses_;
    size_t posedCursor_ = 0;
    // The bones of `r` as drawn this frame, else worked out now.
    const Matrix4x4* PosesOf(const SkinnedMeshRenderer& r);
};

}  // namespace platform
