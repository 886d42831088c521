#pragma once
// Rotation quaternion (x, y, z, w). Euler angles are in
// degrees, applied Z, then X, then Y: Euler(x, y, z) == qY * qX * qZ.
#include <cmath>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Quaternion {
    // Default-constructed quaternions are the identity (all zeros would be no
    // rotation at all and break every use).
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static constexpr float kEpsilon = 0.000001f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr float& operator[](int index) {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: throw std::out_of_range("Invalid Quaternion index!");
        }
    }
    constexpr float operator[](int index) const {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: throw std::out_of_range("Invalid Quaternion index!");
        }
    }
    constexpr void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // ---- operators ---------------------------------------------------------
    // lhs * rhs applies rhs first, then lhs.
    friend constexpr Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs) {
        return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
    }
    // Rotates point by rotation.
    friend constexpr Vector3 operator*(const Quaternion& rotation, const Vector3& point) {
        float x = rotation.x * 2.0f, y = rotation.y * 2.0f, z = rotation.z * 2.0f;
        float xx = rotation.x * x, yy = rotation.y * y, zz = rotation.z * z;
        float xy = rotation.x * y, xz = rotation.x * z, yz = rotation.y * z;
        float wx = rotation.w * x, wy = rotation.w * y, wz = rotation.w * z;
        return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
    }
    constexpr Quaternion& operator*=(const Quaternion& rhs) { return *this = *this * rhs; }
    // Same rotation: |dot| is not used, so q and -q differ here.
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
        return Dot(a, b) > 1.0f - kEpsilon;
    }
    friend constexpr bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
    constexpr bool Equals(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    // ---- properties --------------------------------------------------------
    // Degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    void set_eulerAngles(const Vector3& euler) { *this = Euler(euler); }
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    // ---- static methods ----------------------------------------------------
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static Quaternion Normalize(const Quaternion& q) {
        float mag = std::sqrt(Dot(q, q));
        if (mag < Maths::Epsilon) return identity();
        return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
    }
    static constexpr Quaternion Inverse(const Quaternion& q) {
        float n = Dot(q, q);
        if (n == 0.0f) return identity();
        if (n > 0.99999f && n < 1.00001f) return {-q.x, -q.y, -q.z, q.w};
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    // Angle in degrees between two rotations, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b) {
        float dot = Maths::Min(Maths::Abs(Dot(a, b)), 1.0f);
        return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * Maths::Rad2Deg;
    }

    static Quaternion Euler(float x, float y, float z) {
        float hx = x * Maths::Deg2Rad * 0.5f, hy = y * Maths::Deg2Rad * 0.5f, hz = z * Maths::Deg2Rad * 0.5f;
        float sx = std::sin(hx), cx = std::cos(hx);
        float sy = std::sin(hy), cy = std::cos(hy);
        float sz = std::sin(hz), cz = std::cos(hz);
        // qY * qX * qZ expanded.
        return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                cy * cx * cz + sy * sx * sz};
    }
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }

    // Rotation of angle degrees about axis (need not be unit). Identity for a zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis) {
        float mag = axis.magnitude();
        if (mag < Vector3::kEpsilon) return identity();
        float half = angle * Maths::Deg2Rad * 0.5f;
        float s = std::sin(half) / mag;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    }
    // Angle in degrees [0, 360] and unit axis; (1,0,0) for no rotation.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    // Rotation whose forward (Z) is forward and whose up is as close to
    // upwards as possible. Identity for a zero forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up());
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up()) { *this = LookRotation(view, up); }
    // Shortest rotation taking direction from to direction to.
    static Quaternion FromToRotation(const Vector3& fromDirection, const Vector3& toDirection);
    void SetFromToRotation(const Vector3& fromDirection, const Vector3& toDirection) {
        *this = FromToRotation(fromDirection, toDirection);
    }

    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Maths::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalized linear interpolation along the shorter arc. t clamped.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Maths::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        Quaternion r;
        if (Dot(a, b) < 0.0f) {
            r = {a.x + t * (-b.x - a.x), a.y + t * (-b.y - a.y), a.z + t * (-b.z - a.z), a.w + t * (-b.w - a.w)};
        } else {
            r = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
        }
        return Normalize(r);
    }
    // Rotates from toward to by at most maxDegreesDelta degrees.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
        float angle = Angle(from, to);
        if (angle == 0.0f) return to;
        return SlerpUnclamped(from, to, Maths::Min(1.0f, maxDegreesDelta / angle));
    }

    // "(x.xxxxx, y.yyyyy, z.zzzzz, w.wwwww)"; format is "F<n>" or empty for the default F5.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Quaternion& q);
};

