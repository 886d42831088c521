/*
 * Merges static, opaque mesh renderers that agree in material, layer, lightmap placement and
 * shadow flags into one world-space mesh per group. Adding and removing members only records them
 * and marks their ground cell dirty; Update does the heavy work later. It places moved members
 * again, rebuilds the geometry of dirty cells without the triangles buried in boxes, assembles the
 * meshes of changed groups and lists the large boxes anew. Members and their geometry are parallel
 * arrays, and a renderer's staticSlot_ holds its place in them. Switching merging on or off,
 * combining and replacing move renderers between the render system's one-by-one list and the
 * groups.
 */
#include "platform/render/StaticBatches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_set>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {
namespace {

// Watch, Unwatch and TakeMoved must all name this one channel, or Update would not hear of members
// that moved.
constexpr Transform::WatchChannel kChannel = Transform::WatchChannel::Drawing;
// A triangle this close to the inside of another box counts as covered by it.
constexpr float kCoverSlack = 0.005f;
// A box hides what is behind it for the drawing backend when its two larger sides are this long (metres).
constexpr float kSolidSide = 2.0f;

RegistrySlot& SlotOf(Renderer* r) { return r->slot_; }

// An empty list and a null first entry both mean the default material. Add follows the same rule
// when it fills a group's material, so the key and the group agree.
const Material* MaterialOf(const MeshRenderer* r) {
    const auto& mats = r->sharedMaterials();
    return mats.empty() || !mats[0] ? DefaultMaterial().get() : mats[0].get();
}

// A box merged into the cell, as the space that hides what lies inside it.
struct Cover {
    // Takes a world point into the box's own space, where the cube spans -0.5 to 0.5 on each axis
    // however the object is turned or scaled.
    Matrix4x4 worldToBox;
    Vector3 reach;  // half a unit on each axis of the box, plus the slack in box units
    Bounds world;
    int layer;
    const MeshRenderer* owner;
    bool Hides(const Vector3& p) const {
        Vector3 q = worldToBox.MultiplyPoint3x4(p);
        return std::fabs(q.x) <= reach.x && std::fabs(q.y) <= reach.y && std::fabs(q.z) <= reach.z;
    }
};

// Appends the triangle (a, b, c) of `geo`, halving its longest side until no side is longer than
// `maxEdge`. A side is always halved at its middle and only while it is too long, so two triangles
// sharing a side cut it at the same points and no crack opens between them. `middles` holds the
// middles made so far for this member, by the pair of corners.
void AppendCut(StaticBatches::MemberGeometry& geo, int a, int b, int c, float maxEdge, std::unordered_map<std::uint64_t, int>& middles,
               std::vector<std::array<int, 3>>& stack) {
    // Lengths are compared squared, which spares the square roots. With a limit of 10, a side of
    // 25 is halved to 12.5 and then to 6.25.
    const float limitSq = maxEdge * maxEdge;
    stack.clear();
    stack.push_back({a, b, c});
    while (!stack.empty()) {
        const std::array<int, 3> t = stack.back();
        stack.pop_back();
        size_t side = 0;
        float longest = 0.0f;
        for (size_t k = 0; k < 3; ++k) {
            const Vector3& from = geo.vertices[static_cast<size_t>(t[k])];
            const float l = (geo.vertices[static_cast<size_t>(t[(k + 1) % 3])] - from).sqrMagnitude();
            if (l > longest) {
                longest = l;
                side = k;
            }
        }
        if (!(longest > limitSq)) {
            geo.triangles.insert(geo.triangles.end(), t.begin(), t.end());
            continue;
        }
        // p and q end the longest side and r is the corner opposite, so the cut runs from the
        // middle of pq to r.
        const int p = t[side], q = t[(side + 1) % 3], r = t[(side + 2) % 3];
        // The smaller index goes in the high half, so the side (3, 7) and the side (7, 3), as the
        // neighbouring triangle sees it, find the same middle.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(p, q))) << 32) | static_cast<std::uint32_t>(std::max(p, q));
        // The index offered is the one the new vertex will get, so exactly one vertex, normal and
        // uv must be appended when the entry is new.
        auto [it, added] = middles.try_emplace(key, static_cast<int>(geo.vertices.size()));
        if (added) {
            const size_t i = static_cast<size_t>(p), j = static_cast<size_t>(q);
            // Sums in either order give the same point, whichever triangle asks first.
            geo.vertices.push_back((geo.vertices[i] + geo.vertices[j]) * 0.5f);
            // Opposite normals add up to zero and cannot be normalized; the first corner's normal
            // stands in then.
            const Vector3 n = geo.normals[i] + geo.normals[j];
            geo.normals.push_back(n.sqrMagnitude() > 0.0f ? n.normalized() : geo.normals[i]);
            geo.uv.push_back((geo.uv[i] + geo.uv[j]) * 0.5f);
        }
        const int m = it->second;
        // Both halves keep the winding of the whole.
        stack.push_back({m, q, r});
        stack.push_back({p, m, r});
    }
}

}  // namespace

