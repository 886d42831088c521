#pragma once
// Things drawn in the world: meshes, skinned meshes, sprites, lines and trails.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector4.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Component.h"
#include "platform/ui/Sprite.h"

namespace platform {

class GameObject;
class Transform;

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
enum class LightProbeUsage { Off = 0, BlendProbes = 1, UseProxyVolume = 2 };
enum class ReflectionProbeUsage { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };

class Renderer : public Component {
public:
    // What kind of renderer this is, so drawing picks its path without run-time type tests.
    enum class Kind : std::uint8_t { Other, Mesh, SkinnedMesh, Sprite, Line, Trail };

    Renderer();
    Kind kind() const { return kind_; }
    bool enabled() const { return SelfEnabled(); }
    void set_enabled(bool on) { SetSelfEnabled(on); }

    // World-space box around what is drawn.
    virtual Bounds bounds() const;
    // Seen by a camera in the last drawn frame (never while headless).
    bool isVisible() const { return visible_; }

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;
    ReflectionProbeUsage reflectionProbeUsage = ReflectionProbeUsage::BlendProbes;
    int sortingOrder = 0;
    int lightmapIndex = -1;
    Vector4 lightmapScaleOffset = Vector4(1.0f, 1.0f, 0.0f, 0.0f);

    // Shared materials change every renderer that uses them.
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void set_sharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    // Copied into the renderer's own list, which keeps its storage.
    void set_sharedMaterials(const std::vector<std::shared_ptr<Material>>& m);
    // This renderer's own copy (made on first use).
    std::shared_ptr<Material> material();
    void set_material(std::shared_ptr<Material> m) { set_sharedMaterial(std::move(m)); }
    std::vector<std::shared_ptr<Material>> materials();

    // Object to world of the drawn object (cached against the transform's changes).
    const Matrix4x4& localToWorld() const;

    // Drawing support.
    void Internal_SetVisible(bool v);
    RegistrySlot slot_;
    // Place in a merged static group (see StaticBatches); a copy is in none.
    struct StaticSlot {
        int group = -1, index = -1;
        StaticSlot() = default;
        StaticSlot(const StaticSlot&) {}
        StaticSlot& operator=(const StaticSlot&) { return *this; }
    };
    StaticSlot staticSlot_;

protected:
    explicit Renderer(Kind kind) : Renderer() { kind_ = kind; }
    // A merged static renderer is placed again when its first material changes.
    void MaterialsChanged();
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    // A copied renderer makes its own instance materials and matrix again.
    struct Owned {
        std::vector<bool> flags;
        Owned() = default;
        Owned(const Owned& o) : flags(o.flags.size(), false) {}
        Owned& operator=(const Owned& o) {
            flags.assign(o.flags.size(), false);
            return *this;
        }
    };
    struct MatrixCache {
        Matrix4x4 m;
        unsigned version = 0;
        MatrixCache() = default;
        MatrixCache(const MatrixCache&) {}
        MatrixCache& operator=(const MatrixCache&) {
            version = 0;
            return *this;
        }
    };
    std::vector<std::shared_ptr<Material>> materials_;
    Owned owns_;
    Kind kind_ = Kind::Other;
    bool visible_ = false;
    mutable MatrixCache cache_;
};

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    // A copy shares the mesh and makes its own instance on first mesh().
    MeshFilter(const MeshFilter& o) : Component(o), mesh_(o.mesh_) {}
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void set_sharedMesh(std::shared_ptr<Mesh> m);
    // This filter's own copy of the mesh (made on first use).
    std::shared_ptr<Mesh> mesh();
    void set_mesh(std::shared_ptr<Mesh> m) { set_sharedMesh(std::move(m)); }

private:
    void MeshChanged();
    std::shared_ptr<Mesh> mesh_;
    bool ownsMesh_ = false;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer() : Renderer(Kind::Mesh) {}
    MeshRenderer(const MeshRenderer& o) : Renderer(o) {}
    Bounds bounds() const override;
    // The bounds with the object at `localToWorld` (what `bounds()` gives for `localToWorld()`).
    Bounds WorldBounds(const Matrix4x4& localToWorld) const;
    // The mesh of the object's filter, or null.
    Mesh* DrawnMesh() const;
    // The object's first filter, found once and kept while it lives.
    MeshFilter* Filter() const;

private:
    mutable Ref<MeshFilter> filter_;  // not copied: a copy finds its own
};

