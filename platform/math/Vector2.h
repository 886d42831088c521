/*
 * Provides a two-float value type with componentwise arithmetic and the geometry built on it:
 * lengths, angles, interpolation, limited steps and damped motion. Methods return new vectors,
 * apart from the compound operators, Set, the member Normalize and Scale, and the velocity that
 * SmoothDamp updates through a reference. Lengths come from sqrMagnitude or magnitude, and several
 * methods compare squared lengths first so that the square root is taken only when needed. Very
 * short vectors have no usable direction, so Normalize and Angle return zero for them instead of
 * dividing.
 */
#pragma once
// 2D vector. Operators are hidden friends so that they are only found through
// the operand types.
#include <cmath>
#include <iosfwd>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"

namespace platform {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Serves both as the distance tolerance of operator== and as the shortest length Normalize
    // will divide by; changing it alters both.
    static constexpr float kEpsilon = 0.00001f;
    // Lower limit for the product of two lengths in Angle, far smaller than kEpsilon because short
    // vectors still have a meaningful angle.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    // Returns a reference, so v[1] = 2 writes y. An index other than 0 or 1 throws.
    constexpr float& operator[](int index) {
        switch (index) {
            case 0: return x;
            case 1: return y;
            default: throw std::out_of_range("Invalid Vector2 index!");
        }
    }
    constexpr float operator[](int index) const {
        switch (index) {
            case 0: return x;
            case 1: return y;
            default: throw std::out_of_range("Invalid Vector2 index!");
        }
    }
    constexpr void Set(float newX, float newY) { x = newX; y = newY; }

    // ---- statics -----------------------------------------------------------
    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 positiveInfinity() { return {Maths::Infinity, Maths::Infinity}; }
    static constexpr Vector2 negativeInfinity() { return {Maths::NegativeInfinity, Maths::NegativeInfinity}; }

    // ---- properties --------------------------------------------------------
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    Vector2 normalized() const { return Normalize(*this); }
    // Leaves the zero vector behind when the length is at or below kEpsilon.
    void Normalize() { *this = Normalize(*this); }
    // Changes this vector in place; the static overload with two arguments returns a new one.
    void Scale(const Vector2& s) { x *= s.x; y *= s.y; }