// The lightmap scale and offset are compared bit by bit, so 0.0 and -0.0 count as different and
// lead to separate groups.
bool StaticBatches::Key::operator==(const Key& o) const {
    return material == o.material && layer == o.layer && lightmapIndex == o.lightmapIndex && std::memcmp(st, o.st, sizeof st) == 0 &&
           receive == o.receive && ground == o.ground && casts == o.casts;
}

// Takes in the same fields as operator==; one added there without being hashed would only cause
// more collisions. The three flags are packed into one number: receiving and casting without
// ground gives 1 + 4 = 5.
size_t StaticBatches::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.material);
    for (int v : {k.layer, k.lightmapIndex, (k.receive ? 1 : 0) | (k.ground ? 2 : 0) | (k.casts ? 4 : 0)})
        h = h * 1000003u ^ std::hash<int>()(v);
    for (float f : k.st) h = h * 1000003u ^ std::hash<float>()(f);
    return h;
}

StaticBatches::StaticBatches() = default;
StaticBatches::~StaticBatches() = default;

void StaticBatches::set_enabled(bool on) {
    if (on == enabled_) return;
    RenderSystem& rs = RenderSystem::Instance();
    if (!on) {
        // Every member goes back to the list drawn one by one.
        std::vector<MeshRenderer*> all;
        // The members are copied out first because Remove shrinks and reorders the lists being
        // walked.
        for (Group& g : groups_) all.insert(all.end(), g.members.begin(), g.members.end());
        for (MeshRenderer* r : all) {
            Remove(r);
            rs.renderers.Add(r, r->slot_);
        }
        enabled_ = false;
        return;
    }
    // Must be set before the loop, since Add refuses everything while merging is off.
    enabled_ = true;
    // Works on a copy, as the loop takes renderers out of the registry and may put them back.
    std::vector<Renderer*> candidates(rs.renderers.items().begin(), rs.renderers.items().end());
    for (Renderer* r : candidates) {
        if (r->kind() != Renderer::Kind::Mesh) continue;
        rs.renderers.Remove(r->slot_, SlotOf);
        if (!Add(static_cast<MeshRenderer*>(r))) rs.renderers.Add(r, r->slot_);
    }
}

// Cell numbers depend on the cell size, so the members are all taken out, the old cells forgotten
// and the members merged afresh if merging was on. The negated test also turns away NaN.
void StaticBatches::set_cellSize(float metres) {
    if (!(metres > 1.0f) || metres == cellSize_) return;
    const bool was = enabled_;
    set_enabled(false);
    cellSize_ = metres;
    ForgetEmpty();
    set_enabled(was);
}

// Takes effect at the next Update, and only on members wider than a cell, since narrower ones are
// not cut.
void StaticBatches::set_maxEdge(float metres) {
    if (!(metres > 0.5f) || metres == maxEdge_) return;
    maxEdge_ = metres;
    // Every member is cut again.
    for (const Group& g : groups_)
        for (const MemberGeometry& geo : g.geometry) MarkCellDirty(geo.cell);
}

void StaticBatches::Combine(GameObject* root) {
    if (!root || !enabled_) return;
    RenderSystem& rs = RenderSystem::Instance();
    std::vector<MeshRenderer*> found;
    root->GetComponentsInChildren(found);
    for (MeshRenderer* r : found) {
        // Passes over renderers that hold no slot in the one-by-one list, which would have nothing
        // to be taken out of, and those not running.
        if (r->slot_.index < 0 || !r->IsRunning()) continue;
        rs.renderers.Remove(r->slot_, SlotOf);
        if (!Add(r)) rs.renderers.Add(r, r->slot_);
    }
}

