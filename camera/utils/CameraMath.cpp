/*
 * Converts between directions and yaw/elevation angles, smooths and remaps scalars, and finds the
 * corners of a camera's near plane. Nothing is stored here: the velocity of a damped value belongs
 * to the caller, who passes the same variable again on the next step. Yaw is 0 along +z and grows
 * towards +x in both conversions, so ToCartesian undoes ToSpherical for a unit direction.
 */
#include "camera/utils/CameraMath.h"

#include <cmath>

#include "platform/math/Maths.h"
#include "platform/math/Plane.h"
#include "platform/render/Camera.h"

namespace CameraFramework {

using platform::Maths;
using platform::Quaternion;
using platform::Vector3;

// The length of dir cancels out, so it need not be normalised: (1, 0, 1) and (2, 0, 2) both give
// yaw pi/4 and elevation 0.
void Math::ToSpherical(const Vector3& dir, float& yaw, float& elevation) {
    yaw = std::atan2(dir.x, dir.z);
    elevation = std::atan2(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z));
}

void Math::ToCartesian(float yaw, float elevation, Vector3& dir) {
    dir = Vector3(std::sin(yaw) * std::cos(elevation), std::sin(elevation), std::cos(yaw) * std::cos(elevation));
}

Vector3 Math::VectorXZ(const Vector3& v) {
    Vector3 flat(v.x, 0.0f, v.z);
    float len = flat.magnitude();
    return len <= 0.00001f ? Vector3::zero() : flat / len;
}

void Math::CorrectRotationUp(Quaternion& q) {
    Vector3 forward = q * Vector3::forward();
    q = Quaternion::LookRotation(forward, Vector3::up());
}

float Math::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    return Maths::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, dt);
}

// Damps the axes separately, so maxSpeed caps each component and not the length of the movement.
Vector3 Math::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                         float maxSpeed, float dt) {
    return Vector3(SmoothDamp(current.x, target.x, velocity.x, smoothTime, maxSpeed, dt),
                   SmoothDamp(current.y, target.y, velocity.y, smoothTime, maxSpeed, dt),
                   SmoothDamp(current.z, target.z, velocity.z, smoothTime, maxSpeed, dt));
}

// x to the power n through logarithms, so x must not be negative; x = 0 with a positive n gives 0.
float Math::ExpN(float x, float n) { return std::exp(n * std::log(x)); }

float Math::NormalizeValueInRange(float v, float min, float max) {
    // An empty or reversed range answers 1, which also keeps the division below away from zero.
    if (max <= min) return 1.0f;
    return (Maths::Clamp(v, min, max) - min) / (max - min);
}

float Math::DeNormalizeValueInRange(float v, float min, float max) { return min + Maths::Clamp01(v) * (max - min); }

// Shifts by one turn at most, so the input must lie within 3 pi of zero; 1.5 pi becomes -0.5 pi.
void Math::ToPIRange(float& angle) {
    if (angle < -Maths::PI) angle += 2.0f * Maths::PI;
    else if (angle > Maths::PI) angle -= 2.0f * Maths::PI;
}

// Target comes before current in the arguments. Min and Max stop the step at the target: from 9
// towards 10 with a step of 3 gives 10.
float Math::ConvergeToValue(float target, float current, float speed, float dt) {
    float step = speed * dt;
    if (current < target) return Maths::Min(current + step, target);
    return Maths::Max(current - step, target);
}

namespace {
// The point where three planes meet (zero when two are parallel).
Vector3 Intersection3Planes(const platform::Plane& a, const platform::Plane& b, const platform::Plane& c) {
    Vector3 n1 = a.normal, n2 = b.normal, n3 = c.normal;
    float det = Vector3::Dot(n1, Vector3::Cross(n2, n3));
    if (std::fabs(det) < 1e-12f) return Vector3::zero();
    // Points p of a plane satisfy normal dot p + distance = 0, hence the negated distances.
    return (Vector3::Cross(n2, n3) * -a.distance + Vector3::Cross(n3, n1) * -b.distance +
            Vector3::Cross(n1, n2) * -c.distance) /
           det;
}
}  // namespace

std::array<Vector3, 4> Math::GetNearPlanePoints(const platform::Camera& camera) {
    // Planes in the order left, right, bottom, top, near, far.
    auto planes = platform::GeometryUtility::CalculateFrustumPlanes(&camera);
    const auto &left = planes[0], &right = planes[1], &bottom = planes[2], &top = planes[3], &nearPlane = planes[4];
    return {Intersection3Planes(nearPlane, left, bottom), Intersection3Planes(nearPlane, left, top),
            Intersection3Planes(nearPlane, right, top), Intersection3Planes(nearPlane, right, bottom)};
}

}  // namespace CameraFramework
