/*
 * Turns asset names into shared meshes, materials and textures, and back into names when a scene
 * or template is written. A read goes from a Codec through ReadAsset to one of the Find functions,
 * which check the name, look in the cache and otherwise build the object from its data file.
 * Meshes and materials share one mutex-guarded cache, so the same name gives the same object until
 * Clear; textures come from TextureAssets instead. Failures travel as a false or null result plus
 * an optional reason text. The scene-wide drawing settings are also copied to and from their file
 * record here.
 */
#include "platform/render/RenderAssets.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/render/Light.h"

namespace platform {

// Described without members, because a mesh inside a component is held by its name; the contents
// of a mesh file are described by MeshFile.
TypeInfo& DescribeType(TypeTag<Mesh>) { return TypeBuilder<Mesh>("Platform.Mesh").Sealed().Info(); }
TypeInfo& DescribeType(TypeTag<Material>) { return TypeBuilder<Material>("Platform.Material").Sealed().Info(); }
// Textures are only ever named, never built from members.
TypeInfo& DescribeType(TypeTag<Texture2D>) {
    return json::detail::Builtin("Platform.Texture2D", typeid(Texture2D), TypeKind::Class);
}

// The member names here are the keys of a material file. RenderAssets.h declares this overload
// only as a friend inside the struct, so it is found through the TypeTag argument.
TypeInfo& DescribeType(TypeTag<MaterialFile>) {
    return TypeBuilder<MaterialFile>("Platform.MaterialFile")
        .Field("shader", &MaterialFile::shader)
        .Field("color", &MaterialFile::color)
        .Field("texture", &MaterialFile::texture)
        .Field("textureScale", &MaterialFile::textureScale)
        .Field("renderQueue", &MaterialFile::renderQueue)
        .Field("worldTiling", &MaterialFile::worldTiling)
        .Info();
}

// Bone weights, colours and the second texture coordinates of Mesh have no place in this record,
// so a mesh loaded from a file has none.
TypeInfo& DescribeType(TypeTag<MeshFile>) {
    return TypeBuilder<MeshFile>("Platform.MeshFile")
        .Field("vertices", &MeshFile::vertices)
        .Field("normals", &MeshFile::normals)
        .Field("uv", &MeshFile::uv)
        .Field("triangles", &MeshFile::triangles)
        .Info();
}

TypeInfo& DescribeType(TypeTag<FogMode>) {
    return TypeBuilder<FogMode>("Platform.FogMode")
        .Value("Linear", FogMode::Linear)
        .Value("Exponential", FogMode::Exponential)
        .Value("ExponentialSquared", FogMode::ExponentialSquared)
        .Info();
}
TypeInfo& DescribeType(TypeTag<AmbientMode>) {
    return TypeBuilder<AmbientMode>("Platform.AmbientMode")
        .Value("Skybox", AmbientMode::Skybox)
        .Value("Trilight", AmbientMode::Trilight)
        .Value("Flat", AmbientMode::Flat)
        .Info();
}

// A new setting has to be added in four places: the struct, this list, Current and Apply. Missing
// one of the last two loses the value on saving or on loading.
TypeInfo& DescribeType(TypeTag<RenderSettingsFile>) {
    using R = RenderSettingsFile;
    return TypeBuilder<R>("Platform.RenderSettings")
        .Field("fog", &R::fog)
        .Field("fogColor", &R::fogColor)
        .Field("fogMode", &R::fogMode)
        .Field("fogDensity", &R::fogDensity)
        .Field("fogStartDistance", &R::fogStartDistance)
        .Field("fogEndDistance", &R::fogEndDistance)
        .Field("ambientMode", &R::ambientMode)
        .Field("ambientLight", &R::ambientLight)
        .Field("ambientIntensity", &R::ambientIntensity)
        .Field("sun", &R::sun)
        .Info();
}

// Takes a snapshot of the static RenderSettings; later changes to them do not reach the returned
// record.
RenderSettingsFile RenderSettingsFile::Current() {
    RenderSettingsFile f;
    f.fog = RenderSettings::fog;
    f.fogColor = RenderSettings::fogColor;
    f.fogMode = RenderSettings::fogMode;
    f.fogDensity = RenderSettings::fogDensity;
    f.fogStartDistance = RenderSettings::fogStartDistance;
    f.fogEndDistance = RenderSettings::fogEndDistance;
    f.ambientMode = RenderSettings::ambientMode;
    f.ambientLight = RenderSettings::ambientLight;
    f.ambientIntensity = RenderSettings::ambientIntensity;
    f.sun = RenderSettings::sun;
    return f;
}

// Overwrites every setting the record has, so one absent from the file takes the struct's default
// instead of keeping the value of the previous scene.
void RenderSettingsFile::Apply() const {
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogDensity = fogDensity;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    RenderSettings::ambientMode = ambientMode;
    RenderSettings::ambientLight = ambientLight;
    RenderSettings::ambientIntensity = ambientIntensity;
    RenderSettings::sun = sun;
}

namespace {

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Mesh>> meshes;
    std::map<std::string, std::shared_ptr<Material>> materials;
};

Cache& C() {
    // Made on first use and never deleted, so code that runs during program exit can still reach
    // it.
    static Cache* c = new Cache();
    return *c;
}

// Asset names are plain relative names: no parent steps, no absolute paths.
bool SafeName(const std::string& name) {
    // The empty test comes first because front() needs a character. Subfolders pass, as in
    // "Props/Crate", but two dots in a row are refused anywhere, even in "a..b".
    return !name.empty() && name.find("..") == std::string::npos && name.front() != '/' && name.find('\\') == std::string::npos;
}

bool ReadFile(const std::string& relative, std::string& text) {
    std::string path = Application::FindDataFile(relative);
    if (path.empty()) return false;
    // Binary mode keeps the bytes as they are, with no line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// Lets callers report a reason without testing for a null pointer each time.
void Set(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
}

// Reads a described record from a data file; false with the reason when the file is missing or bad.
template <class T>
bool ReadRecord(const std::string& relative, T& out, std::string* problem) {
    std::string text;
    if (!ReadFile(relative, text)) {
        Set(problem, "no file " + relative);
        return false;
    }
    std::vector<std::string> messages;
    try {
        out = json::DeserializeAs<T>(text, &messages);
    } catch (const std::exception& e) {
        Set(problem, relative + ": " + e.what());
        return false;
    }
    // Strict on purpose of the result: a single message fails the whole read, even though out has
    // been assigned by then. Callers must drop the record on false.
    if (!messages.empty()) {
        Set(problem, relative + ": " + messages.front());
        return false;
    }
    return true;
}

std::shared_ptr<Mesh> Primitive(const std::string& name) {
    static const std::pair<const char*, PrimitiveType> kinds[] = {
        {"Cube", PrimitiveType::Cube},         {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder}, {"Plane", PrimitiveType::Plane},   {"Quad", PrimitiveType::Quad}};
    // The match is exact, so "cube" is not the built-in mesh and goes on to be looked up as a
    // file.
    for (auto& [n, k] : kinds)
        if (name == n) return Mesh::Primitive(k);
    return nullptr;
}

}  // namespace

std::shared_ptr<Mesh> RenderAssets::FindMesh(const std::string& name, std::string* problem) {
    // Built-in names win before the cache and the disk are tried, so a file Meshes/Cube.json would
    // never be loaded.
    if (auto p = Primitive(name)) return p;
    if (!SafeName(name)) {
        Set(problem, "bad mesh name \"" + name + "\"");
        return nullptr;
    }
    Cache& c = C();
    {
        // The lock covers only the lookup, not the slow file work below. Two threads may therefore
        // load the same name at once; the emplace at the end settles which object is kept.
        std::lock_guard lock(c.mutex);
        if (auto it = c.meshes.find(name); it != c.meshes.end()) return it->second;
    }
    MeshFile file;
    if (!ReadRecord("Meshes/" + name + ".json", file, problem)) return nullptr;
    // With 4 vertices only 0 to 3 pass. A list whose length is not a multiple of three, say 7, is
    // refused here too, while an empty list skips the loop and is accepted.
    for (int i : file.triangles)
        if (i < 0 || static_cast<size_t>(i) >= file.vertices.size() || file.triangles.size() % 3 != 0) {
            Set(problem, "mesh " + name + " has a triangle index out of range");
            return nullptr;
        }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    // Taken before the move, which leaves file.vertices without its contents; the size checks on
    // uv and normals depend on it.
    size_t n = file.vertices.size();
    // Vertices go in before triangles, whose indices are checked against them. Texture coordinates
    // of the wrong count are dropped silently, and normals of the wrong count are computed
    // instead, which needs the triangles in place.
    mesh->set_vertices(std::move(file.vertices));
    if (file.uv.size() == n) mesh->set_uv(std::move(file.uv));
    mesh->set_triangles(std::move(file.triangles));
    if (file.normals.size() == n) mesh->set_normals(std::move(file.normals));
    else mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    std::lock_guard lock(c.mutex);
    // If another thread stored this name first, emplace keeps that entry and its mesh is returned,
    // so all callers share one object.
    return c.meshes.emplace(name, mesh).first->second;
}

std::shared_ptr<Material> RenderAssets::FindMaterial(const std::string& name, std::string* problem) {
    if (!SafeName(name)) {
        Set(problem, "bad material name \"" + name + "\"");
        return nullptr;
    }
    Cache& c = C();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.materials.find(name); it != c.materials.end()) return it->second;
    }
    MaterialFile file;
    // Failures are not cached, so a name that failed is read again on the next request.
    if (!ReadRecord("Materials/" + name + ".json", file, problem)) return nullptr;
    auto shader = Shader::Find(file.shader);
    if (!shader) {
        Set(problem, "material " + name + " names the unknown shader \"" + file.shader + "\"");
        return nullptr;
    }
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->set_color(file.color);
    if (!file.texture.empty()) {
        // A missing texture fails the whole material, and problem then holds the texture's reason.
        // The scale is used only when a texture is named.
        auto tex = FindTexture(file.texture, problem);
        if (!tex) return nullptr;
        m->set_mainTexture(tex);
        m->set_mainTextureScale(file.textureScale);
    }
    // The default of -1 leaves the queue the material already has.
    if (file.renderQueue >= 0) m->set_renderQueue(file.renderQueue);
    if (file.worldTiling) m->SetFloat("_WorldTiling", 1.0f);
    std::lock_guard lock(c.mutex);
    return c.materials.emplace(name, m).first->second;
}