std::int64_t StaticBatches::CellOf(const Vector3& p) const {
    const auto x = static_cast<std::int64_t>(std::floor(p.x / cellSize_)), z = static_cast<std::int64_t>(std::floor(p.z / cellSize_));
    return (x << 32) ^ static_cast<std::uint32_t>(z);
}

// Gives each cell a small running number, which is also its place in cellCentres_. The casts
// through 32 bits bring back the sign of each half: cell (2, -1) of 50 metres gets the centre
// (125, 0, -25).
std::int32_t StaticBatches::CellIndex(std::int64_t cell) {
    auto [it, added] = cellIndex_.try_emplace(cell, static_cast<std::int32_t>(cellCentres_.size()));
    if (added) {
        const float x = static_cast<float>(static_cast<std::int32_t>(cell >> 32)), z = static_cast<float>(static_cast<std::int32_t>(cell & 0xffffffff));
        cellCentres_.emplace_back((x + 0.5f) * cellSize_, 0.0f, (z + 0.5f) * cellSize_);
    }
    return it->second;
}

// Puts the renderer in the group that matches its look, making the group if needed. A false result
// leaves nothing changed. The one-by-one list is not touched here: the caller takes the renderer
// out of it beforehand and puts it back when this fails.
bool StaticBatches::Add(MeshRenderer* r) {
    if (!enabled_ || r->staticSlot_.group >= 0) return false;
    GameObject* go = r->gameObject();
    if (!go || !go->isStatic) return false;
    MeshFilter* filter = r->Filter();
    if (!filter || !filter->sharedMesh() || filter->sharedMesh()->triangles().empty()) return false;
    const Material* mat = MaterialOf(r);
    if (mat->isTransparent()) return false;

    const Bounds b = r->bounds();
    // The zeroed key matters: without a lightmap the scale and offset stay 0, so leftover values
    // on such renderers do not split a group.
    Key k{};
    k.material = mat;
    k.layer = go->layer();
    k.lightmapIndex = r->lightmapIndex;
    if (r->lightmapIndex >= 0) {
        k.st[0] = r->lightmapScaleOffset.x;
        k.st[1] = r->lightmapScaleOffset.y;
        k.st[2] = r->lightmapScaleOffset.z;
        k.st[3] = r->lightmapScaleOffset.w;
    }
    k.receive = r->receiveShadows;
    // Judged by the world height of the top, not by thickness: a slab ending at 0.2 is ground, the
    // same slab raised to 3 is not.
    k.ground = b.max().y < 1.0f;
    // Flat things (streets, pavements, markings) throw no shadow worth drawing.
    k.casts = r->shadowCastingMode != ShadowCastingMode::Off && b.size().y >= 0.3f;

    // Groups are only appended, and cleared only when no member is left, so a group's number stays
    // valid for as long as a member holds it.
    auto [it, added] = index_.try_emplace(k, static_cast<int>(groups_.size()));
    if (added) {
        Group g;
        const auto& mats = r->sharedMaterials();
        // The group shares ownership of the material, which keeps the bare pointer in its key from
        // dangling.
        g.material = mats.empty() || !mats[0] ? DefaultMaterial() : mats[0];
        g.layer = k.layer;
        g.lightmapIndex = k.lightmapIndex;
        g.lightmapScaleOffset = Vector4(k.st[0], k.st[1], k.st[2], k.st[3]);
        g.receiveShadows = k.receive;
        g.ground = k.ground;
        g.castsShadows = k.casts;
        g.mesh = std::make_shared<Mesh>();
        g.mesh->name = "Static " + g.material->name;
        groups_.push_back(std::move(g));
    }
    Group& g = groups_[static_cast<size_t>(it->second)];
    r->staticSlot_.group = it->second;
    r->staticSlot_.index = static_cast<int>(g.members.size());
    g.members.push_back(r);
    MemberGeometry geo;
    geo.bounds = b;
    geo.cell = CellOf(b.center);
    // Pushed in step with the member above, so that one index serves both lists.
    g.geometry.push_back(std::move(geo));
    g.dirty = true;
    ++members_;
    r->transform()->Watch(kChannel);
    MarkCellDirty(g.geometry.back().cell);
    return true;
}