    // ---- operators ---------------------------------------------------------
    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    // Multiplies componentwise; use Dot for the scalar product.
    friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
    constexpr Vector2& operator+=(const Vector2& b) { x += b.x; y += b.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& b) { x -= b.x; y -= b.y; return *this; }
    constexpr Vector2& operator*=(const Vector2& b) { x *= b.x; y *= b.y; return *this; }
    constexpr Vector2& operator/=(const Vector2& b) { x /= b.x; y /= b.y; return *this; }
    constexpr Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
    constexpr Vector2& operator/=(float d) { x /= d; y /= d; return *this; }
    // Approximate: squared distance below 1e-5^2.
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) {
        // Not transitive: points 0.000008 apart in a row equal their neighbours, yet the first and
        // third, 0.000016 apart, differ. That makes it unsuitable for sorting or hashing.
        float dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy < kEpsilon * kEpsilon;
    }
    friend constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
    // Exact comparison, for containers and tests.
    constexpr bool Equals(const Vector2& o) const { return x == o.x && y == o.y; }

    // ---- static methods ----------------------------------------------------
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Magnitude(const Vector2& v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(const Vector2& v) { return v.sqrMagnitude(); }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static Vector2 Normalize(const Vector2& v) {
        float mag = v.magnitude();
        // (3, 4) has length 5 and becomes (0.6, 0.8). Anything no longer than kEpsilon gives zero,
        // so a caller that needs a direction must handle that result.
        if (mag > kEpsilon) return v / mag;
        return zero();
    }
    // Unsigned angle in degrees.
    static float Angle(const Vector2& from, const Vector2& to) {
        // Takes a single square root of the product of squared lengths rather than one for each
        // vector. Neither input has to be unit length.
        float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < kEpsilonNormalSqrt) return 0.0f;
        // Rounding can push the quotient slightly past 1 for parallel vectors, and acos would then
        // return NaN.
        float dot = Maths::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Maths::Rad2Deg;
    }
    // Signed angle in degrees, positive counter-clockwise.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        float unsignedAngle = Angle(from, to);
        // The z component of the 3D cross product carries the turning direction: from (1, 0) to
        // (0, 1) it is 1 * 1 - 0 * 0 = 1, giving +90.
        float sign = Maths::Sign(from.x * to.y - from.y * to.x);
        return unsignedAngle * sign;
    }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        // Clamping keeps the result on the segment between a and b; LerpUnclamped skips this to
        // extrapolate.
        t = Maths::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        // With t = 1.5 the result lies half the segment's length beyond b.
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        float tx = target.x - current.x, ty = target.y - current.y;
        float sqDist = tx * tx + ty * ty;
        // The zero test prevents a division by zero below. The sign test is needed because
        // squaring hides a negative step, which is meant to fall through and move away from the
        // target.
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
            return target;
        float dist = std::sqrt(sqDist);
        // From (0, 0) toward (3, 4) with a step of 2: the distance is 5, so the result is (1.2,
        // 1.6). A step of -2 gives (-1.2, -1.6).
        return {current.x + tx / dist * maxDistanceDelta, current.y + ty / dist * maxDistanceDelta};
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        float sqrMag = v.sqrMagnitude();
        // Compares squares so that vectors already within the limit return unchanged without a
        // square root.
        if (sqrMag > maxLength * maxLength) {
            float mag = std::sqrt(sqrMag);
            return {v.x / mag * maxLength, v.y / mag * maxLength};
        }
        return v;
    }
    static constexpr Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal) {
        // Assumes inNormal is unit length; its length is not divided out. (1, -1) against (0, 1)
        // gives factor 2 and result (1, 1).
        float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
    }
    // 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& inDirection) { return {-inDirection.y, inDirection.x}; }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Works on each axis separately, so the result may be neither input: (1, 5) and (3, 2) give
    // (1, 2).
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }
    // The engine's critically damped spring; the caller passes deltaTime.
    static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime) {
        // Keeps omega finite when smoothTime is zero or negative. The caller must hold on to
        // currentVelocity between calls, since it carries the motion from one step to the next.
        smoothTime = Maths::Max(0.0001f, smoothTime);
        float omega = 2.0f / smoothTime;
        float x = omega * deltaTime;
        // Polynomial approximation of e^-x. With smoothTime 0.2 and deltaTime 0.02, omega is 10
        // and x is 0.2, giving about 0.819, close to the true value.
        float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float changeX = current.x - target.x;
        float changeY = current.y - target.y;
        // Saved because target is overwritten below, while the overshoot test needs the real goal.
        Vector2 originalTo = target;
        float maxChange = maxSpeed * smoothTime;
        float maxChangeSq = maxChange * maxChange;
        float sqDist = changeX * changeX + changeY * changeY;
        // Limits the gap the spring sees to maxSpeed * smoothTime, which bounds the speed for
        // distant targets. The working target is then moved to match the shortened gap.
        if (sqDist > maxChangeSq) {
            float mag = std::sqrt(sqDist);
            changeX = changeX / mag * maxChange;
            changeY = changeY / mag * maxChange;
        }
        target.x = current.x - changeX;
        target.y = current.y - changeY;
        // Has to use the incoming velocity, so both temp values are computed before
        // currentVelocity is updated.
        float tempX = (currentVelocity.x + omega * changeX) * deltaTime;
        float tempY = (currentVelocity.y + omega * changeY) * deltaTime;
        currentVelocity.x = (currentVelocity.x - omega * tempX) * exp;
        currentVelocity.y = (currentVelocity.y - omega * tempY) * exp;
        float outX = target.x + (changeX + tempX) * exp;
        float outY = target.y + (changeY + tempY) * exp;
        float origMinusCurrentX = originalTo.x - current.x;
        float origMinusCurrentY = originalTo.y - current.y;
        float outMinusOrigX = outX - originalTo.x;
        float outMinusOrigY = outY - originalTo.y;
        // A positive dot product means the step went past the goal along the direction of travel.
        // Snapping to it and clearing the velocity stops the motion from swinging back and forth.
        if (origMinusCurrentX * outMinusOrigX + origMinusCurrentY * outMinusOrigY > 0.0f) {
            outX = originalTo.x;
            outY = originalTo.y;
            currentVelocity = zero();
        }
        return {outX, outY};
    }

    // "(x.xx, y.yy)"; format is "F<n>" (fixed, n decimals) or empty for the default F2.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Vector2& v);
};

}  // namespace platform
