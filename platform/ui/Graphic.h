#pragma once
// Things drawn on a canvas: the base of images and texts. A graphic is plain state that layout,
// pointer events and drawing read; it works the same with or without a window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace platform {

class Camera;
class Canvas;
class RectTransform;
class Texture2D;

struct UiVertex {
    Vector3 position;  // in the graphic's own rect space
    Vector2 uv;
    Color32 color;
};

// A vertex as drawn: world space (screen pixels on an overlay), colour tinted and faded.
struct UiDrawVertex {
    float x, y, z;
    float u, v;
    Color32 color;
};

// What the canvas batcher last made of a graphic and what it was made from: a canvas built again
// for one change copies its other graphics' quads instead of making them anew. The graphic holds
// them, so they go with it and their room is reused at every rebuild.
struct UiKeptQuads {
    std::uint64_t owner = 0;  // the batcher that made them
    std::uint64_t version = 0, settings = 0, atlas = 0;
    std::uint64_t transformVersion = 0, rectVersion = 0;
    float alpha = -1.0f;
    Color tint;
    const Texture2D* texture = nullptr;
    std::vector<UiDrawVertex> vertices;
};

// Quads (four vertices each: bottom left, top left, top right, bottom right) that a graphic draws.
struct UiMesh {
    std::vector<UiVertex> vertices;
    void Clear() { vertices.clear(); }
    void AddQuad(const Vector2& min, const Vector2& max, const Vector2& uvMin, const Vector2& uvMax, Color32 c);
    // A quad of four free corners (radial fills cut quads into wedges).
    void AddQuad(const Vector2 p[4], const Vector2 uv[4], Color32 c);
};

// A component under a canvas that can stop a raycast before it reaches the graphics below it (masks).
class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const = 0;
};

// Anything drawn with a colour (images, texts).
class Graphic : public Behaviour, public UiSettings {
public:
    // Room for one drawn quad from the start: an image shown for the first time in play takes no memory.
    Graphic() { kept_.vertices.reserve(4); }
    Graphic(const Graphic& o) : Behaviour(o), UiSettings(o), raycastTarget(o.raycastTarget), color_(o.color_) {
        kept_.vertices.reserve(4);
    }
    ~Graphic() override;

    Color color() const { return color_; }
    void set_color(const Color& c) {
        if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
        color_ = c;
        SetVerticesDirty();
    }
    bool raycastTarget = true;

    // The object's rect transform; a plain transform is turned into one on first use.
    RectTransform* rectTransform() const;
    // The nearest enabled canvas above (or on) this object, else null.
    Canvas* canvas() const;

    // What pressing controls and fades add on top of the colour (the tint of a control's state).
    Color tint() const;
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // A tint fade still under way (its canvas is drawn anew every frame until it ends).
    bool IsFading() const;

    // Whether a screen point falls on this graphic (the canvas's event camera, null for overlays).
    virtual bool Raycast(const Vector2& screenPoint, const Camera* eventCamera) const;

    // Drawing: the quads in rect space and the picture they sample (null draws plain colour).
    virtual void PopulateMesh(UiMesh& out) const;
    virtual const Texture2D* mainTexture() const { return nullptr; }
    // The size the graphic wants when a layout or fitter asks (its picture's or text's natural size).
    virtual float preferredWidth() const { return 0.0f; }
    virtual float preferredHeight() const { return 0.0f; }
    // Changes with what the preferred sizes come from (a layout that saw the same keys is still true).
    virtual std::uint64_t LayoutKey() const { return 0; }
    // How it looks changed; and what it looks like and the size it asks for (its canvas lays out again).
    void SetVerticesDirty();
    void SetAllDirty();
    // The plain settings fields that change the quads (none here; texts and images have them).
    std::uint64_t SettingsKey() const override { return 0; }
    // Changes with anything that alters the quads (colour, picture, text, fill). Numbers come from
    // one count for every graphic, so a copy never holds a number its original's caches were made at.
    std::uint64_t version() const { return version_; }

    // Every graphic that is running, in no particular order (raycasts and drawing filter by canvas).
    static const std::vector<Graphic*>& Running();

    // The batcher's kept quads of this graphic (a copy starts without any).
    UiKeptQuads& Internal_Kept() const { return kept_; }

protected:
    void Internal_Awake() override;
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    Color color_ = Color::white();
    static std::uint64_t NextVersion();
    std::uint64_t version_ = NextVersion();
    // Tint fade: from `tintFrom_` to `tintTo_` over `tintDuration_` from `tintStart_`.
    Color tintFrom_ = Color::white(), tintTo_ = Color::white();
    double tintStart_ = 0.0;
    float tintDuration_ = 0.0f;
    bool tintUnscaled_ = true;
    size_t runningIndex_ = SIZE_MAX;
    // Where the graphic sits, kept while its transforms, rectangle and the set of canvases stay the
    // same (raycasts test many graphics a frame).
    struct Placement {
        unsigned transformVersion = 0, rectVersion = 0, canvasEpoch = 0;
        bool valid = false;
        Canvas* canvas = nullptr;
        Vector2 corners[4];  // world x and y (screen pixels on an overlay)
    };
    mutable Placement placement_;
    const Placement& Placed() const;
    UiPartMark partMark_;
    mutable UiKeptQuads kept_;
};

}  // namespace platform

// Callers include this header for every graphic kind.
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
