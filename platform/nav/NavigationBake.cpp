/*
 * Turns a tree of scene objects into a serialised navigation mesh. Collect walks the objects and
 * gives world-space sources, which Bake checks, prepares once and sorts into buckets by grid tile.
 * Worker threads then rasterise each tile on its own through TileBaker into compressed layers.
 * Back on the calling thread, the layers go through a temporary tile cache that builds the polygon
 * tiles, and both sets are written to one file. The prepared sources and buckets are shared by the
 * threads and must not change until they have joined.
 */
#include "platform/nav/NavigationBake.h"

#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/nav/NavigationArea.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/nav/detail/NavData.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

using namespace nav_detail;

namespace {

// Depth-first walk that appends the sources of `go`, then those of its children. Once a Rigidbody
// is met, `underBody` stays true for the whole subtree, since whatever hangs from a body can move
// away from where it was baked.
void Visit(GameObject* go, bool underBody, int waterLayer, std::vector<NavigationSource>& out) {
    underBody = underBody || go->GetComponent<Rigidbody>() != nullptr;
    // Volumes need no static flag, unlike the colliders below: only a body at or above the object
    // rules them out.
    if (!underBody)
        for (NavigationArea* v : go->GetComponents<NavigationArea>()) {
            const int area = NavigationMesh::AreaNumber(v->area());
            if (area < 0) continue;
            const Transform* t = go->transform();
            const Vector3 scale = t->lossyScale();
            // A mirrored object has a negative scale. The absolute value keeps the box's extents
            // positive, so its faces are not turned inside out.
            const Vector3 size(std::fabs(v->size().x * scale.x), std::fabs(v->size().y * scale.y), std::fabs(v->size().z * scale.z));
            out.push_back(NavigationBake::AreaVolume(t->TransformPoint(v->center()), size, t->rotation(), area));
        }
    for (Collider* c : go->GetComponents<Collider>()) {
        if (!c->enabled()) continue;
        const bool water = c->isTrigger() && go->layer() == waterLayer;
        // The static flag is read per object and not inherited: a static child of a non-static
        // parent is still taken, as long as no body stands above it. A trigger counts only as
        // water, and it must be static too.
        if ((c->isTrigger() && !water) || !go->isStatic || underBody) continue;
        const int area = water ? NavigationMesh::kWaterArea : NavigationMesh::kGroundArea;
        ColliderShape shape = c->WorldShape();
        const Quaternion rot = go->transform()->rotation();
        const Vector3 centre = c->WorldCentre();
        switch (shape.kind) {
            case ColliderShape::Kind::Box: out.push_back(NavigationBake::Box(centre, shape.size, rot, area)); break;
            // Round shapes stand in as the boxes around them: the mesh only needs where an agent cannot go.
            case ColliderShape::Kind::Sphere:
                out.push_back(NavigationBake::Box(centre, Vector3::one() * (2.0f * shape.radius), rot, area));
                break;
            case ColliderShape::Kind::Capsule: {
                Vector3 size = Vector3::one() * (2.0f * shape.radius);
                // A capsule shorter than its own diameter is a sphere, so the long side never
                // drops below that. Radius 0.5 and height 2 along y give a box of 1 x 2 x 1;
                // height 0.4 gives 1 x 1 x 1.
                float along = std::max(shape.height, 2.0f * shape.radius);
                (shape.direction == 0 ? size.x : shape.direction == 2 ? size.z : size.y) = along;
                out.push_back(NavigationBake::Box(centre, size, rot, area));
                break;
            }
            case ColliderShape::Kind::ConvexHull:
            case ColliderShape::Kind::Triangles: {
                if (!shape.mesh || shape.mesh->triangles.size() < 3) break;
                NavigationSource s;
                s.area = area;
                // Mesh vertices are local, so they take the object's full transform here, scale
                // included. The box cases get a world centre and a rotation instead.
                for (const Vector3& v : shape.mesh->vertices) s.vertices.push_back(go->transform()->TransformPoint(v));
                s.triangles = shape.mesh->triangles;
                // Drops a trailing incomplete triangle, as later steps read indices in threes: 11
                // indices become 9.
                s.triangles.resize(s.triangles.size() / 3 * 3);
                out.push_back(std::move(s));
                break;
            }
            case ColliderShape::Kind::None: break;
        }
    }
    for (Transform* child : go->transform()->children()) Visit(child->gameObject(), underBody, waterLayer, out);
}

// Running 64-bit hash, xor then multiply for each byte, so the order of the calls matters as much
// as the values.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the raw bytes of the value. Use it for plain numbers and flags only: padding inside a
    // struct would make equal values hash differently.
    template <class T>
    void Put(const T& v) { Bytes(&v, sizeof v); }
};

