#pragma once
// Shaders found by name and materials: colours, textures and numbers by property name.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector4.h"
#include "platform/render/Texture.h"

namespace platform {

enum class BlendMode { Opaque = 0, Alpha = 1, Additive = 2 };

class Shader {
public:
    // One of the built-in shaders, or null for an unknown name.
    static std::shared_ptr<Shader> Find(const std::string& name);
    static int PropertyToID(const std::string& name);

    const std::string& name() const { return name_; }
    int renderQueue() const { return renderQueue_; }
    bool isSupported() const { return true; }
    // Lit by the scene's lights and ambient colour, or drawn in its own colour.
    bool lit() const { return lit_; }
    BlendMode blend() const { return blend_; }
    // A full-screen effect rather than a surface shader.
    bool isImageEffect() const { return imageEffect_; }

    Shader(std::string name, int queue, bool lit, BlendMode blend, bool imageEffect)
        : name_(std::move(name)), renderQueue_(queue), lit_(lit), blend_(blend), imageEffect_(imageEffect) {}

private:
    std::string name_;
    int renderQueue_;
    bool lit_;
    BlendMode blend_;
    bool imageEffect_;
};

class Material {
public:
    // A material of the "Lit" shader.
    Material();
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // A null shader keeps the current one.
    void set_shader(std::shared_ptr<Shader> s);

    Color color() const { return GetColor("_Color"); }
    void set_color(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void set_mainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void set_mainTextureOffset(const Vector2& v) { SetTextureOffset("_MainTex", v); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void set_mainTextureScale(const Vector2& v) { SetTextureScale("_MainTex", v); }

    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int v) { SetFloat(name, static_cast<float>(v)); }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    void SetColor(const std::string& name, const Color& c) { colors_[name] = c; }
    Color GetColor(const std::string& name) const;
    void SetVector(const std::string& name, const Vector4& v) { vectors_[name] = v; }
    Vector4 GetVector(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> t) { textures_[name] = std::move(t); }
    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const Vector2& v);
    Vector2 GetTextureOffset(const std::string& name) const;
    void SetTextureScale(const std::string& name, const Vector2& v);
    Vector2 GetTextureScale(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    void EnableKeyword(const std::string& k) { keywords_.insert(k); }
    void DisableKeyword(const std::string& k) { keywords_.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }
    const std::set<std::string>& shaderKeywords() const { return keywords_; }

    // -1 means the shader's queue.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : (shader_ ? shader_->renderQueue() : 2000); }
    void set_renderQueue(int q) { renderQueue_ = q; }
    // Blending follows the shader unless set here.
    BlendMode blendMode() const;
    void set_blendMode(BlendMode b) { blend_ = static_cast<int>(b); }
    // Drawn after the opaque geometry, sorted back to front.
    bool isTransparent() const { return blendMode() != BlendMode::Opaque || renderQueue() > 2500; }

    void CopyPropertiesFromMaterial(const Material& other);

private:
    std::shared_ptr<Shader> shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::map<std::string, Vector4> textureST_;  // (scale.x, scale.y, offset.x, offset.y)
    std::set<std::string> keywords_;
    int renderQueue_ = -1;
    int blend_ = -1;
};

}  // namespace platform
