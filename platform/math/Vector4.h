/*
 * Implements a four-float vector as a plain value type whose arithmetic works component by
 * component, with w treated like the other three. Lengths, distances and normalizing build on
 * sqrMagnitude, so a caller that just compares lengths can use the squared form and skip the
 * square root. Instance and static forms of the same operation share one body where possible:
 * normalized() and the in-place Normalize() both run the static Normalize. Equality comes in two
 * strengths, a tolerant == and an exact Equals.
 */
#pragma once
// 4D vector.
#include <cmath>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    // Serves both as the shortest length Normalize will divide by and as the distance below which
    // == calls two vectors equal.
    static constexpr float kEpsilon = 0.00001f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    constexpr Vector4(float x_, float y_) : x(x_), y(y_), z(0.0f), w(0.0f) {}
    // Implicit both ways (missing components are 0).
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    // Narrowing simply drops the trailing components: (2, 4, 6, 2) becomes (2, 4, 6), with no
    // division by w.
    constexpr operator Vector3() const { return {x, y, z}; }
    constexpr operator Vector2() const { return {x, y}; }

    // Returns a reference, so v[2] = 5 writes z. An index outside 0 to 3 throws at run time and
    // fails to compile inside a constant expression.
    constexpr float& operator[](int index) {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: throw std::out_of_range("Invalid Vector4 index!");
        }
    }
    constexpr float operator[](int index) const {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: throw std::out_of_range("Invalid Vector4 index!");
        }
    }
    constexpr void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Vector4 positiveInfinity() {
        return {Maths::Infinity, Maths::Infinity, Maths::Infinity, Maths::Infinity};
    }
    static constexpr Vector4 negativeInfinity() {
        return {Maths::NegativeInfinity, Maths::NegativeInfinity, Maths::NegativeInfinity, Maths::NegativeInfinity};
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector4 normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    void Scale(const Vector4& s) { x *= s.x; y *= s.y; z *= s.z; w *= s.w; }

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(const Vector4& a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator*(float d, const Vector4& a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    // A zero d is not caught: components become infinite, or NaN where they were 0.
    friend constexpr Vector4 operator/(const Vector4& a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    constexpr Vector4& operator+=(const Vector4& b) { x += b.x; y += b.y; z += b.z; w += b.w; return *this; }
    constexpr Vector4& operator-=(const Vector4& b) { x -= b.x; y -= b.y; z -= b.z; w -= b.w; return *this; }
    constexpr Vector4& operator*=(float d) { x *= d; y *= d; z *= d; w *= d; return *this; }
    // d is a copy, so v /= v.x divides all four components by the x held before the call.
    constexpr Vector4& operator/=(float d) { x /= d; y /= d; z /= d; w /= d; return *this; }
    // Compares squared distance with the squared epsilon, which avoids a root. A gap of 0.000005
    // in x alone gives 2.5e-11, below 1e-10, so the vectors are equal. Being tolerant, it is not
    // transitive, which makes it unfit as the equality of a hash key.
    friend constexpr bool operator==(const Vector4& a, const Vector4& b) {
        return (a - b).sqrMagnitude() < kEpsilon * kEpsilon;
    }
    friend constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }
    // Exact per component, so infinities equal themselves and a NaN component makes the result
    // false.
    constexpr bool Equals(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Magnitude(const Vector4& v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(const Vector4& v) { return v.sqrMagnitude(); }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
    static Vector4 Normalize(const Vector4& v) {
        float mag = v.magnitude();
        // (0, 0, 3, 4) has length 5 and gives (0, 0, 0.6, 0.8). Shorter vectors give zero instead
        // of a blown-up direction, and a NaN length fails the comparison and also gives zero.
        if (mag > kEpsilon) return v / mag;
        return zero();
    }
    // b need not be unit length, since Dot(b, b) divides it out, but it must not be zero. For a =
    // (2, 3, 0, 0) and b = (4, 0, 0, 0) the factor is 8 / 16, giving (2, 0, 0, 0).
    static Vector4 Project(const Vector4& a, const Vector4& b) { return b * (Dot(a, b) / Dot(b, b)); }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
    }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Maths::Clamp01(t));
    }
    // t outside 0 to 1 extrapolates: from 2 to 10 at 1.5 gives 14.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
        Vector4 d = target - current;
        float sqDist = d.sqrMagnitude();
        // The zero test keeps the division below from being 0 / 0. The sign test is needed because
        // squaring loses the sign: a delta of -2 at distance 1 would otherwise snap to the target,
        // while it should step 2 away from it.
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
            return target;
        float dist = std::sqrt(sqDist);
        // At distance 5 with a delta of 2 this covers two fifths of the gap.
        return current + d / dist * maxDistanceDelta;
    }

    // "(x.xx, y.yy, z.zz, w.ww)"; format is "F<n>" or empty for the default F2.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Vector4& v);
};

}  // namespace platform