std::shared_ptr<Texture2D> RenderAssets::FindTexture(const std::string& name, std::string* problem) {
    if (!SafeName(name)) {
        Set(problem, "bad texture name \"" + name + "\"");
        return nullptr;
    }
    std::string relative = "Textures/" + name + ".png";
    // Checked apart from the load so that a missing file and an unreadable one give different
    // reasons.
    if (Application::FindDataFile(relative).empty()) {
        Set(problem, "no file " + relative);
        return nullptr;
    }
    auto tex = TextureAssets::Load(relative);
    if (!tex) {
        Set(problem, "cannot read " + relative);
        return nullptr;
    }
    // WriteAssetName later writes this name, so it must be the one that finds the texture again.
    tex->name = name;
    return tex;
}

// Drops only the cache's own references: objects still held elsewhere live on, but the next Find
// builds a new one beside them.
void RenderAssets::Clear() {
    Cache& c = C();
    std::lock_guard lock(c.mutex);
    c.meshes.clear();
    c.materials.clear();
}

namespace json {
namespace detail {

// An absent asset counts as success and is tested first, since its name arrives empty too. A
// present asset without a name is an error, because nothing could find it again on reading.
bool WriteAssetName(Writer& w, const std::string& kind, const std::string& name, bool present, Value& out) {
    if (!present) {
        out = Value();
        return true;
    }
    if (name.empty()) {
        w.Error("A " + kind + " without a name cannot be written; left out");
        return false;
    }
    out = w.doc().String(name);
    return true;
}

// Shared by the three codecs below, which differ only in the kind word and the Find function. On
// failure v keeps its earlier value; a null in the file clears it.
template <class A>
bool ReadAsset(Reader& r, const Value& in, std::shared_ptr<A>& v, const char* kind,
               std::shared_ptr<A> (*find)(const std::string&, std::string*)) {
    if (in.IsNull()) {
        v = nullptr;
        return true;
    }
    if (!in.IsString()) {
        r.Error(std::string("Expected the name of a ") + kind + " but got " + Excerpt(in));
        return false;
    }
    std::string problem;
    auto found = find(std::string(in.AsString()), &problem);
    if (!found) {
        r.Error(std::string("Unknown ") + kind + " \"" + std::string(in.AsString()) + "\" (" + problem + ")");
        return false;
    }
    v = std::move(found);
    return true;
}

}  // namespace detail

bool Codec<std::shared_ptr<Mesh>, void>::Read(Reader& r, const Value& in, std::shared_ptr<Mesh>& v) {
    return detail::ReadAsset(r, in, v, "mesh", &RenderAssets::FindMesh);
}
bool Codec<std::shared_ptr<Material>, void>::Read(Reader& r, const Value& in, std::shared_ptr<Material>& v) {
    return detail::ReadAsset(r, in, v, "material", &RenderAssets::FindMaterial);
}
bool Codec<std::shared_ptr<Texture2D>, void>::Read(Reader& r, const Value& in, std::shared_ptr<Texture2D>& v) {
    return detail::ReadAsset(r, in, v, "texture", &RenderAssets::FindTexture);
}

}  // namespace json
}  // namespace platform
