#pragma once
// internal: only platform/render. Coarser versions of rigid meshes for things seen small: the
// vertices are merged on a grid laid over the mesh's bounds, so a far wheel or lamp post costs a
// few dozen triangles instead of its full count.
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

class Mesh;

namespace detail {

struct CoarseMesh {
    std::vector<Vector3> position, normal;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
};

// `mesh` with `cells` grid cells along each side of its bounds. All the vertices of a cell take
// one place, the one farthest from the bounds' centre (so the outline keeps its size); within a
// cell, vertices whose normals point the same way (to the nearest of 26 directions) become one
// vertex with their mean normal and texture place, so flat faces keep their hard edges. Triangles
// with two corners in one cell go, and so do repeats.
CoarseMesh Coarser(const Mesh& mesh, int cells);

}  // namespace detail
}  // namespace platform
