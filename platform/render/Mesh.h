#pragma once
// Triangle meshes: built at run time from arrays, or the shared primitives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

// Up to four bones move a skinned vertex; weights sum to one.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0.0f, weight1 = 0.0f, weight2 = 0.0f, weight3 = 0.0f;
};

enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    void set_vertices(std::vector<Vector3> v);
    const std::vector<Vector3>& normals() const { return normals_; }
    void set_normals(std::vector<Vector3> n) { normals_ = std::move(n); Touch(); }
    const std::vector<Vector2>& uv() const { return uv_; }
    void set_uv(std::vector<Vector2> uv) { uv_ = std::move(uv); Touch(); }
    const std::vector<Vector2>& uv2() const { return uv2_; }
    void set_uv2(std::vector<Vector2> uv) { uv2_ = std::move(uv); Touch(); }
    const std::vector<Color>& colors() const { return colors_; }
    void set_colors(std::vector<Color> c) { colors_ = std::move(c); Touch(); }
    // Indices of a triangle list; each must name an existing vertex (checked).
    const std::vector<int>& triangles() const { return triangles_; }
    void set_triangles(std::vector<int> t);
    void SetTriangles(std::vector<int> t, int submesh = 0) { set_triangles(std::move(t)); }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Skinning: one weight record per vertex, and per bone the matrix from mesh space into the
    // bone's space at the pose the mesh was modelled in.
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    void set_boneWeights(std::vector<BoneWeight> w) { boneWeights_ = std::move(w); Touch(); }
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    void set_bindposes(std::vector<Matrix4x4> b) { bindposes_ = std::move(b); Touch(); }

    Bounds bounds() const { return bounds_; }
    void set_bounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals from the triangles (area-weighted).
    void RecalculateNormals();
    void Clear();

    // Identity and change counter for the GPU copy.
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

    // The engine's built-in primitive meshes (unit sized, shared).
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type);

private:
    void Touch() { ++version_; }
    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector2> uv_, uv2_;
    std::vector<Color> colors_;
    std::vector<int> triangles_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    Bounds bounds_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

}  // namespace platform
