/*
 * Stores a 2D rectangle as a corner plus a size and derives the max edges, centre and corners from
 * those four floats on demand. Edge setters rewrite position and size together so that the
 * opposite edge stays put, while the position and centre setters move the rectangle without
 * resizing it. Sizes may be negative; the plain tests do not reorder the edges, and the
 * allowInverse overloads handle flipped rectangles.
 */
#pragma once
// 2D rectangle from (x, y) with width and height.
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    // Does not sort its arguments: xmin 5 with xmax 2 gives width -3.
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    constexpr void Set(float x_, float y_, float width_, float height_) {
        x = x_; y = y_; width = width_; height = height_;
    }

    // ---- properties (setting a min edge keeps the max edge) --
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // The old max edge has to be read before x changes, since xMax() is computed from x. With x =
    // 2 and width = 4, set_xMin(3) keeps the max at 6 and leaves width 3.
    constexpr void set_xMin(float v) { float oldMax = xMax(); x = v; width = oldMax - x; }
    constexpr void set_yMin(float v) { float oldMax = yMax(); y = v; height = oldMax - y; }
    // Only the size changes, so a v below x makes the width negative.
    constexpr void set_xMax(float v) { width = v - x; }
    constexpr void set_yMax(float v) { height = v - y; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr void set_position(const Vector2& v) { x = v.x; y = v.y; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr void set_size(const Vector2& v) { width = v.x; height = v.y; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    // Uses the current size, so when changing both, set the size first; a later set_size would
    // move the centre.
    constexpr void set_center(const Vector2& v) { x = v.x - width / 2.0f; y = v.y - height / 2.0f; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr void set_min(const Vector2& v) { set_xMin(v.x); set_yMin(v.y); }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    constexpr void set_max(const Vector2& v) { set_xMax(v.x); set_yMax(v.y); }

    // Min edges inclusive, max edges exclusive.
    constexpr bool Contains(const Vector2& p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    // Ignores z.
    constexpr bool Contains(const Vector3& p) const { return Contains(Vector2(p.x, p.y)); }
    // allowInverse accepts negative width/height.
    constexpr bool Contains(const Vector3& p, bool allowInverse) const {
        if (!allowInverse) return Contains(p);
        // On a flipped axis the edge at x stays inclusive and the far edge exclusive: x = 5 with
        // width -3 accepts 2 < p.x <= 5. The width >= 0 branch matches the plain test.
        bool xAxis = (width < 0.0f && p.x <= xMin() && p.x > xMax()) || (width >= 0.0f && p.x >= xMin() && p.x < xMax());
        bool yAxis = (height < 0.0f && p.y <= yMin() && p.y > yMax()) || (height >= 0.0f && p.y >= yMin() && p.y < yMax());
        return xAxis && yAxis;
    }
    // Touching edges do not overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    constexpr bool Overlaps(const Rect& o, bool allowInverse) const {
        if (!allowInverse) return Overlaps(o);
        // Both rectangles are reordered as copies, so the shared edge test sees min <= max on each
        // axis and the originals are untouched.
        return OrderMinMax(*this).Overlaps(OrderMinMax(o));
    }

    static constexpr Vector2 NormalizedToPoint(const Rect& r, const Vector2& normalizedCoords) {
        // Coordinate (0, 0) stands for the (x, y) corner and (1, 1) for the max corner;
        // PointToNormalized maps the other way.
        return {Maths::Lerp(r.x, r.xMax(), normalizedCoords.x), Maths::Lerp(r.y, r.yMax(), normalizedCoords.y)};
    }
    static constexpr Vector2 PointToNormalized(const Rect& r, const Vector2& point) {
        return {Maths::InverseLerp(r.x, r.xMax(), point.x), Maths::InverseLerp(r.y, r.yMax(), point.y)};
    }

    // Exact.
    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        // Unlike the vector types, there is no tolerance here, so rectangles reached by different
        // arithmetic may differ in the last bit.
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

    // "(x:0.00, y:0.00, width:0.00, height:0.00)"; format as Vector3::ToString.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Rect& r);

private:
    static constexpr Rect OrderMinMax(Rect r) {
        // Swaps the edges through the setters. For x = 5, width = -3: t = 5, set_xMin(2) gives x =
        // 2 and width 0, then set_xMax(5) gives width 3. The min edge must be set first, because
        // set_xMax measures from the new x.
        if (r.xMin() > r.xMax()) { float t = r.xMin(); r.set_xMin(r.xMax()); r.set_xMax(t); }
        if (r.yMin() > r.yMax()) { float t = r.yMin(); r.set_yMin(r.yMax()); r.set_yMax(t); }
        return r;
    }
};

}  // namespace platform
