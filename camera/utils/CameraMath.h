#pragma once
// Angle and vector functions of the camera framework (angles in radians unless named otherwise).
#include <array>
#include <utility>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {
class Camera;
}

namespace CameraFramework {

class Math {
public:
    // yaw = atan2(x, z); elevation = atan2(y, horizontal length).
    static void ToSpherical(const platform::Vector3& dir, float& yaw, float& elevation);
    static void ToCartesian(float yaw, float elevation, platform::Vector3& dir);
    // The horizontal part, normalised; zero when it is (almost) vertical.
    static platform::Vector3 VectorXZ(const platform::Vector3& v);
    // Removes roll: looks along q's forward with world up.
    static void CorrectRotationUp(platform::Quaternion& q);
    // Critically damped smoothing; never overshoots, a smoothing time of 0 snaps.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
    static platform::Vector3 SmoothDamp(const platform::Vector3& current, const platform::Vector3& target,
                                        platform::Vector3& velocity, float smoothTime, float maxSpeed, float dt);
    static float ExpN(float x, float n);
    static float NormalizeValueInRange(float v, float min, float max);
    static float DeNormalizeValueInRange(float v, float min, float max);
    static bool IsInRange(float v, float min, float max) { return min <= v && v <= max; }
    static void ToPIRange(float& angle);
    static float Sqr(float x) { return x * x; }
    static float ConvergeToValue(float target, float current, float speed, float dt);
    // Corners of the camera's near plane: bottom left, top left, top right, bottom right.
    static std::array<platform::Vector3, 4> GetNearPlanePoints(const platform::Camera& camera);
    template <class T>
    static void Swap(T& a, T& b) { std::swap(a, b); }
};

}  // namespace CameraFramework
