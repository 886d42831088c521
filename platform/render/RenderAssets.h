#pragma once
// Meshes, materials and textures by name, for scene and template files. A member held as a shared
// mesh, material or texture is written as its name:
//   meshes     "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", or a mesh file Meshes/<name>.json
//   materials  a material file Materials/<name>.json
//   textures   a picture Textures/<name>.png
// Files come from the hand-written data folder, else the generated one. Include this header
// wherever a component describes such a member.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Serializer.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLinks.h"

namespace platform {

class RenderAssets {
public:
    // Null (with the reason in `problem` when given) for a name that names nothing.
    static std::shared_ptr<Mesh> FindMesh(const std::string& name, std::string* problem = nullptr);
    static std::shared_ptr<Material> FindMaterial(const std::string& name, std::string* problem = nullptr);
    static std::shared_ptr<Texture2D> FindTexture(const std::string& name, std::string* problem = nullptr);
    // Forgets loaded files (primitives stay).
    static void Clear();
};

// The text of a material file.
struct MaterialFile {
    std::string shader = "Lit";
    Color color = Color::white();
    std::string texture;  // a texture name, or empty
    Vector2 textureScale = Vector2(1.0f, 1.0f);
    int renderQueue = -1;
    // The texture scale counts tiles per metre of a box's face, so one texture stays as sharp on
    // a wide wall as on a narrow one (the material number "_WorldTiling").
    bool worldTiling = false;
    friend TypeInfo& DescribeType(TypeTag<MaterialFile>);
};

// The text of a mesh file: a triangle list with optional normals (else computed) and texture coordinates.
struct MeshFile {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    friend TypeInfo& DescribeType(TypeTag<MeshFile>);
};

// The scene-wide drawing settings as a scene file holds them.
struct RenderSettingsFile {
    bool fog = false;
    Color fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);
    float ambientIntensity = 1.0f;
    Ref<Light> sun;
    static RenderSettingsFile Current();
    void Apply() const;
    friend TypeInfo& DescribeType(TypeTag<RenderSettingsFile>);
};

TypeInfo& DescribeType(TypeTag<Mesh>);
TypeInfo& DescribeType(TypeTag<Material>);
TypeInfo& DescribeType(TypeTag<Texture2D>);

namespace json {
namespace detail {
bool WriteAssetName(Writer& w, const std::string& kind, const std::string& name, bool present, Value& out);
}

template <>
struct Codec<std::shared_ptr<Mesh>, void> {
    static const TypeInfo& Declared() { return TypeOf<Mesh>(); }
    static bool Write(Writer& w, const std::shared_ptr<Mesh>& v, Value& out) {
        return detail::WriteAssetName(w, "mesh", v ? v->name : std::string(), v != nullptr, out);
    }
    static bool Read(Reader& r, const Value& in, std::shared_ptr<Mesh>& v);
};
template <>
struct Codec<std::shared_ptr<Material>, void> {
    static const TypeInfo& Declared() { return TypeOf<Material>(); }
    static bool Write(Writer& w, const std::shared_ptr<Material>& v, Value& out) {
        return detail::WriteAssetName(w, "material", v ? v->name : std::string(), v != nullptr, out);
    }
    static bool Read(Reader& r, const Value& in, std::shared_ptr<Material>& v);
};
template <>
struct Codec<std::shared_ptr<Texture2D>, void> {
    static const TypeInfo& Declared() { return TypeOf<Texture2D>(); }
    static bool Write(Writer& w, const std::shared_ptr<Texture2D>& v, Value& out) {
        return detail::WriteAssetName(w, "texture", v ? v->name : std::string(), v != nullptr, out);
    }
    static bool Read(Reader& r, const Value& in, std::shared_ptr<Texture2D>& v);
};
}  // namespace json

}  // namespace platform
