#pragma once
// Baking a navigation mesh from a static world: the shapes of the colliders of static objects (no
// body above them) are the ground and the solids, trigger volumes on the "Water" layer the water,
// and `NavigationArea` volumes give the ground inside them their area (the streets' "Road");
// what an agent of the bake's size can stand on becomes the mesh, cut into tiles that obstacles
// can rebuild at run time. tools/navbake bakes the generated city at build time; tests bake small
// worlds of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

class GameObject;

struct NavigationBakeSettings {
    float cellSize = 0.2f;      // across, in units
    float cellHeight = 0.2f;    // up
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.45f;   // the highest step walked up
    float maxSlope = 45.0f;     // degrees
    int tileCells = 64;         // tile edge in cells
    int maxObstacles = 1024;
    int threads = 0;            // 0: as many as the machine has, up to 8
};

// One shape of the world. An upright box is filled as a solid (nothing stands inside a building);
// other shapes are their world-space triangles, surfaces only.
struct NavigationSource {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three indices each
    int area = 0;                // the area its upward faces give (NavigationMesh::kGroundArea, kWaterArea)
    bool solidBox = false;       // the box below, upright (turned about the vertical only)
    // A volume only: it adds nothing to stand on, but the walkable ground inside its box (or, when
    // tilted, inside the upright box around its corners) takes its area.
    bool marksArea = false;
    Vector3 centre, halfSize;
    float yaw = 0.0f;            // degrees
};

struct NavigationBakeResult {
    std::string bytes;  // the mesh file, empty on failure
    std::string error;
    int tiles = 0;      // tiles of the grid
    int layers = 0;     // walkable layers over all tiles
    int polygons = 0;
    uint64_t sourceHash = 0;
    double milliseconds = 0.0;
};

class NavigationBake {
public:
    // The static collider shapes and water volumes under `roots` (their whole trees, inactive objects
    // too: the stashed street furniture stands there once its sector wakes).
    static std::vector<NavigationSource> Collect(const std::vector<GameObject*>& roots);
    // A box of `size` at `centre` turned by `rotation`, as a source.
    static NavigationSource Box(const Vector3& centre, const Vector3& size, const Quaternion& rotation, int area);
    // A volume of `size` at `centre` turned by `rotation` that gives the ground inside it `area`.
    static NavigationSource AreaVolume(const Vector3& centre, const Vector3& size, const Quaternion& rotation, int area);
    // The hash a bake of these sources with these settings records in its file.
    static uint64_t SourceHash(const std::vector<NavigationSource>& sources, const NavigationBakeSettings& settings);
    static NavigationBakeResult Bake(const std::vector<NavigationSource>& sources, const NavigationBakeSettings& settings);
    // The source hash a mesh file records (0 when it is no mesh file).
    static uint64_t FileSourceHash(const std::string& bytes);
};

}  // namespace platform
