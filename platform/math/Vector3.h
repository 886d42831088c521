/*
 * Provides a three-float value type for positions and directions, with arithmetic, products,
 * projections, interpolation, rotation and damping. Simple operations are defined inside the
 * struct; spherical interpolation, RotateTowards and OrthoNormalize follow it, because they rely
 * on detail helpers that need the complete type. Those helpers expect unit-length axes, so their
 * callers normalise first and treat short, parallel and opposite vectors as separate cases. Inputs
 * with no usable direction fall back to a linear move, a zero vector or a fixed axis, depending on
 * the method.
 */
#pragma once
// 3D vector (left-handed: X right, Y up, Z forward).
#include <cmath>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"
#include "platform/math/Vector2.h"

namespace platform {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Used as a length limit in Normalize, SlerpUnclamped and OrthoNormalize, as the tolerance of
    // operator==, and as the margin around a cosine of 1 or -1 in the rotation methods.
    static constexpr float kEpsilon = 0.00001f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // Implicit both ways: z = 0 going up, z dropped going down.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
    // Since each type converts to the other, adding a Vector2 to a Vector3 is ambiguous and does
    // not compile; convert one operand explicitly.
    constexpr operator Vector2() const { return {x, y}; }

    // Gives write access by axis number; an index outside 0..2 throws.
    constexpr float& operator[](int index) {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: throw std::out_of_range("Invalid Vector3 index!");
        }
    }
    constexpr float operator[](int index) const {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: throw std::out_of_range("Invalid Vector3 index!");
        }
    }
    constexpr void Set(float newX, float newY, float newZ) { x = newX; y = newY; z = newZ; }

    // ---- statics -----------------------------------------------------------
    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 positiveInfinity() { return {Maths::Infinity, Maths::Infinity, Maths::Infinity}; }
    static constexpr Vector3 negativeInfinity() {
        return {Maths::NegativeInfinity, Maths::NegativeInfinity, Maths::NegativeInfinity};
    }

    // ---- properties --------------------------------------------------------
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    Vector3 normalized() const { return Normalize(*this); }
    // A vector no longer than kEpsilon becomes zero rather than unit length.
    void Normalize() { *this = Normalize(*this); }
    void Scale(const Vector3& s) { x *= s.x; y *= s.y; z *= s.z; }

    // ---- operators ---------------------------------------------------------
    friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
    // There is no operator* for two Vector3 values; use Scale for the componentwise product, Dot
    // or Cross otherwise.
    friend constexpr Vector3 operator*(const Vector3& a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, const Vector3& a) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator/(const Vector3& a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    constexpr Vector3& operator+=(const Vector3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    constexpr Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
    constexpr Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }
    // Approximate: squared distance below 1e-5^2.
    friend constexpr bool operator==(const Vector3& a, const Vector3& b) {
        // Compares the straight-line gap, not each axis, so small differences on several axes add
        // up. Use Equals where an exact match matters.
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz < kEpsilon * kEpsilon;
    }
    friend constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }
    // Exact comparison, for containers and tests.
    constexpr bool Equals(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

    // ---- static methods ----------------------------------------------------
    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        // right x up gives forward: (1, 0, 0) and (0, 1, 0) yield (0, 0, 1). Swapping the
        // arguments negates the result, and parallel inputs give zero, which is why the rotation
        // methods catch that case before using it as an axis.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Normalize(const Vector3& v) {
        float mag = v.magnitude();
        // The zero result for short vectors also reaches normalized() and the in-place
        // Normalize().
        if (mag > kEpsilon) return v / mag;
        return zero();
    }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    // Unsigned angle in degrees.
    static float Angle(const Vector3& from, const Vector3& to) {
        float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        // If either vector is zero there is no angle to measure, and dividing would give NaN.
        if (denominator < kEpsilonNormalSqrt) return 0.0f;
        // acos accepts only -1..1, and rounding can take the quotient just outside it.
        float dot = Maths::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Maths::Rad2Deg;
    }
    // Angle in degrees, positive when from -> to turns the way a positive
    // rotation about axis does (forward -> right about up is +90).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        float unsignedAngle = Angle(from, to);
        // Only the sign of the dot product is used, so axis may have any nonzero length. The size
        // is the full angle between the vectors, not the angle after projecting them onto the
        // plane across axis. For forward to right the cross product is up, hence +90 about up.
        float sign = Maths::Sign(Dot(axis, Cross(from, to)));
        return unsignedAngle * sign;
    }
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        // Without the clamp, t outside 0..1 would leave the segment; LerpUnclamped permits that,
        // and SlerpUnclamped uses it for its linear cases.
        t = Maths::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        float tx = target.x - current.x, ty = target.y - current.y, tz = target.z - current.z;
        float sqDist = tx * tx + ty * ty + tz * tz;
        // Returns the target exactly when it is within reach, so repeated calls settle on it. A
        // negative step skips the reach test and moves away instead.
        if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
            return target;
        float dist = std::sqrt(sqDist);
        return {current.x + tx / dist * maxDistanceDelta, current.y + ty / dist * maxDistanceDelta,
                current.z + tz / dist * maxDistanceDelta};
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        float sqrMag = v.sqrMagnitude();
        // Scales only when too long; a shorter vector is never stretched to maxLength.
        if (sqrMag > maxLength * maxLength) {
            float mag = std::sqrt(sqrMag);
            return {v.x / mag * maxLength, v.y / mag * maxLength, v.z / mag * maxLength};
        }
        return v;
    }
    static Vector3 Project(const Vector3& vector, const Vector3& onNormal) {
        // Dividing by the squared length means onNormal need not be unit. Projecting (3, 4, 0)
        // onto (2, 0, 0): sqrMag is 4, dot is 6, so x = 2 * 6 / 4 = 3.
        float sqrMag = Dot(onNormal, onNormal);
        if (sqrMag < Maths::Epsilon) return zero();
        float dot = Dot(vector, onNormal);
        return {onNormal.x * dot / sqrMag, onNormal.y * dot / sqrMag, onNormal.z * dot / sqrMag};
    }
    static Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
        float sqrMag = Dot(planeNormal, planeNormal);
        // A plane without a normal removes nothing. Project returns zero for the same input, so
        // the two results still add up to the original vector.
        if (sqrMag < Maths::Epsilon) return vector;
        float dot = Dot(vector, planeNormal);
        return {vector.x - planeNormal.x * dot / sqrMag, vector.y - planeNormal.y * dot / sqrMag,
                vector.z - planeNormal.z * dot / sqrMag};
    }
    static constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
        // Unlike Project, this does not divide by the normal's length, so inNormal must already be
        // unit length.
        float factor = -2.0f * Dot(inNormal, inDirection);
        return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y,
                factor * inNormal.z + inDirection.z};
    }

    // Spherical interpolation: direction by angle, magnitude linearly. t clamped.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t) { return SlerpUnclamped(a, b, Maths::Clamp01(t)); }
    static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
    // Rotates current toward target by at most maxRadiansDelta (radians, as the
    // engine) and changes its magnitude by at most maxMagnitudeDelta.
    static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta);
    // The engine's critically damped spring; the caller passes deltaTime.
    static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime) {
        // Prevents a division by zero in omega. currentVelocity is both input and output and must
        // persist between calls; with deltaTime 0 the position and velocity stay as they were,
        // unless the gap limit or the snap below applies.
        smoothTime = Maths::Max(0.0001f, smoothTime);
        float omega = 2.0f / smoothTime;
        float x = omega * deltaTime;
        float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        Vector3 change = current - target;
        // Kept for the overshoot test, as target is replaced by a nearer point when the gap is
        // limited.
        Vector3 originalTo = target;
        float maxChange = maxSpeed * smoothTime;
        float maxChangeSq = maxChange * maxChange;
        float sqDist = change.sqrMagnitude();
        // Shortens the gap as a whole vector, so its direction is preserved. With maxSpeed 10 and
        // smoothTime 0.5 the spring sees at most 5 units.
        if (sqDist > maxChangeSq) {
            float mag = std::sqrt(sqDist);
            change = change / mag * maxChange;
        }
        target = current - change;
        // Computed from the old velocity; updating currentVelocity first would feed the damped
        // value back into the same step.
        Vector3 temp = (currentVelocity + omega * change) * deltaTime;
        currentVelocity = (currentVelocity - omega * temp) * exp;
        Vector3 output = target + (change + temp) * exp;
        // True once the output lies beyond the real goal as seen from current; the motion then
        // ends exactly there, at rest.
        if (Dot(originalTo - current, output - originalTo) > 0.0f) {
            output = originalTo;
            currentVelocity = zero();
        }
        return output;
    }
    // Makes normal unit length and tangent unit length and orthogonal to it.
    static void OrthoNormalize(Vector3& normal, Vector3& tangent);
    static void OrthoNormalize(Vector3& normal, Vector3& tangent, Vector3& binormal);

    // "(x.xx, y.yy, z.zz)"; format is "F<n>" or empty for the default F2.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Vector3& v);
};