namespace detail {
// Quaternion of an orthonormal rotation matrix given by its elements (row, column).
inline Quaternion QuaternionFromRotation(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                                         float m21, float m22) {
    Quaternion q;
    float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}
// Quaternion of the rotation whose columns are the orthonormal axes x, y, z.
inline Quaternion QuaternionFromBasis(const Vector3& x, const Vector3& y, const Vector3& z) {
    return QuaternionFromRotation(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
}  // namespace detail

inline Vector3 Quaternion::eulerAngles() const {
    // Rotation matrix of the normalized quaternion, in double for accuracy near the poles.
    double n = double(x) * x + double(y) * y + double(z) * z + double(w) * w;
    if (n == 0.0) return Vector3::zero();
    double s = 2.0 / n;
    double qx = x, qy = y, qz = z, qw = w;
    double m00 = 1.0 - s * (qy * qy + qz * qz);
    double m02 = s * (qx * qz + qw * qy);
    double m10 = s * (qx * qy + qw * qz);
    double m11 = 1.0 - s * (qx * qx + qz * qz);
    double m12 = s * (qy * qz - qw * qx);
    double m20 = s * (qx * qz - qw * qy);
    double m22 = 1.0 - s * (qx * qx + qy * qy);
    // R = Ry * Rx * Rz: m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x),
    // m10 = cos(x)sin(z), m11 = cos(x)cos(z).
    double sx = -m12;
    if (sx > 1.0) sx = 1.0;
    if (sx < -1.0) sx = -1.0;
    double ex, ey, ez;
    ex = std::asin(sx);
    if (std::fabs(sx) < 0.9999999) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold Z into Y.
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    constexpr double kRad2Deg = 57.295779513082320876798;
    auto positive = [](double deg) {
        float f = static_cast<float>(deg);
        if (f < 0.0f) f += 360.0f;
        if (f >= 360.0f) f -= 360.0f;
        return f;
    };
    return {positive(ex * kRad2Deg), positive(ey * kRad2Deg), positive(ez * kRad2Deg)};
}

inline void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    float cw = Maths::Clamp(q.w, -1.0f, 1.0f);
    float rad = 2.0f * std::acos(cw);
    float sinHalf = std::sqrt(Maths::Max(0.0f, 1.0f - cw * cw));
    if (sinHalf < 1e-6f) {  // no rotation (0) or a full turn (360): any axis
        angle = rad * Maths::Rad2Deg;
        axis = Vector3::right();
        return;
    }
    angle = rad * Maths::Rad2Deg;
    axis = Vector3(q.x / sinHalf, q.y / sinHalf, q.z / sinHalf);
}

inline Quaternion Quaternion::FromToRotation(const Vector3& fromDirection, const Vector3& toDirection) {
    float fromMag = fromDirection.magnitude(), toMag = toDirection.magnitude();
    if (fromMag < Vector3::kEpsilon || toMag < Vector3::kEpsilon) return identity();
    Vector3 from = fromDirection / fromMag;
    Vector3 to = toDirection / toMag;
    float d = Vector3::Dot(from, to);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite: half turn about an axis orthogonal to from, chosen from the
        // basis axis of from's smallest component.
        Vector3 basis;
        float ax = std::fabs(from.x), ay = std::fabs(from.y), az = std::fabs(from.z);
        if (ax < ay) basis = (ax < az) ? Vector3::right() : Vector3::forward();
        else basis = (ay < az) ? Vector3::up() : Vector3::forward();
        Vector3 axis = Vector3::Normalize(Vector3::Cross(basis, from));
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    Vector3 c = Vector3::Cross(from, to);
    float s = std::sqrt((1.0f + d) * 2.0f);
    float inv = 1.0f / s;
    return Normalize({c.x * inv, c.y * inv, c.z * inv, s * 0.5f});
}

inline Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    float fMag = forward.magnitude();
    if (fMag < Vector3::kEpsilon) return identity();
    Vector3 z = forward / fMag;
    Vector3 x = Vector3::Cross(upwards, z);
    float xMag = x.magnitude();
    if (xMag < Vector3::kEpsilon) {
        // Up parallel to forward: fall back to the shortest turn from Z.
        return FromToRotation(Vector3::forward(), z);
    }
    x /= xMag;
    Vector3 y = Vector3::Cross(z, x);
    return detail::QuaternionFromBasis(x, y, z);
}

inline Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float cosTheta = Dot(a, b);
    Quaternion end = b;
    if (cosTheta < 0.0f) {
        cosTheta = -cosTheta;
        end = {-b.x, -b.y, -b.z, -b.w};
    }
    float k0, k1;
    if (cosTheta > 0.9995f) {
        k0 = 1.0f - t;
        k1 = t;
    } else {
        float theta = std::acos(Maths::Min(cosTheta, 1.0f));
        float sinTheta = std::sin(theta);
        k0 = std::sin((1.0f - t) * theta) / sinTheta;
        k1 = std::sin(t * theta) / sinTheta;
    }
    return Normalize({a.x * k0 + end.x * k1, a.y * k0 + end.y * k1, a.z * k0 + end.z * k1, a.w * k0 + end.w * k1});
}

}  // namespace platform