// A source ready for rasterising: float corners, and each triangle's area with the steep ones cleared.
struct Prepared {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    float bmin[3], bmax[3];
    bool solid = false;
    bool mark = false;  // an area volume: marks, adds nothing
    float centre[3], half[3];
    float cosYaw = 1.0f, sinYaw = 0.0f;
    unsigned char area = 0;
};

// Fills the columns of an upright box: every cell whose centre lies over it (a box thinner than a cell
// still takes the cells it crosses) gets one span from its bottom to its top.
void RasterizeSolid(const Prepared& p, rcHeightfield& hf, int mergeClimb, rcContext* ctx) {
    const float cs = hf.cs, ch = hf.ch;
    // Half extents are widened to at least half a cell, or a thin wall could slip between cell
    // centres and leave no span. With 0.2 cells, a wall 0.1 thick is tested with a half width of
    // 0.1 instead of 0.05.
    const float hx = std::max(p.half[0], 0.5f * cs), hz = std::max(p.half[2], 0.5f * cs);
    // The cell range comes from the world bounds of the turned box, cut to the grid. For a turned
    // box it includes cells outside the footprint, which the test in the loop drops.
    const int x0 = std::max(0, static_cast<int>(std::floor((p.bmin[0] - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((p.bmax[0] - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((p.bmin[2] - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((p.bmax[2] - hf.bmin[2]) / cs)));
    const float bottom = p.centre[1] - p.half[1] - hf.bmin[1], top = p.centre[1] + p.half[1] - hf.bmin[1];
    // A box wholly below or above the grid must leave here, as the clamps below would otherwise
    // press it into the lowest or highest cells.
    if (top < 0.0f || bottom > hf.bmax[1] - hf.bmin[1]) return;
    // The bottom rounds down and the top up, so the span covers the whole box. With 0.2 cells, 0.3
    // to 1.1 above the grid's floor becomes cells 1 to 6. A flat box still gets one cell of height
    // through `smin + 1`.
    const int smin = std::clamp(static_cast<int>(std::floor(bottom / ch)), 0, RC_SPAN_MAX_HEIGHT);
    const int smax = std::clamp(static_cast<int>(std::ceil(top / ch)), smin + 1, RC_SPAN_MAX_HEIGHT);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const float dx = hf.bmin[0] + (x + 0.5f) * cs - p.centre[0], dz = hf.bmin[2] + (z + 0.5f) * cs - p.centre[2];
            // Into the box's own axes (its yaw turns +z towards +x).
            const float lx = dx * p.cosYaw - dz * p.sinYaw, lz = dx * p.sinYaw + dz * p.cosYaw;
            // The small slack keeps cells whose centre lies right on the box's edge, which
            // rounding could otherwise drop.
            if (std::fabs(lx) > hx + 1e-4f || std::fabs(lz) > hz + 1e-4f) continue;
            // Recast merges this span with those it touches in the column. When the two tops
            // differ by no more than `mergeClimb` cells, the merged span keeps the higher area
            // number.
            rcAddSpan(ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), p.area, mergeClimb);
        }
}

// Gives the walkable spans inside an area volume its area: an upright box by its turned footprint,
// any other by its bounds.
void MarkArea(const Prepared& p, rcCompactHeightfield& chf, rcContext* ctx) {
    // Both Recast calls leave unwalkable spans alone, so a volume can rename ground but not create
    // it.
    if (!p.solid) {
        rcMarkBoxArea(ctx, p.bmin, p.bmax, p.area, chf);
        return;
    }
    // The corners must follow one another around the outline: (-x,-z), (+x,-z), (+x,+z), (-x,+z).
    // Recast tests them as a polygon seen from above and takes the height range separately, so
    // their y has no effect.
    float corners[12];
    for (int i = 0; i < 4; ++i) {
        const float lx = (i == 1 || i == 2) ? p.half[0] : -p.half[0], lz = i >= 2 ? p.half[2] : -p.half[2];
        // Out of the box's own axes (its yaw turns +z towards +x).
        corners[i * 3 + 0] = p.centre[0] + lx * p.cosYaw + lz * p.sinYaw;
        corners[i * 3 + 1] = p.centre[1];
        corners[i * 3 + 2] = p.centre[2] - lx * p.sinYaw + lz * p.cosYaw;
    }
    rcMarkConvexPolyArea(ctx, corners, 4, p.centre[1] - p.half[1], p.centre[1] + p.half[1], p.area, chf);
}

// Walkable ground within `cells` of the water becomes water too: kept to the ground, an agent's way
// then ends a body's radius short of the water's edge, where the body still stands on the ground,
// not on the edge itself with half of it over the water. The water stays joined to the ground.
void WidenWater(rcCompactHeightfield& chf, int cells) {
    const unsigned char water = DetourArea(NavigationMesh::kWaterArea);
    std::vector<unsigned char> before;
    for (int pass = 0; pass < cells; ++pass) {
        // Each pass reads a copy of the areas as they stood before it. Reading the live array
        // would let water spread along the scan within a single pass, far beyond one cell.
        before.assign(chf.areas, chf.areas + chf.spanCount);
        bool grew = false;
        for (int z = 0; z < chf.height; ++z)
            for (int x = 0; x < chf.width; ++x) {
                const rcCompactCell& c = chf.cells[x + z * chf.width];
                for (unsigned i = c.index, n = c.index + c.count; i < n; ++i) {
                    // Unwalkable spans stay unwalkable, so the widening does not undo the erosion
                    // along walls.
                    if (before[i] == RC_NULL_AREA || before[i] == water) continue;
                    const rcCompactSpan& span = chf.spans[i];
                    for (int dir = 0; dir < 4; ++dir) {
                        // Only connected neighbours count, meaning spans within the climb and with
                        // headroom between them. Water at the foot of a high quay therefore does
                        // not spread onto its top.
                        if (rcGetCon(span, dir) == RC_NOT_CONNECTED) continue;
                        const int nx = x + rcGetDirOffsetX(dir), nz = z + rcGetDirOffsetY(dir);
                        // A connection holds the neighbour's position within its own column, so
                        // the column's first index is added to reach the span.
                        const unsigned k = chf.cells[nx + nz * chf.width].index + static_cast<unsigned>(rcGetCon(span, dir));
                        if (before[k] != water) continue;
                        chf.areas[i] = water;
                        grew = true;
                        break;
                    }
                }
            }
        // A pass that changes nothing leaves the same input for the next one, so the remaining
        // passes can be skipped.
        if (!grew) return;
    }
}

struct TileOutput {
    std::vector<std::string> layers;
    bool failed = false;
};

// Bakes single tiles. Bake is const and keeps its working memory in locals, which lets one
// instance serve several threads at once.
class TileBaker {
public:
    TileBaker(const NavigationBakeSettings& s, const float* orig, const float* gmin, const float* gmax, const std::vector<Prepared>& sources,
              const std::vector<std::vector<int>>& buckets, int tilesX)
        : s_(s), sources_(sources), buckets_(buckets), tilesX_(tilesX) {
        std::memcpy(orig_, orig, sizeof orig_);
        std::memcpy(gmin_, gmin, sizeof gmin_);
        std::memcpy(gmax_, gmax, sizeof gmax_);
        // Agent sizes become whole cells, rounded to the strict side: height and radius up, climb
        // down. The default settings give 9 cells of height, 2 of climb and 2 of radius, hence a
        // border of 5.
        walkableHeight_ = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
        walkableClimb_ = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
        walkableRadius_ = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
        border_ = walkableRadius_ + 3;
    }

    TileOutput Bake(int tx, int ty) const {
        TileOutput out;
        const float tile = static_cast<float>(s_.tileCells) * s_.cellSize;
        // The grid is larger than the tile by the border on each side, so erosion and filters at
        // the tile's edge see the neighbouring world: 64 cells with a border of 5 make 74.
        const int size = s_.tileCells + 2 * border_;
        // In x and z the bounds are the tile's plus the border; in y they are the whole world's,
        // so heights are counted from the same floor in every tile.
        float bmin[3] = {orig_[0] + tx * tile - border_ * s_.cellSize, gmin_[1], orig_[2] + ty * tile - border_ * s_.cellSize};
        float bmax[3] = {orig_[0] + (tx + 1) * tile + border_ * s_.cellSize, gmax_[1], orig_[2] + (ty + 1) * tile + border_ * s_.cellSize};
        rcContext ctx(false);
        rcHeightfield* hf = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
        // Frees the working memory and has to run before each return below. The free functions
        // accept null, so it also serves a failed allocation.
        auto done = [&] {
            rcFreeHeightField(hf);
            rcFreeCompactHeightfield(chf);
            rcFreeHeightfieldLayerSet(lset);
        };
        if (!hf || !chf || !lset || !rcCreateHeightfield(&ctx, *hf, size, size, bmin, bmax, s_.cellSize, s_.cellHeight)) {
            out.failed = true;
            done();
            return out;
        }
        for (int index : buckets_[static_cast<size_t>(ty * tilesX_ + tx)]) {
            const Prepared& p = sources_[static_cast<size_t>(index)];
            // Volumes are skipped in this pass, as they add no geometry. They get their turn once
            // the walkable surface is known.
            if (p.mark || p.bmax[0] < bmin[0] || p.bmin[0] > bmax[0] || p.bmax[2] < bmin[2] || p.bmin[2] > bmax[2]) continue;
            if (p.solid) {
                RasterizeSolid(p, *hf, walkableClimb_, &ctx);
                continue;
            }
            rcRasterizeTriangles(&ctx, p.verts.data(), static_cast<int>(p.verts.size() / 3), p.tris.data(), p.areas.data(),
                                 static_cast<int>(p.tris.size() / 3), *hf, walkableClimb_);
        }
        // The order matters. The first filter makes low steps above walkable ground walkable
        // again, and it runs before the other two so that they can still reject those spans for a
        // ledge or for lack of headroom.
        rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb_, *hf);
        rcFilterLedgeSpans(&ctx, walkableHeight_, walkableClimb_, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, walkableHeight_, *hf);
        // Erosion takes the agent's radius off along walls and drops, so a path can treat the
        // agent as a point.
        const bool built = rcBuildCompactHeightfield(&ctx, walkableHeight_, walkableClimb_, *hf, *chf) && rcErodeWalkableArea(&ctx, walkableRadius_, *chf);
        // Volumes mark what is left walkable after the erosion, so an area reaches up to the walls.
        if (built)
            for (int index : buckets_[static_cast<size_t>(ty * tilesX_ + tx)]) {
                const Prepared& p = sources_[static_cast<size_t>(index)];
                // Marks are applied in source order, and where volumes overlap the later one wins.
                if (p.mark) MarkArea(p, *chf, &ctx);
            }
        // Widening runs after the marks, so a volume cannot overwrite the strip beside the water,
        // and ground that a volume named water is widened as well.
        if (built) WidenWater(*chf, walkableRadius_);
        // Floors above one another are split into separate layers and the border is cut off. A
        // tile with nothing walkable yields no layers, which is not a failure.
        if (!built || !rcBuildHeightfieldLayers(&ctx, *chf, border_, walkableHeight_, *lset)) {
            out.failed = true;
            done();
            return out;
        }
        LayerCompressor comp;
        for (int i = 0; i < lset->nlayers; ++i) {
            const rcHeightfieldLayer& l = lset->layers[i];
            dtTileCacheLayerHeader h{};
            h.magic = DT_TILECACHE_MAGIC;
            h.version = DT_TILECACHE_VERSION;
            h.tx = tx;
            h.ty = ty;
            h.tlayer = i;
            std::memcpy(h.bmin, l.bmin, sizeof h.bmin);
            std::memcpy(h.bmax, l.bmax, sizeof h.bmax);
            // The header stores sizes in single bytes. The limit of 240 on tileCells, checked
            // before any tile is baked, keeps them in range.
            h.width = static_cast<unsigned char>(l.width);
            h.height = static_cast<unsigned char>(l.height);
            h.minx = static_cast<unsigned char>(l.minx);
            h.maxx = static_cast<unsigned char>(l.maxx);
            h.miny = static_cast<unsigned char>(l.miny);
            h.maxy = static_cast<unsigned char>(l.maxy);
            h.hmin = static_cast<unsigned short>(l.hmin);
            h.hmax = static_cast<unsigned short>(l.hmax);
            unsigned char* data = nullptr;
            int dataSize = 0;
            if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &h, l.heights, l.areas, l.cons, &data, &dataSize))) {
                out.failed = true;
                break;
            }
            // The buffer was allocated by Detour, so its bytes are copied into the string and it
            // goes back through dtFree.
            out.layers.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(dataSize));
            dtFree(data);
        }
        done();
        return out;
    }

