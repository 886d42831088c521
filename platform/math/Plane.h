#pragma once
// Plane n.p + distance = 0 with a unit normal.
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Plane {
    Vector3 normal;
    float distance = 0.0f;

    constexpr Plane() = default;
    // Through inPoint, facing inNormal.
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
    // Facing inNormal at signed distance d from the origin (n.p + d = 0).
    Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
    // Through a, b, c; the normal follows the winding (a, b, c) as
    // Cross(b - a, c - a): clockwise seen from the front in left-handed space.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

    void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) { *this = Plane(inNormal, inPoint); }
    void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) { *this = Plane(a, b, c); }

    constexpr void Flip() { normal = -normal; distance = -distance; }
    constexpr Plane flipped() const {
        Plane p;
        p.normal = -normal;
        p.distance = -distance;
        return p;
    }
    // Moves the plane by translation.
    constexpr void Translate(const Vector3& translation) { distance -= Vector3::Dot(normal, translation); }
    static constexpr Plane Translate(Plane plane, const Vector3& translation) {
        plane.Translate(translation);
        return plane;
    }

    // Signed: positive on the side the normal points to.
    constexpr float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
    constexpr bool GetSide(const Vector3& point) const { return Vector3::Dot(normal, point) + distance > 0.0f; }
    constexpr bool SameSide(const Vector3& a, const Vector3& b) const {
        float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
        return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
    }
    constexpr Vector3 ClosestPointOnPlane(const Vector3& point) const {
        return point - normal * (Vector3::Dot(normal, point) + distance);
    }
    // False when parallel (enter = 0) or when the plane is
    // behind the ray (enter is then the negative distance along the ray).
    bool Raycast(const Ray& ray, float& enter) const {
        float vdot = Vector3::Dot(ray.direction, normal);
        float ndot = -Vector3::Dot(ray.origin, normal) - distance;
        if (Maths::Approximately(vdot, 0.0f)) {
            enter = 0.0f;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0.0f;
    }

    // "(normal:(x, y, z), distance:d)"; format as Vector3::ToString.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Plane& p);
};

}  // namespace platform