// Takes a member out in constant time by moving the last one into its place: removing 1 of 0 to 4
// puts 4 at 1. The renderer must be in a group, which Remove and Replace check first, and it ends
// up in neither list.
void StaticBatches::Unplace(MeshRenderer* r) {
    Group& g = groups_[static_cast<size_t>(r->staticSlot_.group)];
    const size_t i = static_cast<size_t>(r->staticSlot_.index);
    MemberGeometry& geo = g.geometry[i];
    // What it hid inside it shows again.
    MarkCellDirty(geo.cell);
    sourceTriangles_ -= geo.sourceTriangles;
    mergedTriangles_ -= geo.keptTriangles;
    if (i + 1 != g.members.size()) {
        g.members[i] = g.members.back();
        g.geometry[i] = std::move(g.geometry.back());
        // The member that was moved must learn its new index, or its own removal later would take
        // out another one.
        g.members[i]->staticSlot_.index = static_cast<int>(i);
    }
    g.members.pop_back();
    g.geometry.pop_back();
    g.dirty = true;
    --members_;
    r->staticSlot_.group = r->staticSlot_.index = -1;
    if (Transform* t = r->transform()) t->Unwatch(kChannel);
}

void StaticBatches::Remove(MeshRenderer* r) {
    if (r->staticSlot_.group < 0) return;
    Unplace(r);
}

// Places a member again after a change that may alter its group or cell. If it no longer
// qualifies, for example because its material became transparent, it joins the one-by-one list.
void StaticBatches::Replace(MeshRenderer* r) {
    if (r->staticSlot_.group < 0) return;
    Unplace(r);
    if (!Add(r)) RenderSystem::Instance().renderers.Add(r, r->slot_);
}

void StaticBatches::ForgetEmpty() {
    // Members hold indices into groups_, so the lists may only be cleared when there are none.
    if (members_ != 0) return;
    groups_.clear();
    index_.clear();
    dirtyCells_.clear();
    cellIndex_.clear();
    cellCentres_.clear();
    solids_.clear();
    sourceTriangles_ = mergedTriangles_ = 0;
}

// Each cell is listed once, so several changes in one cell cost a single rebuild and rebuilds_
// counts it once.
void StaticBatches::MarkCellDirty(std::int64_t cell) {
    if (std::find(dirtyCells_.begin(), dirtyCells_.end(), cell) == dirtyCells_.end()) dirtyCells_.push_back(cell);
}

// The order matters: placing and leaving mark cells dirty, rebuilding those cells marks groups
// dirty, and assembling needs the rebuilt geometry. Changes made after this call wait for the next
// one.
void StaticBatches::Update() {
    // Members that moved may now belong to another cell: placed again.
    Transform::TakeMoved(moved_, kChannel);
    for (Transform* t : moved_) {
        if (!t || !t->gameObject()) continue;
        GameObject* go = t->gameObject();
        // An object may carry more than one mesh renderer, so its components are all looked at.
        for (int i = 0; i < go->componentCount(); ++i)
            if (auto* r = dynamic_cast<MeshRenderer*>(go->GetComponentAtIndex(i)); r && r->staticSlot_.group >= 0) Replace(r);
    }
    for (size_t gi = 0; gi < groups_.size(); ++gi) {
        Group& g = groups_[gi];
        if (g.members.empty()) continue;
        // A material turned see-through leaves merging: its renderers are drawn one by one.
        if (g.material->isTransparent()) {
            // A copy, because Unplace changes g.members as it goes. The emptied group stays, and
            // its dirty flag has its mesh cleared below.
            std::vector<MeshRenderer*> leaving = g.members;
            for (MeshRenderer* r : leaving) {
                Unplace(r);
                RenderSystem::Instance().renderers.Add(r, r->slot_);
            }
            continue;
        }
        // A mesh edited in place.
        for (const auto& [mesh, version] : g.sources) {
            // Assemble noted the version it merged; a different one now means that the vertices
            // copied from this mesh are out of date.
            if (mesh->version() == version) continue;
            for (MemberGeometry& geo : g.geometry)
                if (geo.source == mesh) MarkCellDirty(geo.cell);
        }
    }
    // Noted before RebuildCells, which empties the list.
    bool changed = !dirtyCells_.empty();
    if (!dirtyCells_.empty()) RebuildCells();
    for (Group& g : groups_)
        if (g.dirty) {
            Assemble(g);
            changed = true;
        }
    if (changed) FindSolids();
}

