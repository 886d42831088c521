/*
 * Stores mesh data and generates the built-in primitive shapes. Each generator fills a Builder
 * with vertices and triangles, and Make hands the arrays to a new Mesh through its setters.
 * Primitive builds a shape on first request and then returns the same object. Vertices must be set
 * before triangles, because the indices are checked against the vertex count.
 */
#include "platform/render/Mesh.h"

#include <atomic>
#include <cmath>

#include "platform/core/Exception.h"
#include "platform/math/Maths.h"

namespace platform {
namespace {

// Counts up from 1 atomically, so meshes made on different threads get different ids.
std::uint64_t NextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    // The three arrays grow together, so the returned index is valid in all of them.
    int Add(const Vector3& p, const Vector3& nn, const Vector2& u) {
        v.push_back(p);
        n.push_back(nn);
        uv.push_back(u);
        return static_cast<int>(v.size()) - 1;
    }
    // Clockwise seen from the front. A triangle with two corners in one place (at a lathe's axis,
    // between a cap's rim and the side's) covers nothing and is left out: it would still cost its
    // vertices and set-up every time it is drawn.
    void Quad(int a, int b, int c, int d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Compares positions, not indices: two separate vertices at one point also make the triangle
    // empty.
    void Triangle(int a, int b, int c) {
        if (v[a] == v[b] || v[b] == v[c] || v[a] == v[c]) return;
        t.insert(t.end(), {a, b, c});
    }
    // Moves the arrays out, so a Builder makes one mesh.
    std::shared_ptr<Mesh> Make(const char* name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        m->set_vertices(std::move(v));
        m->set_normals(std::move(n));
        m->set_uv(std::move(uv));
        m->set_triangles(std::move(t));
        m->RecalculateBounds();
        return m;
    }
};

// Each face has its own four vertices, 24 in all, so normals stay flat and edges sharp.
std::shared_ptr<Mesh> MakeCube() {
    Builder b;
    const Vector3 axes[6] = {Vector3::right(), Vector3::left(), Vector3::up(), Vector3::down(), Vector3::forward(), Vector3::back()};
    for (const Vector3& nrm : axes) {
        // Tangents chosen so each face winds clockwise seen from outside.
        Vector3 up = std::fabs(nrm.y) > 0.5f ? Vector3::forward() : Vector3::up();
        // The up vector must not be parallel to the normal, or this product would be zero. For the
        // top face, up is +Z and right becomes +X, so the corners run (-0.5, 0.5, -0.5), (-0.5,
        // 0.5, 0.5), (0.5, 0.5, 0.5), (0.5, 0.5, -0.5).
        Vector3 right = Vector3::Cross(nrm, up);
        Vector3 c = nrm * 0.5f;
        int i0 = b.Add(c - right * 0.5f - up * 0.5f, nrm, {0, 0});
        int i1 = b.Add(c - right * 0.5f + up * 0.5f, nrm, {0, 1});
        int i2 = b.Add(c + right * 0.5f + up * 0.5f, nrm, {1, 1});
        int i3 = b.Add(c + right * 0.5f - up * 0.5f, nrm, {1, 0});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Make("Cube");
}

// A grid in XZ facing up, size x size units.
std::shared_ptr<Mesh> MakeGrid(const char* name, float size, int cells, bool xy) {
    // With xy set, the grid stands in the XY plane and faces back instead of up; the same index
    // order suits both.
    Builder b;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            float u = static_cast<float>(i) / cells, w = static_cast<float>(j) / cells;
            Vector3 p = xy ? Vector3((u - 0.5f) * size, (w - 0.5f) * size, 0.0f) : Vector3((u - 0.5f) * size, 0.0f, (w - 0.5f) * size);
            b.Add(p, xy ? Vector3::back() : Vector3::up(), {u, w});
        }
    int row = cells + 1;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // The vertex at c lies one row beyond a. With 10 cells a row holds 11 vertices, so
            // cell i = 2, j = 1 uses 13, 24, 25 and 14.
            int a = j * row + i, c = a + row;
            b.Quad(a, c, c + 1, a + 1);
        }
    return b.Make(name);
}

// A surface of revolution around Y from a profile of (radius, y) rings.
std::shared_ptr<Mesh> MakeLathe(const char* name, const std::vector<Vector2>& profile, const std::vector<Vector3>& ringNormals,
                                int segments) {
    // The profile must have at least two rings and run from the bottom up, or the faces would turn
    // inwards. Ring normals are given as (outward, y) and swept around the axis with the points.
    Builder b;
    int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = Maths::PI * 2.0f * s / segments;
            float ca = std::cos(a), sa = std::sin(a);
            const Vector3& rn = ringNormals[r];
            b.Add(Vector3(profile[r].x * ca, profile[r].y, profile[r].x * sa), Vector3(rn.x * ca, rn.y, rn.x * sa).normalized(),
                  {static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1)});
        }
    int row = segments + 1;
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int a = r * row + s, c = a + row;
            b.Quad(a, c, c + 1, a + 1);
        }
    return b.Make(name);
}

