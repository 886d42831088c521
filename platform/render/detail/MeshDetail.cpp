/*
 * Makes a coarser copy of a mesh by laying a grid over its bounding box and moving the vertices of
 * each cell to one place, that of the member farthest from the box centre, which holds the outline
 * out. Vertices of a cell stay separate where their normals point in different directions, so hard
 * edges survive. The passes build on each other: cells and their places first, then output
 * vertices, then the triangles that still span three cells.
 */
#include "platform/render/detail/MeshDetail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/Mesh.h"

namespace platform::detail {

namespace {

// The nearest of the 26 directions of a cube's faces, edges and corners, as a number below 27.
int DirectionOf(const Vector3& n) {
    const float m = std::max(std::fabs(n.x), std::max(std::fabs(n.y), std::fabs(n.z)));
    if (!(m > 0.0f)) return 13;  // no normal: the middle, shared by all such vertices
    auto step = [m](float v) { return v > 0.5f * m ? 2 : v < -0.5f * m ? 0 : 1; };
    // A base-3 number with digits 0, 1, 2 for negative, small and positive. The normal (0.7, 0.7,
    // 0) gives 2 + 3 * 2 + 9 * 1 = 17. The largest component never gives 1, so 13 remains free for
    // missing normals.
    return step(n.x) + 3 * step(n.y) + 9 * step(n.z);
}

}  // namespace

CoarseMesh Coarser(const Mesh& mesh, int cells) {
    CoarseMesh out;
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    // An empty mesh or a grid without cells gives an empty result, not a copy of the input.
    if (v.empty() || cells < 1) return out;
    Vector3 lo = v[0], hi = v[0];
    for (const Vector3& p : v) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    const Vector3 size = hi - lo, centre = (lo + hi) * 0.5f;
    auto axis = [cells](float p, float from, float extent) {
        // A flat axis has a single layer of cells, which avoids dividing by almost nothing.
        if (!(extent > 1e-6f)) return 0;
        // With 4 cells over 2 units, an offset of 1.2 gives cell 2; the far edge would give 4 and
        // is clamped to 3.
        return std::clamp(static_cast<int>((p - from) / extent * static_cast<float>(cells)), 0, cells - 1);
    };
    const size_t count = v.size();
    // Each vertex's cell, and the place every vertex of that cell takes.
    std::vector<int> cellOf(count);
    std::unordered_map<int, int> cellIndex;
    std::vector<int> farthest;
    for (size_t i = 0; i < count; ++i) {
        // With 4 cells, cell (2, 1, 3) becomes 2 + 4 * (1 + 4 * 3) = 54.
        const int key = axis(v[i].x, lo.x, size.x) + cells * (axis(v[i].y, lo.y, size.y) + cells * axis(v[i].z, lo.z, size.z));
        auto [it, added] = cellIndex.try_emplace(key, static_cast<int>(farthest.size()));
        if (added) farthest.push_back(static_cast<int>(i));
        const int c = it->second;
        cellOf[i] = c;
        const Vector3& f = v[static_cast<size_t>(farthest[static_cast<size_t>(c)])];
        if ((v[i] - centre).sqrMagnitude() > (f - centre).sqrMagnitude()) farthest[static_cast<size_t>(c)] = static_cast<int>(i);
    }
    // Output vertices: one per cell and normal direction.
    std::vector<int> vertexOf(count);
    std::unordered_map<int, int> vertexIndex;
    std::vector<int> members;
    for (size_t i = 0; i < count; ++i) {
        const Vector3 normal = i < n.size() ? n[i] : Vector3::zero();
        // Directions stay below 27, so each pair of cell and direction has its own key.
        const int key = cellOf[i] * 27 + DirectionOf(normal);
        auto [it, added] = vertexIndex.try_emplace(key, static_cast<int>(out.position.size()));
        if (added) {
            // Vertices split by direction share the cell's one place, so no gap opens between
            // them.
            out.position.push_back(v[static_cast<size_t>(farthest[static_cast<size_t>(cellOf[i])])]);
            out.normal.push_back(Vector3::zero());
            out.uv.push_back(Vector2(0.0f, 0.0f));
            members.push_back(0);
        }
        const size_t o = static_cast<size_t>(it->second);
        vertexOf[i] = it->second;
        out.normal[o] += normal;
        if (i < uv.size()) out.uv[o] = out.uv[o] + uv[i];
        ++members[o];
    }
    for (size_t o = 0; o < out.position.size(); ++o) {
        out.normal[o] = out.normal[o].sqrMagnitude() > 1e-12f ? out.normal[o].normalized() : Vector3::up();
        out.uv[o] = out.uv[o] * (1.0f / static_cast<float>(members[o]));
    }
    const auto& tris = mesh.triangles();
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(tris.size() / 3);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const size_t a = static_cast<size_t>(tris[t]), b = static_cast<size_t>(tris[t + 1]), c = static_cast<size_t>(tris[t + 2]);
        // Compares cells, not output vertices: two corners in one cell may differ in normal yet
        // lie on the same spot, leaving a triangle without area.
        if (cellOf[a] == cellOf[b] || cellOf[b] == cellOf[c] || cellOf[a] == cellOf[c]) continue;
        // The same corners in the same winding, from the smallest.
        int r[3] = {vertexOf[a], vertexOf[b], vertexOf[c]};
        std::rotate(r, std::min_element(r, r + 3), r + 3);
        const std::uint64_t key = static_cast<std::uint64_t>(r[0]) | static_cast<std::uint64_t>(r[1]) << 21 | static_cast<std::uint64_t>(r[2]) << 42;
        if (!seen.insert(key).second) continue;
        out.triangles.insert(out.triangles.end(), {vertexOf[a], vertexOf[b], vertexOf[c]});
    }
    return out;
}

}  // namespace platform::detail