// Lists the merged cubes large enough to hide things. It relies on the source mesh that
// RebuildCells stores, so it runs after the rebuild.
void StaticBatches::FindSolids() {
    solids_.clear();
    // Compared by address: only renderers using the shared cube itself count, not those with a
    // copy of it.
    const Mesh* cube = Mesh::Primitive(PrimitiveType::Cube).get();
    for (const Group& g : groups_) {
        for (size_t i = 0; i < g.members.size(); ++i) {
            // Of the flat ones, only the slabs wider than a cell (the ground, the streets): they
            // hide the sky below the horizon.
            if (g.geometry[i].source.get() != cube || (g.ground && !Wide(g.geometry[i].bounds))) continue;
            const Matrix4x4& m = g.members[i]->localToWorld();
            // The cube has sides of one unit, so the lengths of the matrix columns are the lengths
            // of its sides.
            float side[3] = {Vector3(m(0, 0), m(1, 0), m(2, 0)).magnitude(), Vector3(m(0, 1), m(1, 1), m(2, 1)).magnitude(),
                             Vector3(m(0, 2), m(1, 2), m(2, 2)).magnitude()};
            // Once sorted, side[1] is the second largest. A wall of 10 x 3 x 0.2 has 3 there and
            // is kept; a post of 0.3 x 5 x 0.3 has 0.3 and is dropped.
            std::sort(side, side + 3);
            // Posts, signs and lamps hide little and would only cost the time to draw them.
            if (side[1] < kSolidSide) continue;
            solids_.push_back(Solid{m, g.geometry[i].bounds, g.layer});
        }
    }
}