namespace detail {
// Rotates unit-independent v about unit axis by angle radians (Rodrigues).
inline Vector3 RotateAroundAxis(const Vector3& v, const Vector3& axis, float angle) {
    // The axis must be unit length, otherwise the cross and dot terms are scaled wrongly; v may
    // have any length and keeps it. Turning forward by 90 degrees about up has c = 0 and s = 1,
    // leaving Cross(up, forward) = right.
    float c = std::cos(angle), s = std::sin(angle);
    return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}
// A unit vector orthogonal to unit n.
inline Vector3 OrthoNormalVector(const Vector3& n) {
    constexpr float k1OverSqrt2 = 0.7071067811865475244f;
    // Picks the pair of components whose squares sum to about one half or more for a unit n, so
    // the square root below is never near zero. n = (0, 0, 1) gives (0, -1, 0), and n = (1, 0, 0)
    // gives (0, 1, 0).
    if (std::fabs(n.z) > k1OverSqrt2) {
        float a = n.y * n.y + n.z * n.z;
        float k = 1.0f / std::sqrt(a);
        return {0.0f, -n.z * k, n.y * k};
    }
    float a = n.x * n.x + n.y * n.y;
    float k = 1.0f / std::sqrt(a);
    return {-n.y * k, n.x * k, 0.0f};
}
// Moves a number toward rhs without passing it: from 5 toward 2 with a limit of 1, delta is -3 and
// the result is 5 - 1 = 4. RotateTowards uses it for the vector's length.
inline float ClampedMove(float lhs, float rhs, float clampedDelta) {
    float delta = rhs - lhs;
    if (delta > 0.0f) return lhs + Maths::Min(delta, clampedDelta);
    return lhs - Maths::Min(-delta, clampedDelta);
}
}  // namespace detail