// Two quarter arcs, moved down and up by halfBody, form the profile. For the capsule the strip
// between them is the straight side, giving a height of 2 * (0.5 + 0.5) = 2. For the sphere both
// equator rings coincide and Triangle drops that strip.
std::shared_ptr<Mesh> MakeSphere(const char* name, float radius, float halfBody, int stacks) {
    std::vector<Vector2> prof;
    std::vector<Vector3> nrm;
    auto cap = [&](float from, float to, float yOff) {
        for (int i = 0; i <= stacks; ++i) {
            float a = from + (to - from) * i / stacks;
            prof.push_back({radius * std::cos(a), yOff + radius * std::sin(a)});
            nrm.push_back(Vector3(std::cos(a), std::sin(a), 0.0f));
        }
    };
    cap(-Maths::PI * 0.5f, 0.0f, -halfBody);
    cap(0.0f, Maths::PI * 0.5f, halfBody);
    return MakeLathe(name, prof, nrm, 24);
}

std::shared_ptr<Mesh> MakeCylinder() {
    // Height 2, radius 0.5; the caps have their own flat rings.
    std::vector<Vector2> prof = {{0.0f, -1.0f}, {0.5f, -1.0f}, {0.5f, -1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}};
    // The rim rings appear twice, once with the cap's normal and once with the side's, which keeps
    // the edge sharp.
    std::vector<Vector3> nrm = {Vector3::down(), Vector3::down(), Vector3::right(), Vector3::right(), Vector3::up(), Vector3::up()};
    return MakeLathe("Cylinder", prof, nrm, 24);
}

}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}
// A copy takes a new id, so the two meshes can be told apart.
Mesh::Mesh(const Mesh& o)
    : name(o.name), vertices_(o.vertices_), normals_(o.normals_), uv_(o.uv_), uv2_(o.uv2_), colors_(o.colors_),
      triangles_(o.triangles_), boneWeights_(o.boneWeights_), bindposes_(o.bindposes_), bounds_(o.bounds_), id_(NextMeshId()) {}
Mesh& Mesh::operator=(const Mesh& o) {
    // id_ is not among the copied fields, so the source's id does not pass to this mesh.
    if (this != &o) {
        name = o.name;
        vertices_ = o.vertices_;
        normals_ = o.normals_;
        uv_ = o.uv_;
        uv2_ = o.uv2_;
        colors_ = o.colors_;
        triangles_ = o.triangles_;
        boneWeights_ = o.boneWeights_;
        bindposes_ = o.bindposes_;
        bounds_ = o.bounds_;
        Touch();
    }
    return *this;
}

void Mesh::set_vertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    RecalculateBounds();
    Touch();
}

void Mesh::set_triangles(std::vector<int> t) {
    // Both checks come before the move, so a rejected list leaves the old triangles in place. With
    // 4 vertices, indices 0 to 3 pass; an empty list passes too.
    if (t.size() % 3 != 0) throw ArgumentException("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
    for (int i : t)
        if (i < 0 || i >= vertexCount())
            throw ArgumentException("Failed setting triangles. Some indices are referencing out of bounds vertices.");
    triangles_ = std::move(t);
    Touch();
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starts from a real vertex, since starting from zero would stretch the box to the origin.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& p : vertices_) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3::zero());
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // The cross product is left unnormalized: its length is twice the triangle's area, so
        // larger triangles pull a shared normal harder. Areas of 2 and 0.5 weigh 4 to 1. Vertices
        // at one point with different indices are not merged, so hard edges survive.
        Vector3 f = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vector3& v : n) v = v.normalized();
    normals_ = std::move(n);
    Touch();
}

// The name and id_ are not reset here.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    uv2_.clear();
    colors_.clear();
    triangles_.clear();
    boneWeights_.clear();
    bindposes_.clear();
    bounds_ = Bounds();
    Touch();
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
    static std::shared_ptr<Mesh> cache[6];
    // A reference, so the assignments below fill the cache. Callers share the cached mesh: editing
    // it changes the shape for everyone, so copy it first.
    auto& m = cache[static_cast<int>(type)];
    if (m) return m;
    switch (type) {
        case PrimitiveType::Cube: m = MakeCube(); break;
        case PrimitiveType::Sphere: m = MakeSphere("Sphere", 0.5f, 0.0f, 8); break;
        case PrimitiveType::Capsule: m = MakeSphere("Capsule", 0.5f, 0.5f, 8); break;
        case PrimitiveType::Cylinder: m = MakeCylinder(); break;
        case PrimitiveType::Plane: m = MakeGrid("Plane", 10.0f, 10, false); break;
        case PrimitiveType::Quad: m = MakeGrid("Quad", 1.0f, 1, true); break;
    }
    return m;
}

}  // namespace platform