// Makes the geometry of the members in dirty cells again. The boxes of all groups are gathered
// first, because a box in a later group can hide triangles of an earlier one.
void StaticBatches::RebuildCells() {
    rebuilds_ += static_cast<long>(dirtyCells_.size());
    std::unordered_map<std::int64_t, std::vector<Cover>> covers;
    // The bare lookup creates an empty entry, so a dirty cell without boxes is still found below
    // and its members are rebuilt.
    for (std::int64_t c : dirtyCells_) covers[c];
    dirtyCells_.clear();
    // Boxes of every look in a cell hide what lies inside them.
    const Mesh* cube = Mesh::Primitive(PrimitiveType::Cube).get();
    for (Group& g : groups_)
        for (size_t i = 0; i < g.members.size(); ++i) {
            auto it = covers.find(g.geometry[i].cell);
            if (it == covers.end()) continue;
            MeshRenderer* r = g.members[i];
            MeshFilter* f = r->Filter();
            if (!f || f->sharedMesh().get() != cube) continue;
            const Matrix4x4& m = r->localToWorld();
            // A box squashed flat has no inverse and no inside to hide things in.
            if (m.determinant() == 0.0f) continue;
            auto reach = [&](int col) {
                const float size = Vector3(m(0, col), m(1, col), m(2, col)).magnitude();
                // The slack is a world length and is divided by the side to get box units: a side
                // of 4 gives 0.5 + 0.005 / 4 = 0.50125, or 2.005 from the centre.
                return 0.5f + kCoverSlack / std::max(size, 1e-4f);
            };
            it->second.push_back(Cover{m.inverse(), Vector3(reach(0), reach(1), reach(2)), r->bounds(), g.layer, r});
        }
    // A coarse grid over each cell finds the few boxes near a triangle.
    constexpr int kGrid = 16;
    struct Grid {
        float x0 = 0, z0 = 0;
        std::vector<std::vector<int>> slots = std::vector<std::vector<int>>(kGrid * kGrid);
    };
    const float step = cellSize_ / kGrid;
    // Boxes and triangles may stick out of their cell; clamping files them under the edge slots.
    // As it keeps the order of positions, a point within a box's bounds looks in a slot where that
    // box is filed. A 64 metre cell has 4 metre slots, so a box from 10 to 21 fills slots 2 to 5.
    auto slot = [step](float v, float origin) { return std::clamp(static_cast<int>(std::floor((v - origin) / step)), 0, kGrid - 1); };
    std::unordered_map<std::int64_t, Grid> grids;
    for (auto& [cell, list] : covers) {
        Grid& grid = grids[cell];
        grid.x0 = static_cast<float>(static_cast<std::int32_t>(cell >> 32)) * cellSize_;
        grid.z0 = static_cast<float>(static_cast<std::int32_t>(cell & 0xffffffff)) * cellSize_;
        for (size_t i = 0; i < list.size(); ++i) {
            const Vector3 lo = list[i].world.min(), hi = list[i].world.max();
            for (int gz = slot(lo.z, grid.z0); gz <= slot(hi.z, grid.z0); ++gz)
                for (int gx = slot(lo.x, grid.x0); gx <= slot(hi.x, grid.x0); ++gx)
                    grid.slots[static_cast<size_t>(gz * kGrid + gx)].push_back(static_cast<int>(i));
        }
    }

    std::unordered_map<std::uint64_t, int> middles;
    std::vector<std::array<int, 3>> cutStack;
    std::vector<std::pair<std::int64_t, int>> cutOrder;
    std::vector<int> cutTriangles;
    for (Group& g : groups_) {
        const bool worldUV = g.material->HasProperty("_WorldTiling") && g.material->GetFloat("_WorldTiling") > 0.0f;
        for (size_t mi = 0; mi < g.members.size(); ++mi) {
            MemberGeometry& geo = g.geometry[mi];
            auto cv = covers.find(geo.cell);
            if (cv == covers.end()) continue;
            const Grid& grid = grids[geo.cell];
            MeshRenderer* r = g.members[mi];
            g.dirty = true;
            // The old counts leave the totals before they are overwritten; the new ones are added
            // once the member is finished.
            sourceTriangles_ -= geo.sourceTriangles;
            mergedTriangles_ -= geo.keptTriangles;
            geo.vertices.clear();
            geo.normals.clear();
            geo.uv.clear();
            geo.triangles.clear();
            geo.built = true;
            geo.bounds = r->bounds();
            MeshFilter* f = r->Filter();
            geo.source = f ? f->sharedMesh() : nullptr;
            // Zeroed before the early exit, so a member without a mesh has nothing to subtract
            // next time.
            geo.sourceTriangles = geo.keptTriangles = 0;
            if (!geo.source) continue;
            const Mesh& mesh = *geo.source;
            const Matrix4x4& m = r->localToWorld();
            const auto& v = mesh.vertices();
            const auto& n = mesh.normals();
            const auto& uv = mesh.uv();
            const auto& t = mesh.triangles();
            geo.sourceTriangles = static_cast<long>(t.size() / 3);
            // Normals as the lit program turns them: by the cofactors, so scaled boxes keep true normals.
            const Vector3 a(m(0, 0), m(1, 0), m(2, 0)), b(m(0, 1), m(1, 1), m(2, 1)), c(m(0, 2), m(1, 2), m(2, 2));
            // A mirroring matrix turns the cofactor normals round, and the sign turns them back.
            // With x scaled by -1, the local normal (1, 0, 0) becomes (-1, 0, 0), as it should.
            const float sign = Vector3::Dot(Vector3::Cross(a, b), c) < 0.0f ? -1.0f : 1.0f;
            const Vector3 size(a.magnitude(), b.magnitude(), c.magnitude());
            // Maps a source vertex to its copy, -1 while there is none. Vertices used only by
            // hidden triangles are therefore not copied, and shared ones are copied once.
            std::vector<int> remap(v.size(), -1);
            // The keys are vertex indices of one member and would mean other corners in the next.
            middles.clear();
            const bool wide = Wide(geo.bounds);
            for (size_t i = 0; i + 2 < t.size(); i += 3) {
                Vector3 p[3];
                for (int k = 0; k < 3; ++k) p[k] = m.MultiplyPoint3x4(v[static_cast<size_t>(t[i + static_cast<size_t>(k)])]);
                const Vector3 centre = (p[0] + p[1] + p[2]) / 3.0f;
                // Hidden when one box of the cell holds the whole triangle.
                bool hidden = false;
                for (int ci : grid.slots[static_cast<size_t>(slot(centre.z, grid.z0) * kGrid + slot(centre.x, grid.x0))]) {
                    const Cover& cover = cv->second[static_cast<size_t>(ci)];
                    // A box holds its own faces and would hide itself completely.
                    if (cover.owner == r || cover.layer != g.layer) continue;
                    // A box is convex, so three corners inside mean the whole triangle is inside.
                    // The centre goes first as a quick way to rule a box out.
                    if (cover.Hides(centre) && cover.Hides(p[0]) && cover.Hides(p[1]) && cover.Hides(p[2])) {
                        hidden = true;
                        break;
                    }
                }
                if (hidden) continue;
                ++geo.keptTriangles;
                int corner[3];
                for (int k = 0; k < 3; ++k) {
                    const int src = t[i + static_cast<size_t>(k)];
                    int& dst = remap[static_cast<size_t>(src)];
                    if (dst < 0) {
                        dst = static_cast<int>(geo.vertices.size());
                        const Vector3 ln = static_cast<size_t>(src) < n.size() ? n[static_cast<size_t>(src)] : Vector3::zero();
                        // On a box scaled to 4 x 1 x 1 the local normal (1, 1, 0) gives (1, 4, 0),
                        // which stays square to the slope; the plain matrix would give (4, 1, 0).
                        // A missing normal comes in as zero and ends as straight up.
                        Vector3 wn = (Vector3::Cross(b, c) * ln.x + Vector3::Cross(c, a) * ln.y + Vector3::Cross(a, b) * ln.z) * sign;
                        wn = wn.sqrMagnitude() > 0.0f ? wn.normalized() : Vector3::up();
                        Vector2 u = static_cast<size_t>(src) < uv.size() ? uv[static_cast<size_t>(src)] : Vector2(0.0f, 0.0f);
                        // The local normal tells which two sides span the face. On a box of 4 x 3
                        // x 0.2, a face looking along z gets u from 0 to 4 and v from 0 to 3.
                        if (worldUV) {
                            // A face's coordinates run 0 to 1; its size in metres makes them tile by the metre.
                            const Vector2 dims = std::fabs(ln.x) > 0.5f   ? Vector2(size.z, size.y)
                                                 : std::fabs(ln.y) > 0.5f ? Vector2(size.x, size.z)
                                                                          : Vector2(size.x, size.y);
                            u = Vector2(u.x * dims.x, u.y * dims.y);
                        }
                        geo.vertices.push_back(p[k]);
                        geo.normals.push_back(wn);
                        geo.uv.push_back(u);
                    }
                    corner[k] = dst;
                }
                // Cutting appends vertices but moves none, so the indices in remap stay good. The
                // pieces it makes are not counted in keptTriangles.
                if (wide) AppendCut(geo, corner[0], corner[1], corner[2], maxEdge_, middles, cutStack);
                else geo.triangles.insert(geo.triangles.end(), {corner[0], corner[1], corner[2]});
            }
            SplitByCell(geo, cutOrder, cutTriangles);
            sourceTriangles_ += geo.sourceTriangles;
            mergedTriangles_ += geo.keptTriangles;
        }
    }
}