inline Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    float aMag = a.magnitude(), bMag = b.magnitude();
    // A vector this short has no direction to turn from or to, so blend linearly.
    if (aMag < kEpsilon || bMag < kEpsilon) return LerpUnclamped(a, b, t);
    // Length is blended separately from direction: halfway from (2, 0, 0) to (0, 4, 0) the result
    // has length 3 and points 45 degrees between them.
    float lerpedMag = Maths::LerpUnclamped(aMag, bMag, t);
    float dot = Dot(a, b) / (aMag * bMag);
    Vector3 aNorm = a / aMag;
    // Within about a quarter of a degree the cross product is too short for a reliable axis, and a
    // straight blend is nearly the same. Together with the next test this also keeps acos within
    // its valid range.
    if (dot > 1.0f - kEpsilon) return LerpUnclamped(a, b, t);
    // Opposite vectors have no unique turning plane, so any perpendicular axis serves for the half
    // turn. From right to left at t = 0.5 the chosen axis is up, and the path passes through back.
    if (dot < -1.0f + kEpsilon) {
        Vector3 axis = detail::OrthoNormalVector(aNorm);
        return detail::RotateAroundAxis(aNorm, axis, Maths::PI * t) * lerpedMag;
    }
    // Cross(a, b) is oriented so that a positive angle turns a toward b.
    Vector3 axis = Normalize(Cross(a, b));
    float angle = std::acos(dot) * t;
    return detail::RotateAroundAxis(aNorm, axis, angle) * lerpedMag;
}

inline Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                      float maxMagnitudeDelta) {
    // Turning and length change have separate limits, so one may finish before the other.
    float aMag = current.magnitude(), bMag = target.magnitude();
    if (aMag > kEpsilon && bMag > kEpsilon) {
        Vector3 aNorm = current / aMag;
        Vector3 bNorm = target / bMag;
        float dot = Dot(aNorm, bNorm);
        // The directions already agree, so only the length is left to change, and a linear move
        // does that.
        if (dot > 1.0f - kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
        // The cross product vanishes for opposite vectors, so the turn starts about an arbitrary
        // perpendicular axis.
        if (dot < -1.0f + kEpsilon) {
            Vector3 axis = detail::OrthoNormalVector(aNorm);
            return detail::RotateAroundAxis(aNorm, axis, maxRadiansDelta) *
                   detail::ClampedMove(aMag, bMag, maxMagnitudeDelta);
        }
        float angle = std::acos(dot);
        Vector3 axis = Normalize(Cross(aNorm, bNorm));
        // The smaller of the limit and the remaining angle stops the turn at the target direction.
        // With 0.5 radians left and a limit of 0.2, it turns by 0.2.
        return detail::RotateAroundAxis(aNorm, axis, Maths::Min(maxRadiansDelta, angle)) *
               detail::ClampedMove(aMag, bMag, maxMagnitudeDelta);
    }
    // Reached when either vector is too short to define a direction, for example when growing from
    // zero toward target.
    return MoveTowards(current, target, maxMagnitudeDelta);
}

inline void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    float mag = normal.magnitude();
    // Must come before the projection below, which relies on a unit normal. A normal too short to
    // scale is replaced by the x axis.
    if (mag > kEpsilon) normal /= mag;
    else normal = {1.0f, 0.0f, 0.0f};
    // Removes the part of tangent that lies along normal. Normal (0, 2, 0) and tangent (3, 1, 0)
    // become (0, 1, 0) and (3, 0, 0), then (1, 0, 0) after scaling. If almost nothing remains, the
    // two were parallel and a perpendicular vector is chosen instead.
    tangent = tangent - normal * Dot(normal, tangent);
    mag = tangent.magnitude();
    if (mag < kEpsilon) tangent = detail::OrthoNormalVector(normal);
    else tangent /= mag;
}

inline void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent, Vector3& binormal) {
    OrthoNormalize(normal, tangent);
    // Needs normal and tangent already orthonormal, so the two-vector overload runs first.
    // Subtracting both projections keeps binormal on the side it was given, so the handedness of
    // the input survives; only the fallback for a degenerate binormal fixes it through Cross.
    binormal = binormal - normal * Dot(normal, binormal) - tangent * Dot(tangent, binormal);
    float mag = binormal.magnitude();
    if (mag > kEpsilon) binormal /= mag;
    else binormal = Cross(normal, tangent);
}

}  // namespace platform