private:
    // These three are references: the settings, sources and buckets must outlive the baker and
    // every thread that uses it.
    const NavigationBakeSettings& s_;
    const std::vector<Prepared>& sources_;
    const std::vector<std::vector<int>>& buckets_;
    int tilesX_;
    float orig_[3], gmin_[3], gmax_[3];
    int walkableHeight_, walkableClimb_, walkableRadius_, border_;
};

}  // namespace

NavigationSource NavigationBake::Box(const Vector3& centre, const Vector3& size, const Quaternion& rotation, int area) {
    NavigationSource s;
    s.area = area;
    const Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // The bits of `i` pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 of a 2 x
        // 1 x 4 box is (1, -0.5, 2). The triangle table below depends on this numbering.
        Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        s.vertices.push_back(centre + rotation * corner);
    }
    // Faces wound so that Recast sees their outsides (counter-clockwise seen from outside, x right, z forward).
    static const int kTris[36] = {
        2, 6, 7, 2, 7, 3,  // top (+y)
        0, 1, 5, 0, 5, 4,  // bottom (-y)
        0, 4, 6, 0, 6, 2,  // -x
        1, 3, 7, 1, 7, 5,  // +x
        0, 2, 3, 0, 3, 1,  // -z
        4, 5, 7, 4, 7, 6,  // +z
    };
    s.triangles.assign(std::begin(kTris), std::end(kTris));
    // A tilt of up to about 0.8 degrees still counts as upright. Beyond that the box stays plain
    // triangles, or marks by its bounds if it is a volume.
    if ((rotation * Vector3::up()).y > 0.9999f) {
        s.solidBox = true;
        s.centre = centre;
        s.halfSize = Vector3(std::fabs(h.x), std::fabs(h.y), std::fabs(h.z));
        const Vector3 f = rotation * Vector3::forward();
        // The yaw is read from where forward ends up: a forward of (1, 0, 0) gives 90 degrees.
        // This is the same sense of turning that the rasteriser and the marking use.
        s.yaw = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
    }
    return s;
}