bool StaticBatches::Wide(const Bounds& b) const { return b.size().x > cellSize_ || b.size().z > cellSize_; }

// Sorts the triangles so that those of one cell lie together, and notes where each run starts and
// its cell. Triangles in cells B, A, B with A before B become A, B, B, with parts starting at 0
// and 3, counted in indices.
void StaticBatches::SplitByCell(MemberGeometry& geo, std::vector<std::pair<std::int64_t, int>>& order, std::vector<int>& sorted) const {
    geo.parts.clear();
    if (geo.triangles.empty() || !Wide(geo.bounds)) return;
    // A member wider than a cell (a street, the ground) becomes a part per cell its triangles lie
    // in, so that only the parts in view are drawn.
    order.clear();
    for (size_t i = 0; i + 2 < geo.triangles.size(); i += 3) {
        const Vector3 centre = (geo.vertices[static_cast<size_t>(geo.triangles[i])] + geo.vertices[static_cast<size_t>(geo.triangles[i + 1])] +
                                geo.vertices[static_cast<size_t>(geo.triangles[i + 2])]) /
                               3.0f;
        order.emplace_back(CellOf(centre), static_cast<int>(i));
    }
    // A stable sort keeps the triangles of one cell in the order they had.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted.clear();
    for (size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || order[k].first != order[k - 1].first) geo.parts.emplace_back(static_cast<int>(sorted.size()), order[k].first);
        const size_t i = static_cast<size_t>(order[k].second);
        sorted.insert(sorted.end(), {geo.triangles[i], geo.triangles[i + 1], geo.triangles[i + 2]});
    }
    // The swap leaves the old buffer in the caller's scratch list for the next member.
    geo.triangles.swap(sorted);
    // A single part says no more than none: Assemble then makes one piece under the member's own
    // cell.
    if (geo.parts.size() == 1) geo.parts.clear();
}

