#pragma once
// Pictures on a canvas: an image shows a sprite (simple, sliced, tiled or filled); a raw image shows
// a whole texture through a UV rectangle.
#include <memory>

#include "platform/math/Rect.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // Fill origins: horizontal Left 0 / Right 1; vertical Bottom 0 / Top 1; radial 90 BottomLeft 0,
    // TopLeft 1, TopRight 2, BottomRight 3; radial 180 and 360 Bottom 0, Left 1, Top 2, Right 3.

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void set_sprite(std::shared_ptr<Sprite> s) {
        if (s == sprite_) return;
        sprite_ = std::move(s);
        SetAllDirty();
    }
    // Share of the picture drawn when filled, kept in [0, 1].
    float fillAmount() const { return fillAmount_; }
    void set_fillAmount(float v) {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        if (v == fillAmount_) return;
        fillAmount_ = v;
        SetVerticesDirty();
    }
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.0f;

    // Sizes the rectangle to the sprite's pixels (over the canvas's reference pixels per unit).
    void SetNativeSize();

    void PopulateMesh(UiMesh& out) const override;
    const Texture2D* mainTexture() const override;
    float preferredWidth() const override;
    float preferredHeight() const override;
    std::uint64_t LayoutKey() const override;
    std::uint64_t SettingsKey() const override;

private:
    std::shared_ptr<Sprite> sprite_;
    float fillAmount_ = 1.0f;
};

class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void set_texture(std::shared_ptr<Texture2D> t) {
        if (t == texture_) return;
        texture_ = std::move(t);
        SetAllDirty();
    }
    Rect uvRect() const { return uvRect_; }
    void set_uvRect(const Rect& r) {
        if (r.x == uvRect_.x && r.y == uvRect_.y && r.width == uvRect_.width && r.height == uvRect_.height) return;
        uvRect_ = r;
        SetVerticesDirty();
    }
    void SetNativeSize();

    void PopulateMesh(UiMesh& out) const override;
    const Texture2D* mainTexture() const override { return texture_.get(); }
    float preferredWidth() const override;
    float preferredHeight() const override;
    std::uint64_t LayoutKey() const override;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace platform