// Shares Box, so an upright volume also has `solidBox` set. The mark flag decides first: such a
// source is never rasterised.
NavigationSource NavigationBake::AreaVolume(const Vector3& centre, const Vector3& size, const Quaternion& rotation, int area) {
    NavigationSource s = Box(centre, size, rotation, area);
    s.marksArea = true;
    return s;
}

// Parents come before children, and an object's volumes before its colliders. The hash and the
// outcome of overlapping volumes both depend on this order.
std::vector<NavigationSource> NavigationBake::Collect(const std::vector<GameObject*>& roots) {
    std::vector<NavigationSource> out;
    const int water = LayerNames::NameToLayer("Water");
    for (GameObject* go : roots)
        if (go) Visit(go, false, water, out);
    return out;
}

uint64_t NavigationBake::SourceHash(const std::vector<NavigationSource>& sources, const NavigationBakeSettings& s) {
    Hasher h;
    // What the bake makes of the same shapes: raised when the bake itself changes.
    constexpr int kBakeVersion = 2;
    h.Put(kBakeVersion);
    // The thread count is left out, because tiles are gathered by index and the number of workers
    // does not change the result.
    h.Put(s.cellSize), h.Put(s.cellHeight), h.Put(s.agentRadius), h.Put(s.agentHeight), h.Put(s.agentClimb), h.Put(s.maxSlope);
    h.Put(s.tileCells), h.Put(s.maxObstacles);
    for (const auto& src : sources) {
        h.Put(src.area);
        // For sources made by Box, the centre, half size and yaw come from the same inputs as the
        // corners, so hashing the corners covers them.
        h.Bytes(src.vertices.data(), src.vertices.size() * sizeof(Vector3));
        h.Bytes(src.triangles.data(), src.triangles.size() * sizeof(int));
        h.Put(src.solidBox);
        h.Put(src.marksArea);
    }
    return h.h;
}

