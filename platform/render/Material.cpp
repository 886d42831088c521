/*
 * Builds one shared table of built-in shaders and implements the property storage of materials. A
 * material points at a shader from the table and keeps its own values in maps keyed by property
 * name. Reading a name that was never set gives a default and adds no entry. Queue and blending
 * come from the shader unless the material overrides them.
 */
#include "platform/render/Material.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct ShaderTable {
    std::unordered_map<std::string, std::shared_ptr<Shader>> byName;
    ShaderTable() {
        auto add = [this](const char* n, int q, bool lit, BlendMode b, bool fx = false) {
            byName[n] = std::make_shared<Shader>(n, q, lit, b, fx);
        };
        // Our own names, and those the game's materials name ("Diffuse", "VertexLit", "UI/Default",
        // "PostEffect/Drawing_Crosshatch").
        for (const char* n : {"Lit", "Diffuse", "VertexLit"}) add(n, 2000, true, BlendMode::Opaque);
        for (const char* n : {"Unlit", "Sky"}) add(n, 2000, false, BlendMode::Opaque);
        add("Lit/Transparent", 3000, true, BlendMode::Alpha);
        for (const char* n : {"Unlit/Transparent", "Sprite", "Particles/Alpha", "UI/Default", "Projector"})
            add(n, 3000, false, BlendMode::Alpha);
        add("Particles/Additive", 3000, false, BlendMode::Additive);
        // Points on the sky: each particle stands in the direction it lies from its system, behind
        // everything the camera sees; its size is its width in degrees.
        add("Particles/Sky", 3000, false, BlendMode::Additive);
        // Soft shapes on the sky (distant clouds): placed as the sky points, blended over the sky
        // and in front of the stars, fading in and out over their life.
        add("Particles/SkyClouds", 3000, false, BlendMode::Alpha);
        for (const char* n : {"ImageEffect/Tint", "ImageEffect/Grayscale", "ImageEffect/Vignette", "PostEffect/Drawing_Crosshatch"})
            add(n, 2000, false, BlendMode::Opaque, true);
    }
};

// Built on the first call, so a material created during static start-up still finds its shader.
ShaderTable& Shaders() {
    static ShaderTable t;
    return t;
}

Vector4 DefaultST() { return Vector4(1.0f, 1.0f, 0.0f, 0.0f); }

}  // namespace

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    auto& t = Shaders().byName;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

// The size is read before the insert, so the first name gets 1 and the next new one 2. A known
// name keeps its entry and returns its old number; the lock lets threads share the table.
int Shader::PropertyToID(const std::string& name) {
    static std::mutex m;
    static std::unordered_map<std::string, int> ids;
    std::lock_guard<std::mutex> lock(m);
    auto [it, added] = ids.emplace(name, static_cast<int>(ids.size()) + 1);
    return it->second;
}

Material::Material() : Material(Shader::Find("Lit")) {}
// A null shader falls back to "Lit". White is stored up front because an unset colour reads as
// clear.
Material::Material(std::shared_ptr<Shader> shader) : shader_(shader ? std::move(shader) : Shader::Find("Lit")) {
    colors_["_Color"] = Color::white();
}

void Material::set_shader(std::shared_ptr<Shader> s) {
    if (s) shader_ = std::move(s);
}

float Material::GetFloat(const std::string& n) const {
    auto it = floats_.find(n);
    return it == floats_.end() ? 0.0f : it->second;
}
Color Material::GetColor(const std::string& n) const {
    auto it = colors_.find(n);
    return it == colors_.end() ? Color::clear() : it->second;
}
// A colour can be read as a vector when no vector has that name; GetColor does not do the reverse.
Vector4 Material::GetVector(const std::string& n) const {
    auto it = vectors_.find(n);
    if (it != vectors_.end()) return it->second;
    auto c = colors_.find(n);
    return c == colors_.end() ? Vector4::zero() : Vector4(c->second);
}
std::shared_ptr<Texture2D> Material::GetTexture(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : it->second;
}
// Inserts (1, 1, 0, 0) only when the name is new, so setting an offset of (0.5, 0) first gives (1,
// 1, 0.5, 0), and a scale set earlier is kept.
void Material::SetTextureOffset(const std::string& n, const Vector2& v) {
    auto it = textureST_.try_emplace(n, DefaultST()).first;
    it->second.z = v.x;
    it->second.w = v.y;
}
Vector2 Material::GetTextureOffset(const std::string& n) const {
    auto it = textureST_.find(n);
    return it == textureST_.end() ? Vector2(0.0f, 0.0f) : Vector2(it->second.z, it->second.w);
}
void Material::SetTextureScale(const std::string& n, const Vector2& v) {
    auto it = textureST_.try_emplace(n, DefaultST()).first;
    it->second.x = v.x;
    it->second.y = v.y;
}
Vector2 Material::GetTextureScale(const std::string& n) const {
    auto it = textureST_.find(n);
    return it == textureST_.end() ? Vector2(1.0f, 1.0f) : Vector2(it->second.x, it->second.y);
}
// A texture set to null still counts as present; a name with only an offset or scale does not.
bool Material::HasProperty(const std::string& n) const {
    return floats_.count(n) || colors_.count(n) || vectors_.count(n) || textures_.count(n);
}
// -1 marks no override, which leaves 0 free to mean a chosen Opaque. A "Sprite" material set to
// Opaque returns Opaque here, yet its queue of 3000 still makes isTransparent() true.
BlendMode Material::blendMode() const {
    if (blend_ >= 0) return static_cast<BlendMode>(blend_);
    return shader_ ? shader_->blend() : BlendMode::Opaque;
}
// Replaces the maps rather than merging them, so properties missing from the source are dropped.
// The name, shader, queue and blend override stay, and textures are shared, not duplicated.
void Material::CopyPropertiesFromMaterial(const Material& o) {
    floats_ = o.floats_;
    colors_ = o.colors_;
    vectors_ = o.vectors_;
    textures_ = o.textures_;
    textureST_ = o.textureST_;
    keywords_ = o.keywords_;
}

}  // namespace platform
