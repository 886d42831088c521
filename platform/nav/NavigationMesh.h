#pragma once
// The scene's navigation mesh: the walkable surface baked from the static world by tools/navbake,
// with named areas and their costs, and the queries on it. One mesh is loaded at a time (the scene's
// `NavigationMeshFile` loads it); without one every query answers "nothing" and agents stay inert.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

// A point on the mesh a query found.
struct NavigationHit {
    Vector3 position;
    Vector3 normal;      // the wall's normal for a blocked ray or an edge, up otherwise
    float distance = 0.0f;
    int area = -1;       // the area number of the polygon at `position`; -1 when nothing was found
    bool hit = false;    // a ray: stopped short; an edge: found; a nearest point: found
};

struct NavigationPath {
    enum class Status { Complete, Partial, Invalid };
    Status status = Status::Invalid;
    std::vector<Vector3> corners;  // from the start to the end, both on the mesh
    float Length() const;
};

class NavigationMesh {
public:
    // Area masks have one bit per area number; every area by default.
    static constexpr int kAllAreas = -1;
    // The areas, by number: "Ground" 0 (pavements, parks, roofs), "Water" 1 and "Road" 2 (where
    // cars drive: the bake gives it to the ground inside the scene's road volumes).
    static constexpr int kGroundArea = 0;
    static constexpr int kWaterArea = 1;
    static constexpr int kRoadArea = 2;
    static constexpr int kAreaCount = 3;

    // The number of a named area, or -1.
    static int AreaNumber(std::string_view name);
    static std::string_view AreaName(int area);
    // The cost of crossing a unit of the area (1 for ground and road, 2 for water until changed).
    static float AreaCost(int area);
    static void SetAreaCost(int area, float cost);
    // Milliseconds a frame may spend rebuilding the tiles obstacles carve (0.75, or no limit in test
    // runs, until changed; a scene reset restores it). With no limit a frame's work does not depend
    // on how busy the machine is.
    static void SetRebuildBudget(double milliseconds);
    // Engine use (benchmarks): wall-clock milliseconds the frames' navigation (obstacle cuts, tile
    // rebuilds, agents and the crowd) took since start.
    static double FrameStepMsTotal();

    // Loads a baked mesh from a data file ("Navigation/GamePlay.navmesh", below either data folder)
    // in place of the current one. A missing or damaged file logs one error line, and false leaves
    // no mesh at all.
    static bool Load(const std::string& dataFile);
    static bool LoadBytes(const std::string& bytes, const std::string& name);
    static void Clear();
    static bool IsLoaded();
    // The file the mesh came from ("" without one).
    static const std::string& LoadedName();

    // The point of the mesh nearest to `position` within `maxDistance`.
    static bool NearestPoint(const Vector3& position, float maxDistance, int areaMask, NavigationHit& outHit);
    // The shortest way over the mesh between the points nearest to `from` and `to` (each within 2
    // units across and 4 up or down); Partial when `to` cannot be reached, ending nearest to it.
    static bool FindPath(const Vector3& from, const Vector3& to, int areaMask, NavigationPath& outPath);
    // Walks straight over the mesh from `from` towards `to`; true when a wall or an area outside the
    // mask stops it first (`outHit` is where).
    static bool CastRay(const Vector3& from, const Vector3& to, int areaMask, NavigationHit& outHit);
    // The mesh's border nearest to `position` within `maxDistance` over the mesh.
    static bool NearestEdge(const Vector3& position, int areaMask, NavigationHit& outHit, float maxDistance = 100.0f);
};

// Loads the scene's baked mesh when it wakes, and drops it again when it goes with its scene.
class NavigationMeshFile : public Component {
public:
    const std::string& file() const { return file_; }
    void set_file(const std::string& f) { file_ = f; }

protected:
    void Internal_Awake() override;
    void Internal_Destroy() override;

private:
    std::string file_;
    bool loaded_ = false;
    unsigned generation_ = 0;
};

}  // namespace platform
