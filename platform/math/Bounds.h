#pragma once
// Axis-aligned bounding box as centre and half-size (extents).
#include <cmath>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // size is the full size (extents = size / 2).
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr void set_size(const Vector3& s) { extents = s * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr void set_min(const Vector3& v) { SetMinMax(v, max()); }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void set_max(const Vector3& v) { SetMinMax(min(), v); }

    constexpr void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }
    constexpr void Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
    constexpr void Encapsulate(const Bounds& b) {
        Encapsulate(b.center - b.extents);
        Encapsulate(b.center + b.extents);
    }
    // Grows the size (not the extents) by amount on every axis.
    constexpr void Expand(float amount) {
        amount *= 0.5f;
        extents += Vector3(amount, amount, amount);
    }
    constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    // Inclusive of the faces.
    constexpr bool Contains(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return !(p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z < lo.z || p.z > hi.z);
    }
    // Touching boxes intersect.
    constexpr bool Intersects(const Bounds& b) const {
        Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
        return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
    }
    // Slab test. distance is where the ray enters the box; it is negative
    // when the ray starts inside.
    bool IntersectRay(const Ray& ray, float& distance) const {
        float tmin = Maths::NegativeInfinity, tmax = Maths::Infinity;
        for (int i = 0; i < 3; ++i) {
            float o = ray.origin[i], d = ray.direction[i];
            float lo = center[i] - extents[i], hi = center[i] + extents[i];
            if (d == 0.0f) {
                if (o < lo || o > hi) return false;
                continue;
            }
            float inv = 1.0f / d;
            float t0 = (lo - o) * inv, t1 = (hi - o) * inv;
            if (t0 > t1) { float t = t0; t0 = t1; t1 = t; }
            if (t0 > tmin) tmin = t0;
            if (t1 < tmax) tmax = t1;
            if (tmin > tmax || tmax < 0.0f) return false;
        }
        distance = tmin;
        return true;
    }
    bool IntersectRay(const Ray& ray) const {
        float d;
        return IntersectRay(ray, d);
    }
    // The point itself when inside.
    constexpr Vector3 ClosestPoint(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return {Maths::Clamp(p.x, lo.x, hi.x), Maths::Clamp(p.y, lo.y, hi.y), Maths::Clamp(p.z, lo.z, hi.z)};
    }
    // Squared distance from point to the box; 0 inside.
    constexpr float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }

    friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
        return a.center == b.center && a.extents == b.extents;
    }
    friend constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

    // "Center: (x, y, z), Extents: (x, y, z)"; format as Vector3::ToString.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Bounds& b);
};

}  // namespace platform
