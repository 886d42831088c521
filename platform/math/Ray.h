#pragma once
// Half-line from origin along a unit direction.
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/math/Vector3.h"

namespace platform {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length when set through the constructor

    constexpr Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.normalized()) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    // "Origin: (x, y, z), Dir: (x, y, z)"; format as Vector3::ToString.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Ray& r);
};

// 2D half-line.
struct Ray2D {
    Vector2 origin;
    Vector2 direction;

    constexpr Ray2D() = default;
    Ray2D(const Vector2& origin_, const Vector2& direction_) : origin(origin_), direction(direction_.normalized()) {}

    constexpr Vector2 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
