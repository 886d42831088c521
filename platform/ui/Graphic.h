#pragma once
// User-interface elements as state: what later drawing reads and what game code sets.
#include <memory>
#include <string>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/Sprite.h"

namespace platform {

// Anything drawn with a colour (images, texts).
class Graphic : public Behaviour {
public:
    Color color() const { return color_; }
    void set_color(const Color& c) { color_ = c; }
    bool raycastTarget = true;

private:
    Color color_ = Color::white();
};

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void set_sprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    // Share of the picture drawn when filled, kept in [0, 1].
    float fillAmount() const { return fillAmount_; }
    void set_fillAmount(float v) { fillAmount_ = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    Type type = Type::Simple;
    bool preserveAspect = false;

private:
    std::shared_ptr<Sprite> sprite_;
    float fillAmount_ = 1.0f;
};

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    void set_text(const std::string& t) { text_ = t; }
    int fontSize = 14;

private:
    std::string text_;
};

// Text placed in the world (bars over NPCs and vehicles).
class TextMesh : public Component {
public:
    const std::string& text() const { return text_; }
    void set_text(const std::string& t) { text_ = t; }
    Color color = Color::white();

private:
    std::string text_;
};

// Fades and switches a whole interface subtree.
class CanvasGroup : public Behaviour {
public:
    float alpha() const { return alpha_; }
    void set_alpha(float a) { alpha_ = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a); }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

private:
    float alpha_ = 1.0f;
};

}  // namespace platform
