/*
 * Builds the quads of images in their rectangle's own space. Image::PopulateMesh first turns the
 * sprite's pixels into texture coordinates through UvOf, then follows one path by type: a single
 * stretched quad, nine slices, repeated tiles or a partial fill. The tiled and filled paths cut
 * positions and texture coordinates by the same share, so a part shows the matching part of the
 * picture. RawImage draws one quad with texture coordinates given directly. The key methods fold
 * settings and sizes into one number that callers can compare to notice a change.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/detail/Key.h"

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;
// A tiled image never makes more quads than this (a tiny tile over a huge rectangle).
constexpr int kMaxTiles = 4096;

// The defaults stand for no sprite: the whole texture, with a zero size that later steps test for.
struct SpriteUv {
    Vector2 min{0, 0}, max{1, 1};
    Vector2 size{0, 0};  // the sprite's pixels
};

SpriteUv UvOf(const Sprite* s) {
    SpriteUv u;
    if (!s) return u;
    auto tex = TextureAssets::TextureOf(s);
    Rect r = TextureAssets::RectOf(s);
    u.size = r.size();
    // A sprite at x 64, 32 wide, in a texture 256 wide spans u from 0.25 to 0.375. Without a
    // usable texture the full 0 to 1 range stays, but the size is still the sprite's.
    if (tex && tex->width() > 0 && tex->height() > 0) {
        Vector2 ts(static_cast<float>(tex->width()), static_cast<float>(tex->height()));
        u.min = r.min() / ts;
        u.max = r.max() / ts;
    }
    return u;
}

Vector2 Lerp2(const Vector2& a, const Vector2& b, const Vector2& t) {
    return Vector2(a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y);
}

// The point where a ray from `c` (inside or on the edge of `r`) at angle `deg` leaves the rectangle.
Vector2 RayExit(const Rect& r, const Vector2& c, float deg) {
    float a = deg * kPi / 180.0f;
    Vector2 d(std::cos(a), std::sin(a));
    // Finds the nearest of the sides the ray heads towards; a direction component close to zero is
    // skipped because it would divide by almost nothing. From (0.5, 0.5) in the unit square at 45
    // degrees both sides give t = 0.707, and the exit is the corner (1, 1). A start on an edge,
    // heading outward, gives t = 0 and returns the start itself.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.yMin() - c.y) / d.y);
    if (t > 1e29f) t = 0.0f;
    Vector2 p = c + d * t;
    // Takes off rounding errors that would put the point a hair outside.
    return Vector2(std::clamp(p.x, r.xMin(), r.xMax()), std::clamp(p.y, r.yMin(), r.yMax()));
}

}  // namespace

const Texture2D* Image::mainTexture() const { return sprite_ ? TextureAssets::TextureOf(sprite_.get()).get() : nullptr; }

float Image::preferredWidth() const {
    // The multiplier packs more sprite pixels into a unit: a sprite 100 pixels wide with a
    // multiplier of 2 asks for 50.
    return sprite_ ? TextureAssets::RectOf(sprite_.get()).width / pixelsPerUnitMultiplier : 0.0f;
}
float Image::preferredHeight() const {
    return sprite_ ? TextureAssets::RectOf(sprite_.get()).height / pixelsPerUnitMultiplier : 0.0f;
}

std::uint64_t Image::LayoutKey() const {
    detail::Key k;
    k << sprite_.get();
    // The size goes in beside the pointer, so a different rectangle under the same sprite also
    // changes the key.
    if (sprite_) {
        const Rect r = TextureAssets::RectOf(sprite_.get());
        k << r.width << r.height;
    }
    k << pixelsPerUnitMultiplier;
    return k.k;
}

// The sprite, the fill amount and the colour are not part of this key. A plain field newly read by
// PopulateMesh belongs in the list, or changing it leaves the key as it was.
std::uint64_t Image::SettingsKey() const {
    detail::Key k;
    k << type << fillMethod << fillOrigin << fillClockwise << fillCenter << preserveAspect << pixelsPerUnitMultiplier;
    return k.k;
}

void Image::SetNativeSize() {
    if (!sprite_) return;
    RectTransform* rt = rectTransform();
    // With both anchors at one point, sizeDelta is the size itself and not a difference from the
    // parent's span.
    rt->set_anchorMax(rt->anchorMin());
    rt->set_sizeDelta(Vector2(preferredWidth(), preferredHeight()));
}

void Image::PopulateMesh(UiMesh& out) const {
    RectTransform* rt = rectTransform();
    Rect r = rt->rect();
    SpriteUv uv = UvOf(sprite_.get());
    Color32 col(color());
    // Sliced and tiled images are left out, since they do not stretch the sprite as one piece.
    if (preserveAspect && sprite_ && uv.size.x > 0 && uv.size.y > 0 && (type == Type::Simple || type == Type::Filled)) {
        // The largest rectangle of the sprite's shape inside ours, placed by the pivot.
        float ratio = uv.size.x / uv.size.y, mine = r.width / std::max(r.height, 1e-6f);
        Vector2 pv = rt->pivot();
        // A 200 x 100 rectangle with a square sprite has mine 2 against ratio 1: the width becomes
        // 100, and a pivot of 0.5 moves the left edge in by 50.
        if (mine > ratio) {
            float w = r.height * ratio;
            r.x += (r.width - w) * pv.x;
            r.width = w;
        } else {
            float h = r.width / ratio;
            r.y += (r.height - h) * pv.y;
            r.height = h;
        }
    }
    // Without a sprite the type does not matter, so even a filled image is one full quad in plain
    // colour. Slicing without borders would come to the same single quad.
    if (!sprite_ || type == Type::Simple || (type == Type::Sliced && sprite_->border.sqrMagnitude() == 0.0f)) {
        out.AddQuad(r.min(), r.max(), uv.min, uv.max, col);
        return;
    }
    if (type == Type::Sliced) {
        // Borders keep their size; the middle stretches. A rectangle too small for them shrinks them evenly.
        float m = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
        Vector4 b = sprite_->border;
        // The border's x and y are the left and bottom widths, z and w the right and top.
        Vector2 bMin(b.x / m, b.y / m), bMax(b.z / m, b.w / m);
        for (int i = 0; i < 2; ++i) {
            float total = bMin[i] + bMax[i], span = r.size()[i];
            // Borders of 30 and 10 over a span of 20 become 15 and 5. The total is taken
            // beforehand, so both sides shrink by the same factor.
            if (total > span && total > 0.0f) {
                bMin[i] *= span / total;
                bMax[i] *= span / total;
            }
        }
        Vector2 uvPerPixel((uv.max.x - uv.min.x) / std::max(uv.size.x, 1e-6f), (uv.max.y - uv.min.y) / std::max(uv.size.y, 1e-6f));
        float xs[4] = {r.xMin(), r.xMin() + bMin.x, r.xMax() - bMax.x, r.xMax()};
        float ys[4] = {r.yMin(), r.yMin() + bMin.y, r.yMax() - bMax.y, r.yMax()};
        // The texture cuts use the border before scaling and shrinking, so squeezed corners still
        // show their whole picture.
        float us[4] = {uv.min.x, uv.min.x + b.x * uvPerPixel.x, uv.max.x - b.z * uvPerPixel.x, uv.max.x};
        float vs[4] = {uv.min.y, uv.min.y + b.y * uvPerPixel.y, uv.max.y - b.w * uvPerPixel.y, uv.max.y};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !fillCenter) continue;
                // A side without a border, or a middle squeezed to nothing, makes an empty strip
                // that needs no quad.
                if (xs[x + 1] - xs[x] <= 0.0f || ys[y + 1] - ys[y] <= 0.0f) continue;
                out.AddQuad(Vector2(xs[x], ys[y]), Vector2(xs[x + 1], ys[y + 1]), Vector2(us[x], vs[y]),
                            Vector2(us[x + 1], vs[y + 1]), col);
            }
        return;
    }
    if (type == Type::Tiled) {
        float m = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
        Vector2 tile = uv.size / m;
        // A sprite without a size cannot be repeated and would divide by zero below, so it is
        // drawn once, stretched.
        if (tile.x <= 0.0f || tile.y <= 0.0f) {
            out.AddQuad(r.min(), r.max(), uv.min, uv.max, col);
            return;
        }
        // Rounded up so a partial tile covers the rest: a width of 100 with tiles of 32 takes 4
        // columns, the last 4 wide and showing 0.125 of the picture.
        int nx = static_cast<int>(std::ceil(r.width / tile.x)), ny = static_cast<int>(std::ceil(r.height / tile.y));
        if (static_cast<long>(nx) * ny > kMaxTiles) {
            // Too many tiles: scale them up to keep the count bounded.
            float f = std::sqrt(static_cast<float>(nx) * ny / kMaxTiles);
            // The factor is a square root because it acts on both axes: 128 x 128 tiles are 4
            // times the limit, so each side doubles and 64 x 64 remain.
            tile *= f;
            nx = static_cast<int>(std::ceil(r.width / tile.x));
            ny = static_cast<int>(std::ceil(r.height / tile.y));
        }
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                Vector2 mn(r.xMin() + x * tile.x, r.yMin() + y * tile.y);
                Vector2 mx(std::min(mn.x + tile.x, r.xMax()), std::min(mn.y + tile.y, r.yMax()));
                Vector2 part((mx.x - mn.x) / tile.x, (mx.y - mn.y) / tile.y);
                out.AddQuad(mn, mx, uv.min, Lerp2(uv.min, uv.max, part), col);
            }
        return;
    }
    // Filled.
    float f = fillAmount_;
    if (f <= 0.0f) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        Vector2 mn = r.min(), mx = r.max(), umn = uv.min, umx = uv.max;
        float span = r.size()[axis] * f, uspan = (uv.max[axis] - uv.min[axis]) * f;
        // Origin 1 keeps the right or top edge fixed, other values the left or bottom. At a
        // quarter fill of a width of 200, origin 1 leaves the rightmost 50 and the matching last
        // quarter of the texture.
        if (fillOrigin == 1) {
            mn[axis] = mx[axis] - span;
            umn[axis] = umx[axis] - uspan;
        } else {
            mx[axis] = mn[axis] + span;
            umx[axis] = umn[axis] + uspan;
        }
        out.AddQuad(mn, mx, umn, umx, col);
        return;
    }
    // Radial: a fan from the centre over the swept angle, worked out on the unit square so that equal
    // shares of the sweep cover equal shares of a full turn. Angles are degrees, counter-clockwise from +x.
    float full = fillMethod == FillMethod::Radial360 ? 360.0f : (fillMethod == FillMethod::Radial180 ? 180.0f : 90.0f);
    // Keeps an origin out of range from reading past the four-entry tables below.
    int o = std::clamp(fillOrigin, 0, 3);
    const Rect unit(0, 0, 1, 1);
    Vector2 c;
    float startCw;  // where a clockwise fill begins
    if (fillMethod == FillMethod::Radial360) {
        const float starts[4] = {-90.0f, 180.0f, 90.0f, 0.0f};  // bottom, left, top, right
        c = Vector2(0.5f, 0.5f);
        startCw = starts[o];
    } else if (fillMethod == FillMethod::Radial180) {
        // The centre is the middle of the bottom, left, top or right edge, and each start angle
        // runs along that edge, so a clockwise half turn stays within the square.
        const Vector2 centres[4] = {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
        const float starts[4] = {180.0f, 90.0f, 0.0f, -90.0f};
        c = centres[o];
        startCw = starts[o];
    } else {
        // The same idea from a corner: at the bottom left a clockwise fill goes from 90 (up) to 0
        // (right).
        const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const float starts[4] = {90.0f, 0.0f, -90.0f, -180.0f};
        c = corners[o];
        startCw = starts[o];
    }
    float sweep = full * f;
    // The fan is walked downward either way, so a counter-clockwise fill moves its upper end
    // instead. For a quarter at the bottom left, half filled, clockwise covers 90 to 45 and
    // counter-clockwise 45 to 0.
    float hi = fillClockwise ? startCw : startCw - full + sweep;  // fan from `hi` down to `lo`
    float lo = hi - sweep;
    // At most the two ends and four corners (each met once within a turn).
    float angles[8];
    int n = 0;
    angles[n++] = hi;
    float inner[8];
    int ni = 0;
    const Vector2 rc[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Corners inside the sweep must be points of the fan, or a triangle would cut straight across
    // them.
    for (const Vector2& p : rc) {
        Vector2 d = p - c;
        // In a quarter fill the centre is itself a corner and has no direction.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float a = std::atan2(d.y, d.x) * 180.0f / kPi;
        // atan2 answers within -180 to 180, while a sweep can reach down to -450, so whole turns
        // are tried: the corner at 45 is met at -315 in a full fill from the bottom.
        for (int k = -2; k <= 2 && ni < 8; ++k) {
            float u = a + 360.0f * static_cast<float>(k);
            // The margin drops corners that coincide with an end, which would add an empty
            // triangle.
            if (u < hi - 1e-4f && u > lo + 1e-4f) inner[ni++] = u;
        }
    }
    for (int i = 1; i < ni; ++i)  // largest first
        for (int j = i; j > 0 && inner[j] > inner[j - 1]; --j) std::swap(inner[j], inner[j - 1]);
    // Stops at 7 to keep the last slot for the closing angle.
    for (int i = 0; i < ni && n < 7; ++i) angles[n++] = inner[i];
    angles[n++] = lo;
    auto place = [&](const Vector2& u) { return Vector2(r.xMin() + u.x * r.width, r.yMin() + u.y * r.height); };
    // Each neighbouring pair of angles makes one triangle. A Radial360 fill from the bottom,
    // clockwise and half full, has the angles -90, -135, -225 and -270: three triangles that cover
    // the left half.
    for (int i = 0; i + 1 < n; ++i) {
        Vector2 a = RayExit(unit, c, angles[i]), b = RayExit(unit, c, angles[i + 1]);
        // A triangle as a quad with its last corner doubled.
        Vector2 p[4] = {place(c), place(a), place(b), place(b)};
        // The same unit-square points choose positions and texture coordinates, so the picture
        // stays in place while the fill moves over it.
        Vector2 t[4] = {Lerp2(uv.min, uv.max, c), Lerp2(uv.min, uv.max, a), Lerp2(uv.min, uv.max, b), Lerp2(uv.min, uv.max, b)};
        out.AddQuad(p, t, col);
    }
}

// The size follows the part shown: a texture 256 wide with a uvRect width of 0.5 asks for 128, and
// a width of 2 asks for 512.
float RawImage::preferredWidth() const { return texture_ ? texture_->width() * uvRect_.width : 0.0f; }
float RawImage::preferredHeight() const { return texture_ ? texture_->height() * uvRect_.height : 0.0f; }

std::uint64_t RawImage::LayoutKey() const {
    detail::Key k;
    k << texture_.get();
    if (texture_) k << texture_->width() << texture_->height();
    k << uvRect_.width << uvRect_.height;
    return k.k;
}

void RawImage::SetNativeSize() {
    if (!texture_) return;
    RectTransform* rt = rectTransform();
    rt->set_anchorMax(rt->anchorMin());
    rt->set_sizeDelta(Vector2(preferredWidth(), preferredHeight()));
}

void RawImage::PopulateMesh(UiMesh& out) const {
    Rect r = rectTransform()->rect();
    // Coordinates outside 0 to 1 pass through unchanged, so the texture's wrap mode decides
    // whether the picture repeats or its edge stretches.
    out.AddQuad(r.min(), r.max(), uvRect_.min(), uvRect_.max(), Color32(color()));
}

}  // namespace platform
