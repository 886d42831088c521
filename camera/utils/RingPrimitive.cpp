/*
 * Builds a flat elliptic ring in the local xz plane, with an outer and an inner vertex for each
 * segment. Create sets up the object, material and mesh, and Generate later reshapes the same
 * mesh; both leave the vertex work to GenerateGeometry. The geometry faces down locally, and the
 * half turn given by Create makes it face up, so the two must be changed together.
 */
#include "camera/utils/RingPrimitive.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/math/Maths.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace CameraFramework {

using platform::Maths;
using platform::Vector2;
using platform::Vector3;

platform::GameObject* RingPrimitive::Create(float radiusA, float radiusB, float thickness, int segments,
                                            const platform::Color& color) {
    auto* obj = platform::GameObject::Create("DebugRing");
    auto* filter = obj->AddComponent<platform::MeshFilter>();
    auto* renderer = obj->AddComponent<platform::MeshRenderer>();
    auto material = std::make_shared<platform::Material>(platform::Shader::Find("VertexLit"));
    material->set_color(color);
    renderer->set_sharedMaterial(material);
    auto mesh = std::make_shared<platform::Mesh>();
    GenerateGeometry(*mesh, radiusA, radiusB, thickness, segments);
    filter->set_sharedMesh(mesh);
    obj->transform()->set_rotation(platform::Quaternion::Euler(180.0f, 0.0f, 0.0f));
    return obj;
}

void RingPrimitive::Generate(platform::GameObject* obj, float radiusA, float radiusB, float thickness, int segments) {
    if (!obj) return;
    auto* filter = obj->GetComponent<platform::MeshFilter>();
    if (!filter) return;
    // Edits the shared mesh in place, so any other filter using it changes shape as well. Rotation
    // and material are left as they are.
    auto mesh = filter->sharedMesh();
    if (!mesh) {
        mesh = std::make_shared<platform::Mesh>();
        filter->set_sharedMesh(mesh);
    }
    GenerateGeometry(*mesh, radiusA, radiusB, thickness, segments);
}

void RingPrimitive::GenerateGeometry(platform::Mesh& mesh, float radiusA, float radiusB, float thickness, int segments) {
    radiusA = Maths::Clamp(radiusA, 0.0f, 100.0f);
    radiusB = Maths::Clamp(radiusB, 0.0f, 100.0f);
    thickness = Maths::Clamp(thickness, 0.0f, 100.0f);
    // Three segments are the fewest that enclose an area, and the lower limit also keeps the
    // divisor of phi above zero.
    segments = Maths::Clamp(segments, 3, 100);
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    vertices.reserve(static_cast<size_t>(segments) * 2);
    // A zero radiusB would divide by zero, so the ratio falls back to 0 and the outer texture
    // coordinates collapse to the centre (0.5, 0.5).
    float ratio = radiusB > 0.0f ? radiusA / radiusB : 0.0f;
    for (int i = 0; i < segments; ++i) {
        float phi = 2.0f * Maths::PI * static_cast<float>(i) / static_cast<float>(segments);
        float s = std::sin(phi), c = std::cos(phi);
        // Outer vertices get even indices and inner ones odd; the index loop below relies on this
        // order.
        vertices.emplace_back(radiusA * s, 0.0f, radiusB * c);
        vertices.emplace_back((radiusA - thickness) * s, 0.0f, (radiusB - thickness) * c);
        // Normals and winding are reversed together: the ring is turned over when created.
        normals.push_back(-Vector3::up());
        normals.push_back(-Vector3::up());
        uv.emplace_back(0.5f + 0.5f * ratio * s, 0.5f + 0.5f * ratio * c);
        uv.emplace_back(0.5f + 0.5f * s, 0.5f + 0.5f * c);
    }
    for (int i = 0; i < segments; ++i) {
        int o0 = 2 * i, i0 = 2 * i + 1;
        // The modulo joins the last segment to the first: with 4 segments, i = 3 links vertices 6
        // and 7 to 0 and 1.
        int o1 = 2 * ((i + 1) % segments), i1 = o1 + 1;
        // Two triangles fill the quad between neighbouring spokes, sharing the edge from o1 to i0.
        for (int v : {o0, i0, o1, o1, i0, i1}) triangles.push_back(v);
    }
    // Emptied first, since old triangles could point past the end of a shorter vertex list.
    mesh.Clear();
    mesh.set_vertices(std::move(vertices));
    mesh.set_normals(std::move(normals));
    mesh.set_uv(std::move(uv));
    mesh.set_triangles(std::move(triangles));
    mesh.RecalculateBounds();
}

}  // namespace CameraFramework