// A mesh deformed by a skeleton: bone i of the mesh's weights is bones[i]. Drawn on the GPU from the
// bones' current poses; its bounds follow the skeleton.
class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() : Renderer(Kind::SkinnedMesh) {}
    std::shared_ptr<Mesh> sharedMesh;
    bool updateWhenOffscreen = false;
    Ref<Transform> rootBone;
    Bounds localBounds;
    std::vector<Ref<Transform>> bones;
    Bounds bounds() const override;
    // Has weights and bind poses that match its bones.
    bool isSkinned() const;
    // World matrices that carry mesh-space vertices to where bone i puts them.
    void BoneMatrices(std::vector<Matrix4x4>& out) const;

private:
    // How far a vertex lies from the bone that moves it most, per mesh version.
    struct Reach {
        std::uint64_t mesh = 0, version = 0;
        float radius = 0.0f;
        Reach() = default;
        Reach(const Reach&) {}
        Reach& operator=(const Reach&) { mesh = version = 0; return *this; }
    };
    mutable Reach reach_;
};

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() : Renderer(Kind::Sprite) {}
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void set_sprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    // World size of the picture before the object's scale.
    Vector2 size() const;
    Bounds bounds() const override;

private:
    std::shared_ptr<Sprite> sprite_;
};

// A strip through points, facing the camera.
class LineRenderer : public Renderer {
public:
    LineRenderer() : Renderer(Kind::Line) {}
    int positionCount() const { return static_cast<int>(positions_.size()); }
    void set_positionCount(int n) { positions_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    void SetPosition(int index, const Vector3& p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& p) { positions_ = p; }
    const std::vector<Vector3>& positions() const { return positions_; }
    float startWidth = 1.0f, endWidth = 1.0f, widthMultiplier = 1.0f;
    Color startColor = Color::white(), endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;
    // Points in world space, as drawn.
    std::vector<Vector3> WorldPositions() const;
    // The same into `out` (its buffer reused).
    void WorldPositions(std::vector<Vector3>& out) const;
    // The points drawn, into `out`: a material with the number "_Progress" reveals the line from
    // its first point up to that fraction of its length (0 shows nothing, 1 all of it).
    void DrawnPositions(std::vector<Vector3>& out) const;
    Bounds bounds() const override;

private:
    std::vector<Vector3> positions_;
};

// A strip left behind a moving object; points older than `time` seconds fade out.
class TrailRenderer : public Renderer {
public:
    TrailRenderer() : Renderer(Kind::Trail) {}
    float time = 5.0f;
    float minVertexDistance = 0.1f;
    float startWidth = 1.0f, endWidth = 1.0f, widthMultiplier = 1.0f;
    Color startColor = Color::white(), endColor = Color::white();
    bool emitting = true;
    bool autodestruct = false;
    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const;

    struct Point {
        Vector3 position;
        float birth;
    };
    const std::vector<Point>& points() const { return points_; }
    // Adds the object's position and drops old points; the render system calls it every frame.
    void Simulate(float now);
    Bounds bounds() const override;

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    std::vector<Point> points_;

public:
    RegistrySlot trailSlot_;
};

// A new object with the primitive's mesh, a renderer of the default material and (in the engine) a
// collider; colliders belong to physics and are added there.
GameObject* CreatePrimitive(PrimitiveType type, const std::string& name = "");
// The material renderers use when none is set (white "Lit").
std::shared_ptr<Material> DefaultMaterial();

}  // namespace platform