uint64_t NavigationBake::FileSourceHash(const std::string& bytes) { return ReadSourceHash(bytes); }

NavigationBakeResult NavigationBake::Bake(const std::vector<NavigationSource>& sources, const NavigationBakeSettings& s) {
    const auto start = std::chrono::steady_clock::now();
    NavigationBakeResult r;
    r.sourceHash = SourceHash(sources, s);
    if (s.cellSize <= 0 || s.cellHeight <= 0 || s.tileCells < 16 || s.tileCells > 240 || s.agentRadius < 0 || s.agentHeight <= 0) {
        r.error = "bake settings out of range";
        return r;
    }
    // Prepare every source once: float corners, triangle areas, bounds.
    std::vector<Prepared> prepared;
    prepared.reserve(sources.size());
    float gmin[3] = {1e30f, 1e30f, 1e30f}, gmax[3] = {-1e30f, -1e30f, -1e30f};
    for (const auto& src : sources) {
        // Sources without a full triangle are passed over and do not fail the bake.
        if (src.vertices.empty() || src.triangles.size() < 3) continue;
        Prepared p;
        p.bmin[0] = p.bmin[1] = p.bmin[2] = 1e30f;
        p.bmax[0] = p.bmax[1] = p.bmax[2] = -1e30f;
        bool ok = true;
        // The bounds gather in `p` first and reach the world's bounds only after the checks, so a
        // broken shape cannot stretch the grid.
        for (const Vector3& v : src.vertices) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) ok = false;
            const float f[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                p.verts.push_back(f[k]);
                p.bmin[k] = std::min(p.bmin[k], f[k]);
                p.bmax[k] = std::max(p.bmax[k], f[k]);
            }
        }
        for (int t : src.triangles)
            if (t < 0 || static_cast<size_t>(t) >= src.vertices.size()) ok = false;
        if (!ok) continue;  // a broken shape gives nothing rather than a broken mesh
        p.tris = src.triangles;
        p.tris.resize(p.tris.size() / 3 * 3);
        p.areas.assign(p.tris.size() / 3, DetourArea(src.area));
        rcContext ctx(false);
        // Clears the area of triangles steeper than the limit, and of those facing down. They are
        // still rasterised, so they block the way without being ground.
        rcClearUnwalkableTriangles(&ctx, s.maxSlope, p.verts.data(), static_cast<int>(p.verts.size() / 3), p.tris.data(),
                                   static_cast<int>(p.tris.size() / 3), p.areas.data());
        p.mark = src.marksArea;
        p.area = DetourArea(src.area);
        if (src.solidBox) {
            p.solid = true;
            p.centre[0] = src.centre.x, p.centre[1] = src.centre.y, p.centre[2] = src.centre.z;
            p.half[0] = src.halfSize.x, p.half[1] = src.halfSize.y, p.half[2] = src.halfSize.z;
            // The source holds degrees; sine and cosine are worked out once here instead of per
            // cell.
            const float yaw = src.yaw * 3.14159265f / 180.0f;
            p.cosYaw = std::cos(yaw);
            p.sinYaw = std::sin(yaw);
        }
        // Only what stands there sizes the grid.
        if (!p.mark)
            for (int k = 0; k < 3; ++k) gmin[k] = std::min(gmin[k], p.bmin[k]), gmax[k] = std::max(gmax[k], p.bmax[k]);
        prepared.push_back(std::move(p));
    }
    // This is also true for an empty list, so it covers both no usable source and volumes alone.
    // In either case the world's bounds were never set and no grid could be sized from them.
    if (std::all_of(prepared.begin(), prepared.end(), [](const Prepared& p) { return p.mark; })) {
        r.error = "nothing to stand on";
        return r;
    }
    gmax[1] += s.agentHeight;  // room above the highest roof
    const float tile = static_cast<float>(s.tileCells) * s.cellSize;
    // At least one tile each way, even for a world with no width. A world 100 units across with
    // tiles of 12.8 needs 8.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((gmax[0] - gmin[0]) / tile)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((gmax[2] - gmin[2]) / tile)));
    r.tiles = tilesX * tilesZ;
    if (r.tiles > (1 << 18)) {
        r.error = "world too large for the tile grid";
        return r;
    }
    // Each tile's sources, found once by their bounds (with the tile's border around it).
    const float margin = (std::ceil(s.agentRadius / s.cellSize) + 3.0f) * s.cellSize;
    std::vector<std::vector<int>> buckets(static_cast<size_t>(r.tiles));
    for (size_t i = 0; i < prepared.size(); ++i) {
        const Prepared& p = prepared[i];
        // A source goes into every tile its widened bounds touch. With tiles of 12.8 and a margin
        // of 1, a box from 12 to 12.5 reaches from 11 to 13.5 and lands in tiles 0 and 1.
        int x0 = std::clamp(static_cast<int>(std::floor((p.bmin[0] - margin - gmin[0]) / tile)), 0, tilesX - 1);
        int x1 = std::clamp(static_cast<int>(std::floor((p.bmax[0] + margin - gmin[0]) / tile)), 0, tilesX - 1);
        int z0 = std::clamp(static_cast<int>(std::floor((p.bmin[2] - margin - gmin[2]) / tile)), 0, tilesZ - 1);
        int z1 = std::clamp(static_cast<int>(std::floor((p.bmax[2] + margin - gmin[2]) / tile)), 0, tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) buckets[static_cast<size_t>(z * tilesX + x)].push_back(static_cast<int>(i));
    }

    TileBaker baker(s, gmin, gmin, gmax, prepared, buckets, tilesX);
    std::vector<TileOutput> outputs(static_cast<size_t>(r.tiles));
    std::atomic<int> next{0};
    auto work = [&] {
        // The counter hands each tile index to exactly one thread, so the results need no lock.
        // With 8 tiles across, index 19 is tile (3, 2), matching how the buckets are numbered.
        for (int i = next++; i < r.tiles; i = next++) outputs[static_cast<size_t>(i)] = baker.Bake(i % tilesX, i / tilesX);
    };
    // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into
    // one thread.
    int threads = s.threads > 0 ? s.threads : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    threads = std::min(threads, r.tiles);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too; a single tile starts no thread at all.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    MeshFile file;
    file.sourceHash = r.sourceHash;
    // Layers are taken in tile order, not in the order the threads finished, so the same input
    // gives the same file. One failed tile fails the whole bake.
    for (auto& o : outputs) {
        if (o.failed) {
            r.error = "a tile failed to build";
            return r;
        }
        for (auto& l : o.layers) file.layers.push_back(std::move(l));
    }
    r.layers = static_cast<int>(file.layers.size());
    // Reached when shapes exist but nothing on them survives, for example because every surface is
    // too steep or too narrow.
    if (file.layers.empty()) {
        r.error = "nothing to stand on";
        return r;
    }
    dtTileCacheParams& c = file.cache;
    std::memcpy(c.orig, gmin, sizeof c.orig);
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.width = s.tileCells;
    c.height = s.tileCells;
    // The tile cache takes these in world units, while TileBaker uses the same sizes in cells.
    c.walkableHeight = s.agentHeight;
    c.walkableRadius = s.agentRadius;
    c.walkableClimb = s.agentClimb;
    c.maxSimplificationError = 1.3f;
    // Each layer takes one slot in the cache, so the limit is the number of layers and not of grid
    // tiles.
    c.maxTiles = r.layers;
    c.maxObstacles = s.maxObstacles;
    dtNavMeshParams& m = file.mesh;
    std::memcpy(m.orig, gmin, sizeof m.orig);
    m.tileWidth = tile;
    m.tileHeight = tile;
    // Finds the fewest bits that can number every layer. Tile and polygon numbers share 22 bits,
    // as Detour wants at least 10 of a 32-bit reference for its salt. 300 layers need 9 bits,
    // which gives 512 tiles of up to 8192 polygons; at the limit of 16 bits, 64 polygons are left
    // per tile.
    int tileBits = 1;
    while ((1 << tileBits) < r.layers) ++tileBits;
    if (tileBits > 16) {
        r.error = "too many tiles for the mesh's polygon numbers";
        return r;
    }
    m.maxTiles = 1 << tileBits;
    m.maxPolys = 1 << (22 - tileBits);

    // The mesh tiles are built here, as the run-time tile cache would, so loading only copies them.
    LayerCompressor comp;
    AreaFlags proc;
    dtTileCacheAlloc alloc;
    dtTileCache* cache = dtAllocTileCache();
    dtNavMesh* mesh = dtAllocNavMesh();
    auto release = [&] {
        dtFreeTileCache(cache);
        dtFreeNavMesh(mesh);
    };
    if (!cache || !mesh || dtStatusFailed(cache->init(&c, &alloc, &comp, &proc)) || dtStatusFailed(mesh->init(&m))) {
        release();
        r.error = "cannot make the tile cache";
        return r;
    }
    for (const auto& l : file.layers) {
        // With the free-data flag the cache takes over the buffer, so it gets its own copy while
        // `file.layers` keeps the bytes for the file. If adding fails, the buffer is still ours to
        // free.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(l.size()), DT_ALLOC_PERM));
        std::memcpy(data, l.data(), l.size());
        if (dtStatusFailed(cache->addTile(data, static_cast<int>(l.size()), DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            release();
            r.error = "cannot add a layer";
            return r;
        }
    }
    // Runs after all layers are in the cache. A grid cell without layers builds nothing and still
    // succeeds.
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x)
            if (dtStatusFailed(cache->buildNavMeshTilesAt(x, z, mesh))) {
                release();
                r.error = "cannot build a mesh tile";
                return r;
            }
    // The public getTile is the const one, hence the const pointer.
    const dtNavMesh* cmesh = mesh;
    for (int i = 0; i < cmesh->getMaxTiles(); ++i) {
        const dtMeshTile* t = cmesh->getTile(i);
        // Empty slots are normal: the tile count was rounded up to a power of two, and a layer may
        // yield no polygons.
        if (!t || !t->header || !t->data) continue;
        if (t->header->polyCount > m.maxPolys) {
            release();
            r.error = "a tile has more polygons than its numbers allow";
            return r;
        }
        r.polygons += t->header->polyCount;
        // Copied before release(), which frees the mesh and its tile data.
        file.tiles.emplace_back(reinterpret_cast<const char*>(t->data), static_cast<size_t>(t->dataSize));
    }
    release();
    r.bytes = WriteMeshFile(file);
    r.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return r;
}

}  // namespace platform
