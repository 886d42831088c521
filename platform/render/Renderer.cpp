/*
 * Implements the components that put meshes, skinned bodies, sprites, lines and trails on show.
 * Enabling one registers it with RenderSystem, where a mesh renderer may be merged into the static
 * batches instead of joining the list drawn one by one; its slots remember which. Later changes of
 * mesh or material are passed on to the batches for merged renderers. Shared meshes and materials
 * are copied the first time a caller asks for its own. World-space bounds are worked out on
 * request from the current transforms.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exception.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/GameBehaviour.h"

namespace platform {
namespace {

// Each world half-size sums the absolute share of every local axis, so the box stays axis-aligned
// and still encloses the turned one. Extents (2, 1, 1) turned 90 degrees about z become (1, 2, 1);
// turned 45 degrees, x grows to about 2.12.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3& e = local.extents;
    Vector3 ext(std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
                std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
                std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z);
    Bounds b;
    b.center = c;
    b.extents = ext;
    return b;
}

Bounds PointsBounds(const std::vector<Vector3>& pts, float pad) {
    if (pts.empty()) return Bounds();
    Vector3 lo = pts[0], hi = pts[0];
    for (const Vector3& p : pts) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    b.Expand(pad);
    return b;
}

// Lets ComponentList::Remove reach the slot of the last item, which it moves into the gap and
// whose index it must correct.
RegistrySlot& RendererSlot(Renderer* r) { return r->slot_; }

}  // namespace

// One instance shared by every renderer that has been given no other, so a change made directly to
// it shows on all of them.
std::shared_ptr<Material> DefaultMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>();
        mat->name = "Default-Material";
        return mat;
    }();
    return m;
}

// materials_ and owns_.flags run in parallel and must keep equal length; a true flag marks an
// entry that is this renderer's private copy.
Renderer::Renderer() { materials_.push_back(DefaultMaterial()); owns_.flags.push_back(false); }

void Renderer::set_sharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        owns_.flags.push_back(false);
    } else {
        materials_[0] = std::move(m);
        // The incoming material belongs to others too, so the flag is cleared and the next
        // material() call copies it again.
        owns_.flags[0] = false;
    }
    MaterialsChanged();
}
void Renderer::set_sharedMaterials(const std::vector<std::shared_ptr<Material>>& m) {
    materials_ = m;
    owns_.flags.assign(materials_.size(), false);
    MaterialsChanged();
}
// Copies the first material once and returns that same copy afterwards, so changing it leaves
// other renderers alone. A shared "Rock" becomes "Rock (Instance)"; a null entry is returned as
// null.
std::shared_ptr<Material> Renderer::material() {
    // An empty list gets an entry first, since the next line reads index 0.
    if (materials_.empty()) set_sharedMaterial(DefaultMaterial());
    if (!owns_.flags[0] && materials_[0]) {
        auto copy = std::make_shared<Material>(*materials_[0]);
        copy->name = materials_[0]->name + " (Instance)";
        materials_[0] = copy;
        owns_.flags[0] = true;
        MaterialsChanged();
    }
    return materials_[0];
}
// The returned list is itself a copy: replacing an entry in it does not affect the renderer, but
// changing a material through it does.
std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i)
        if (!owns_.flags[i] && materials_[i]) {
            auto copy = std::make_shared<Material>(*materials_[i]);
            copy->name = materials_[i]->name + " (Instance)";
            materials_[i] = copy;
            owns_.flags[i] = true;
            if (i == 0) MaterialsChanged();
        }
    return materials_;
}

const Matrix4x4& Renderer::localToWorld() const {
    Transform* t = transform();
    if (!t) {
        cache_.m = Matrix4x4::identity();
        return cache_.m;
    }
    unsigned v = t->version();
    // Version 0 also marks a cache that was never filled, so the matrix is fetched again for as
    // long as the version is 0. The returned reference points at the cache and changes with it.
    if (v != cache_.version || cache_.version == 0) {
        cache_.m = t->localToWorldMatrix();
        cache_.version = v;
    }
    return cache_.m;
}

Bounds Renderer::bounds() const {
    Bounds b;
    b.center = transform() ? transform()->position() : Vector3::zero();
    return b;
}

void Renderer::Internal_SetVisible(bool v) {
    if (v == visible_) return;
    // Set before the callbacks run, so one that leads back here with the same value returns at
    // once.
    visible_ = v;
    GameObject* go = gameObject();
    if (!go) return;
    // By index, without a list: merged static boxes change in hundreds as the view turns.
    for (int i = 0; i < go->componentCount(); ++i) {
        auto* mb = dynamic_cast<GameBehaviour*>(go->GetComponentAtIndex(i));
        if (mb && mb->IsRunning()) Engine::Guard("OnBecameVisible", [mb, v] { v ? mb->OnBecameVisible() : mb->OnBecameInvisible(); });
    }
}

void Renderer::Internal_Enable() {
    RenderSystem& rs = RenderSystem::Instance();
    // A renderer taken by the batches must not join the list as well, or it would be registered
    // twice. The kind test is what makes the cast valid.
    if (kind_ == Kind::Mesh && rs.statics.Add(static_cast<MeshRenderer*>(this))) return;
    rs.renderers.Add(this, slot_);
}
void Renderer::Internal_Disable() {
    RenderSystem& rs = RenderSystem::Instance();
    if (staticSlot_.group >= 0) rs.statics.Remove(static_cast<MeshRenderer*>(this));
    // Harmless for a merged renderer: its slot index is -1 and Remove returns at once.
    rs.renderers.Remove(slot_, RendererSlot);
    // Cleared without calling OnBecameInvisible, so after being enabled again the next sighting
    // counts as a change and calls OnBecameVisible.
    visible_ = false;
}
void Renderer::MaterialsChanged() {
    if (staticSlot_.group >= 0) RenderSystem::Instance().statics.Replace(static_cast<MeshRenderer*>(this));
}

void MeshFilter::set_sharedMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    // The new mesh counts as shared, so a later mesh() call copies it rather than altering it for
    // its other users.
    ownsMesh_ = false;
    MeshChanged();
}

// Gives the caller a mesh that this filter owns: a shared one is copied once, "Crate" becoming
// "Crate Instance", and a missing one is replaced by an empty mesh. Later calls return the same
// object.
std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (mesh_ && !ownsMesh_) {
        auto copy = std::make_shared<Mesh>(*mesh_);
        copy->name = mesh_->name + " Instance";
        mesh_ = copy;
        ownsMesh_ = true;
        MeshChanged();
    } else if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        ownsMesh_ = true;
        MeshChanged();
    }
    return mesh_;
}

void MeshFilter::MeshChanged() {
    // A merged static renderer on this object draws the new mesh from the next frame.
    GameObject* go = gameObject();
    if (!go || !go->isStatic) return;
    for (int i = 0; i < go->componentCount(); ++i)
        if (auto* r = dynamic_cast<MeshRenderer*>(go->GetComponentAtIndex(i)); r && r->staticSlot_.group >= 0)
            RenderSystem::Instance().statics.Replace(r);
}

MeshFilter* MeshRenderer::Filter() const {
    MeshFilter* f = filter_.get();
    // While the kept reference yields null the search is repeated, so a filter added after the
    // renderer is still found.
    if (!f) {
        f = GetComponent<MeshFilter>();
        filter_ = f;
    }
    return f;
}

Mesh* MeshRenderer::DrawnMesh() const {
    MeshFilter* f = Filter();
    return f ? f->sharedMesh().get() : nullptr;
}
Bounds MeshRenderer::bounds() const {
    Mesh* m = DrawnMesh();
    if (!m) return Renderer::bounds();
    return TransformBounds(m->bounds(), localToWorld());
}
// For callers that already hold the matrix. Without a mesh the matrix is ignored and the box sits
// at the transform's position.
Bounds MeshRenderer::WorldBounds(const Matrix4x4& localToWorld) const {
    Mesh* m = DrawnMesh();
    if (!m) return Renderer::bounds();
    return TransformBounds(m->bounds(), localToWorld);
}

// Demands one bind pose per bone and one weight entry per vertex. The bounds and the bone matrices
// index these arrays side by side and rely on the sizes matching.
bool SkinnedMeshRenderer::isSkinned() const {
    return sharedMesh && !bones.empty() && sharedMesh->bindposes().size() == bones.size() &&
           sharedMesh->boneWeights().size() == sharedMesh->vertices().size();
}

// Call only when isSkinned() holds: the mesh is dereferenced and the bind poses are indexed by
// bone without a check. The caller's vector is resized, so its buffer can be reused.
void SkinnedMeshRenderer::BoneMatrices(std::vector<Matrix4x4>& out) const {
    out.resize(bones.size());
    const auto& bind = sharedMesh->bindposes();
    const Matrix4x4& self = localToWorld();
    for (size_t i = 0; i < bones.size(); ++i) {
        // A bone that is gone leaves its vertices where the renderer's own object holds them.
        Transform* b = bones[i].get();
        // The bind pose takes a vertex from mesh space into the bone's space, and the bone's
        // matrix takes it on into the world.
        out[i] = b ? b->localToWorldMatrix() * bind[i] : self;
    }
}

// For a skinned body, boxes the bone positions and widens that by the farthest any vertex lies
// from its main bone. This avoids skinning each vertex just to find the bounds.
Bounds SkinnedMeshRenderer::bounds() const {
    if (!isSkinned()) {
        // Zero extents mean that no local box was set, so the mesh's own is used if there is one.
        Bounds local = sharedMesh && localBounds.extents == Vector3::zero() ? sharedMesh->bounds() : localBounds;
        return TransformBounds(local, localToWorld());
    }
    const Mesh& m = *sharedMesh;
    // The reach depends on the mesh alone, not on the pose, so the walk over all vertices is
    // repeated only when the mesh or its version changes.
    if (reach_.mesh != m.id() || reach_.version != m.version()) {
        float r = 0.0f;
        const auto& v = m.vertices();
        const auto& w = m.boneWeights();
        const auto& bind = m.bindposes();
        for (size_t i = 0; i < v.size(); ++i) {
            int b = w[i].boneIndex0;
            if (b < 0 || static_cast<size_t>(b) >= bind.size()) continue;
            // The vertex in its main bone's space: its distance from that bone's origin.
            r = std::max(r, bind[static_cast<size_t>(b)].MultiplyPoint3x4(v[i]).magnitude());
        }
        reach_.mesh = m.id();
        reach_.version = m.version();
        reach_.radius = r;
    }
    bool any = false;
    Bounds out;
    float scale = 1.0f;
    for (const Ref<Transform>& ref : bones) {
        Transform* b = ref.get();
        if (!b) continue;
        Vector3 p = b->position();
        Vector3 s = b->lossyScale();
        // The reach is measured in bone space, so it must grow with the bone's scale. The largest
        // axis of any bone counts, and starting from 1 means small bones never shrink the margin.
        scale = std::max(scale, std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z))));
        if (!any) out = Bounds(p, Vector3::zero()), any = true;
        else out.Encapsulate(p);
    }
    // With every bone gone, BoneMatrices places all vertices by the renderer's own matrix, and
    // this box follows suit.
    if (!any) return TransformBounds(m.bounds(), localToWorld());
    // Doubled because the reach extends to both sides: a radius of 0.3 at scale 1.5 gives 0.9.
    out.Expand(2.0f * reach_.radius * scale);
    return out;
}

// Pixels divided by pixels per unit: a 64 by 32 picture at 100 per unit measures 0.64 by 0.32.
Vector2 SpriteRenderer::size() const {
    if (!sprite_) return Vector2(0.0f, 0.0f);
    Rect r = TextureAssets::RectOf(sprite_.get());
    float ppu = TextureAssets::PixelsPerUnitOf(sprite_.get());
    return Vector2(r.width / ppu, r.height / ppu);
}
Bounds SpriteRenderer::bounds() const {
    Vector2 s = size();
    return TransformBounds(Bounds(Vector3::zero(), Vector3(s.x, s.y, 0.0f)), localToWorld());
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) throw ArgumentOutOfRangeException("index");
    positions_[static_cast<size_t>(index)] = p;
}
Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) throw ArgumentOutOfRangeException("index");
    return positions_[static_cast<size_t>(index)];
}
std::vector<Vector3> LineRenderer::WorldPositions() const {
    std::vector<Vector3> out;
    WorldPositions(out);
    return out;
}
void LineRenderer::WorldPositions(std::vector<Vector3>& out) const {
    // Points are stored as given, and useWorldSpace is consulted only here, so switching it
    // reinterprets the existing points.
    if (useWorldSpace || !transform()) {
        out.assign(positions_.begin(), positions_.end());
        return;
    }
    out.clear();
    const Matrix4x4& m = localToWorld();
    for (const Vector3& p : positions_) out.push_back(m.MultiplyPoint3x4(p));
}
// Shortens the line to the share of its length given by the material's "_Progress". Points at x =
// 0, 4 and 10 with 0.7 leave 7 to show: the first segment uses 4, and the remaining 3 of the
// second segment's 6 put the end at x = 7. Without the property the whole line is drawn.
void LineRenderer::DrawnPositions(std::vector<Vector3>& out) const {
    WorldPositions(out);
    const std::shared_ptr<Material> m = sharedMaterial();
    static const std::string kProgress = "_Progress";
    if (!m || !m->HasProperty(kProgress) || out.size() < 2) return;
    const float progress = std::clamp(m->GetFloat(kProgress), 0.0f, 1.0f);
    if (progress >= 1.0f) return;
    float total = 0.0f;
    for (size_t i = 0; i + 1 < out.size(); ++i) total += (out[i + 1] - out[i]).magnitude();
    float left = total * progress;
    if (left <= 0.0f) {
        out.clear();
        return;
    }
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        const float seg = (out[i + 1] - out[i]).magnitude();
        if (seg >= left) {
            // Cut inside this segment: the revealed end lies `left` along it.
            out[i + 1] = seg > 0.0f ? out[i] + (out[i + 1] - out[i]) * (left / seg) : out[i];
            // Keeps the points up to the moved end, index i + 1. If rounding leaves a remainder
            // after the last segment, the loop ends with the line whole.
            out.resize(i + 2);
            return;
        }
        left -= seg;
    }
}
Bounds LineRenderer::bounds() const {
    // Uses the full line rather than the revealed part, so the box does not change with progress.
    return PointsBounds(WorldPositions(), std::max(startWidth, endWidth) * widthMultiplier);
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) throw ArgumentOutOfRangeException("index");
    return points_[static_cast<size_t>(index)].position;
}
void TrailRenderer::Simulate(float now) {
    // Points are added in order of time, so the expired ones are all at the front. With a time of
    // 2 at now = 10, a point born at 7.5 goes and one born at 8.5 stays.
    size_t drop = 0;
    while (drop < points_.size() && now - points_[drop].birth > time) ++drop;
    if (drop) points_.erase(points_.begin(), points_.begin() + static_cast<long>(drop));
    if (emitting && transform()) {
        Vector3 p = transform()->position();
        // The first point is laid at once; after that the object must move at least
        // minVertexDistance from the last one.
        if (points_.empty() || (p - points_.back().position).magnitude() >= minVertexDistance) points_.push_back({p, now});
    }
    // Checked last, after old points have gone and a new one may have come. An emitting trail is
    // spared even when it has no points.
    if (autodestruct && points_.empty() && !emitting && gameObject()) Object::Destroy(gameObject());
}
Bounds TrailRenderer::bounds() const {
    if (points_.empty()) return Bounds();
    Vector3 lo = points_[0].position, hi = lo;
    for (const Point& p : points_) {
        lo = Vector3::Min(lo, p.position);
        hi = Vector3::Max(hi, p.position);
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    b.Expand(std::max(startWidth, endWidth) * widthMultiplier);
    return b;
}
// A trail is in two lists: the renderers, to be drawn, and the trails, to be stepped by Simulate.
// Disabling must leave both.
void TrailRenderer::Internal_Enable() {
    Renderer::Internal_Enable();
    RenderSystem::Instance().trails.Add(this, trailSlot_);
}
void TrailRenderer::Internal_Disable() {
    Renderer::Internal_Disable();
    RenderSystem::Instance().trails.Remove(trailSlot_, [](TrailRenderer* t) -> RegistrySlot& { return t->trailSlot_; });
}

GameObject* CreatePrimitive(PrimitiveType type, const std::string& name) {
    static const char* names[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    // The name table is indexed by the enum's value, so its order must follow PrimitiveType.
    GameObject* go = GameObject::Create(name.empty() ? names[static_cast<int>(type)] : name);
    // The mesh is in place before the renderer is added, so the renderer finds it from the start.
    go->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(type));
    go->AddComponent<MeshRenderer>();
    return go;
}

}  // namespace platform
