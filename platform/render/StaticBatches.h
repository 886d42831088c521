#pragma once
// Opaque mesh renderers on static objects, merged per look (material, layer, light map, shadow
// role) into one mesh in world space each, laid out cell by cell of the ground. Each member is a
// piece of that mesh: a range of its triangles with the member's bounds, so a drawing backend
// culls pieces as it culled renderers and draws a look's visible pieces in one call, with nothing
// per box to fill or upload each frame. Triangles hidden inside another merged box of the same
// cell (a wall's foot on the ground slab, its top under the roof) are left out; a member wider
// than a cell is cut into short triangles, a piece per cell.
//
// The mesh follows its members: one that moves, is disabled or destroyed, changes material or
// mesh has its cell worked out again before the next drawn frame. Nothing is built while no
// backend asks for it.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector4.h"

namespace platform {

class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class Transform;

class StaticBatches {
public:
    // A member's triangles in its group's mesh (a member wider than a cell has a piece per cell;
    // its pieces follow one another).
    struct Piece {
        Bounds bounds;
        int first = 0, count = 0;  // indices
        std::int32_t cell = 0;     // index into cellCentres()
        int member = 0;            // index into members
        bool visible = false;      // seen by a camera in the last drawn frame (the backend keeps it)
    };
    // What a member adds to its group's mesh (kept, so a group is put together again cheaply).
    struct MemberGeometry {
        Bounds bounds;
        std::int64_t cell = 0;
        bool built = false;
        std::vector<Vector3> vertices, normals;
        std::vector<Vector2> uv;
        std::vector<int> triangles;
        std::shared_ptr<Mesh> source;
        long sourceTriangles = 0, keptTriangles = 0;  // the source's, and those not hidden
        // A member wider than a cell: where each cell's triangles start, and the cell; empty for one piece.
        std::vector<std::pair<int, std::int64_t>> parts;
    };
    struct Group {
        std::shared_ptr<Material> material;
        int layer = 0;
        int lightmapIndex = -1;
        Vector4 lightmapScaleOffset;
        bool receiveShadows = true;
        bool ground = false;        // every member's top is under a metre (streets, pavements)
        bool castsShadows = false;  // members throw shadows (flat things never do)
        std::vector<MeshRenderer*> members;
        std::vector<MemberGeometry> geometry;  // one per member
        // World space; empty while the group has no members or has not been built.
        std::shared_ptr<Mesh> mesh;
        std::vector<Piece> pieces;  // cell by cell
        Bounds bounds;
        bool dirty = true;
        // The meshes the members draw and the version merged, so edits in place are seen.
        std::vector<std::pair<std::shared_ptr<Mesh>, std::uint64_t>> sources;
    };

    StaticBatches();
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // Off: every renderer is drawn on its own (comparison pictures, tests). Switching moves the
    // members over at once.
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Edge of a cell on the ground, in metres: the reach of hidden-face removal and of a rebuild.
    float cellSize() const { return cellSize_; }
    void set_cellSize(float metres);
    // A member wider than a cell (a street, the ground) is cut into triangles with no side longer
    // than this, in metres, and drawn as a piece per cell: fog and light are worked out at the
    // corners and spread over a triangle, so a street a city long, kept whole, would take the fog
    // of its far ends all along. Faces are halved along their longest side until short enough.
    float maxEdge() const { return maxEdge_; }
    void set_maxEdge(float metres);

    // Merges the renderers under `root` that became mergeable since they were enabled (objects
    // marked static after their renderer woke, as code that builds geometry does).
    void Combine(GameObject* root);
    // The renderer joins a group when it can be merged; false when it is drawn on its own.
    bool Add(MeshRenderer* renderer);
    void Remove(MeshRenderer* renderer);
    // The renderer's material or mesh changed: it is placed again.
    void Replace(MeshRenderer* renderer);

    // Works out the cells whose members changed, moved or left, and puts their groups together
    // again. A backend calls it before drawing.
    void Update();
    const std::vector<Group>& groups() const { return groups_; }
    std::vector<Group>& groups() { return groups_; }
    // The centre of each cell pieces refer to (ground level).
    const std::vector<Vector3>& cellCentres() const { return cellCentres_; }
    size_t memberCount() const { return members_; }
    // Triangles of the members, and those of them left in the merged meshes (hidden ones left
    // out; a face cut into shorter triangles counts as one).
    long sourceTriangles() const { return sourceTriangles_; }
    long mergedTriangles() const { return mergedTriangles_; }
    // Cells worked out since the start.
    long rebuilds() const { return rebuilds_; }
    // Forgets the empty groups once no member is left (the engine's reset).
    void ForgetEmpty();

    // The big boxes among the members that stand up (walls, shop fronts, roofs) and the flat ones
    // wider than a cell (the ground, the streets): each the unit cube placed by `boxToWorld`, drawn
    // solid, so a backend may leave out what stands wholly behind them. Up to date after Update.
    struct Solid {
        Matrix4x4 boxToWorld;
        Bounds bounds;
        int layer = 0;
    };
    const std::vector<Solid>& solids() const { return solids_; }

private:
    struct Key {
        const Material* material;
        int layer, lightmapIndex;
        float st[4];
        bool receive, ground, casts;
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    std::int64_t CellOf(const Vector3& p) const;
    void MarkCellDirty(std::int64_t cell);
    void Unplace(MeshRenderer* renderer);
    void RebuildCells();
    void Assemble(Group& g);
    bool Wide(const Bounds& b) const;
    void SplitByCell(MemberGeometry& geo, std::vector<std::pair<std::int64_t, int>>& order, std::vector<int>& sorted) const;
    std::int32_t CellIndex(std::int64_t cell);
    void FindSolids();

    bool enabled_ = true;
    float cellSize_ = 100.0f;
    float maxEdge_ = 40.0f;
    std::vector<Group> groups_;
    std::unordered_map<Key, int, KeyHash> index_;
    std::vector<std::int64_t> dirtyCells_;
    std::unordered_map<std::int64_t, std::int32_t> cellIndex_;
    std::vector<Vector3> cellCentres_;
    std::vector<Transform*> moved_;
    std::vector<Solid> solids_;
    size_t members_ = 0;
    long sourceTriangles_ = 0, mergedTriangles_ = 0, rebuilds_ = 0;
};

}  // namespace platform
