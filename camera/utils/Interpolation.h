#pragma once
// Interpolation curves of the camera framework. t is not clamped unless a function says so.
#include <cmath>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace CameraFramework {

class Interpolation {
public:
    template <class T>
    static T Lerp(const T& a, const T& b, float t) { return a * (1.0f - t) + b * t; }

    // Smooth step s = 3t^2 - 2t^3.
    template <class T>
    static T LerpS(const T& a, const T& b, float t) {
        float s = 3.0f * t * t - 2.0f * t * t * t;
        return a * (1.0f - s) + b * s;
    }
    // s = t + t^2 - t^3: rises fast and flattens near the end (parameter-set transitions).
    template <class T>
    static T LerpS2(const T& a, const T& b, float t) {
        float s = t + t * t - t * t * t;
        return a * (1.0f - s) + b * s;
    }
    // g = (1 - t)^2 (1 + t): b at t = 0, a at t = 1 (the shake fades).
    template <class T>
    static T LerpS3(const T& a, const T& b, float t) {
        float g = 1.0f - t - t * t + t * t * t;
        return a * (1.0f - g) + b * g;
    }
    static float LerpExpN(float a, float b, float t, float n) {
        float tn = std::exp(n * std::log(t));
        return a * (1.0f - tn) + b * tn;
    }
    static float EaseInOutCubic(float t, float b, float c, float d) {
        float u = t / (d / 2.0f);
        if (u < 1.0f) return c / 2.0f * u * u * u + b;
        u -= 2.0f;
        return c / 2.0f * (u * u * u + 2.0f) + b;
    }
    static platform::Vector3 Cubic(const platform::Vector3& p0, const platform::Vector3& p1, const platform::Vector3& p2,
                                   const platform::Vector3& p3, float t) {
        platform::Vector3 a0 = p3 - p2 - p0 + p1;
        platform::Vector3 a1 = p0 - p1 - a0;
        platform::Vector3 a2 = p2 - p0;
        const platform::Vector3& a3 = p1;
        return a0 * (t * t * t) + a1 * (t * t) + a2 * t + a3;
    }
    // The spline through p1 and p2 with tension 0.5.
    static platform::Vector3 CatmullRom(const platform::Vector3& p0, const platform::Vector3& p1, const platform::Vector3& p2,
                                        const platform::Vector3& p3, float t) {
        float t2 = t * t, t3 = t2 * t;
        return ((p1 * 2.0f) + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
               0.5f;
    }
    // A step of at most speed * time from current towards target.
    static float InterpolateTowards(float current, float target, float speed, float time) {
        float step = speed * time;
        if (current < target) return current + step > target ? target : current + step;
        return current - step < target ? target : current - step;
    }
};

}  // namespace CameraFramework