void StaticBatches::Assemble(Group& g) {
    g.dirty = false;
    // Cell by cell, and along each cell, so that neighbours' pieces are neighbours in the mesh.
    std::vector<size_t> order(g.members.size());
    // Indices are sorted rather than the members, whose positions are recorded in their
    // staticSlot_.
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const MemberGeometry &ga = g.geometry[a], &gb = g.geometry[b];
        if (ga.cell != gb.cell) return ga.cell < gb.cell;
        if (ga.bounds.center.z != gb.bounds.center.z) return ga.bounds.center.z < gb.bounds.center.z;
        return ga.bounds.center.x < gb.bounds.center.x;
    });
    std::vector<Vector3> verts, normals;
    std::vector<Vector2> uvs;
    std::vector<int> tris;
    g.pieces.clear();
    g.sources.clear();
    bool any = false;
    for (size_t mi : order) {
        const MemberGeometry& geo = g.geometry[mi];
        // Comes before the skip below, so that the mesh of a wholly hidden member is still checked
        // for edits.
        if (geo.source && std::none_of(g.sources.begin(), g.sources.end(), [&](const auto& s) { return s.first == geo.source; }))
            g.sources.emplace_back(geo.source, geo.source->version());
        if (geo.triangles.empty()) continue;
        const int base = static_cast<int>(verts.size());
        const int start = static_cast<int>(tris.size());
        verts.insert(verts.end(), geo.vertices.begin(), geo.vertices.end());
        normals.insert(normals.end(), geo.normals.begin(), geo.normals.end());
        uvs.insert(uvs.end(), geo.uv.begin(), geo.uv.end());
        // Each member's indices start at 0 and are shifted past the vertices already there: after
        // 24 of them, index 3 becomes 27.
        for (int t : geo.triangles) tris.push_back(base + t);
        // One piece, or one per part, each with the bounds of its own triangles.
        const size_t parts = std::max<size_t>(geo.parts.size(), 1);
        for (size_t k = 0; k < parts; ++k) {
            const int from = geo.parts.empty() ? 0 : geo.parts[k].first;
            // A part ends where the next one starts, and the last at the end: starts 0 and 3 in 9
            // indices give 0 to 3 and 3 to 9.
            const int to = k + 1 < geo.parts.size() ? geo.parts[k + 1].first : static_cast<int>(geo.triangles.size());
            Piece piece;
            piece.first = start + from;
            piece.count = to - from;
            piece.cell = CellIndex(geo.parts.empty() ? geo.cell : geo.parts[k].second);
            piece.member = static_cast<int>(mi);
            piece.visible = g.members[mi]->isVisible();
            // Starts from a real corner, as an empty box would stretch the bounds to the world's
            // origin.
            piece.bounds = Bounds(geo.vertices[static_cast<size_t>(geo.triangles[static_cast<size_t>(from)])], Vector3::zero());
            for (int i = from; i < to; ++i) piece.bounds.Encapsulate(geo.vertices[static_cast<size_t>(geo.triangles[static_cast<size_t>(i)])]);
            if (!any) g.bounds = piece.bounds;
            else g.bounds.Encapsulate(piece.bounds);
            any = true;
            g.pieces.push_back(piece);
        }
    }
    if (!any) g.bounds = Bounds();
    g.mesh->Clear();
    g.mesh->set_vertices(std::move(verts));
    g.mesh->set_normals(std::move(normals));
    g.mesh->set_uv(std::move(uvs));
    g.mesh->set_triangles(std::move(tris));
    g.mesh->set_bounds(g.bounds);
}

}  // namespace platform
