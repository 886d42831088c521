/*
 * Collects stateless scalar helpers, some of them for mixed arithmetic types. The angle functions
 * work in degrees and build on each other: Repeat wraps a value, DeltaAngle makes it the shortest
 * signed turn, and the angle versions of moving and damping use that turn to place the target near
 * the current angle. The trigonometric wrappers take radians, so degrees must be multiplied by
 * Deg2Rad first. The damping functions keep their velocity in a variable the caller owns and must
 * pass again on the next call.
 */
#pragma once
// Scalar math helpers.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace platform {

namespace detail {
// Restricts the templates below to built-in number types, so a class type such as a vector is
// rejected at the call.
template <class T>
concept MathArithmetic = std::is_arithmetic_v<T>;

// Mixed-type Min/Max/Clamp/Abs: all integral -> their common integer type,
// otherwise float (int literals promote to float).
template <class... Ts>
using MathsResult = std::conditional_t<(std::is_integral_v<Ts> && ...), std::common_type_t<Ts...>, float>;
}  // namespace detail

struct Maths {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    // Smallest positive float (denormal).
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // ---- basic --------------------------------------------------------
    template <detail::MathArithmetic T>
    static constexpr detail::MathsResult<T> Abs(T v) {
        using R = detail::MathsResult<T>;
        R r = static_cast<R>(v);
        return r <= R(0) ? R(0) - r : r;  // -0 gives +0
    }

    template <detail::MathArithmetic A, detail::MathArithmetic B, detail::MathArithmetic... Rest>
    static constexpr detail::MathsResult<A, B, Rest...> Min(A a, B b, Rest... rest) {
        using R = detail::MathsResult<A, B, Rest...>;
        // Both values are converted before comparing, so Min(1, 2.5f) compares floats and returns
        // 1.0f, while all-int calls stay int. A double is narrowed to float.
        R m = static_cast<R>(a) < static_cast<R>(b) ? static_cast<R>(a) : static_cast<R>(b);
        ((m = static_cast<R>(rest) < m ? static_cast<R>(rest) : m), ...);
        return m;
    }
    template <detail::MathArithmetic A, detail::MathArithmetic B, detail::MathArithmetic... Rest>
    static constexpr detail::MathsResult<A, B, Rest...> Max(A a, B b, Rest... rest) {
        using R = detail::MathsResult<A, B, Rest...>;
        // If either value is NaN the comparison fails and b is taken.
        R m = static_cast<R>(a) > static_cast<R>(b) ? static_cast<R>(a) : static_cast<R>(b);
        ((m = static_cast<R>(rest) > m ? static_cast<R>(rest) : m), ...);
        return m;
    }
    // Empty lists give 0.
    static constexpr float Min(std::initializer_list<float> values) {
        // Must come first, because reading *begin() of an empty list is undefined.
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values) if (v < m) m = v;
        return m;
    }
    static constexpr int Min(std::initializer_list<int> values) {
        if (values.size() == 0) return 0;
        int m = *values.begin();
        for (int v : values) if (v < m) m = v;
        return m;
    }
    static constexpr float Max(std::initializer_list<float> values) {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values) if (v > m) m = v;
        return m;
    }
    static constexpr int Max(std::initializer_list<int> values) {
        if (values.size() == 0) return 0;
        int m = *values.begin();
        for (int v : values) if (v > m) m = v;
        return m;
    }

    // 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    template <detail::MathArithmetic V, detail::MathArithmetic A, detail::MathArithmetic B>
    static constexpr detail::MathsResult<V, A, B> Clamp(V value, A min, B max) {
        using R = detail::MathsResult<V, A, B>;
        R v = static_cast<R>(value);
        // min is tested first, so it wins for a value below it even if max is smaller. NaN fails
        // both tests and passes through.
        if (v < static_cast<R>(min)) v = static_cast<R>(min);
        else if (v > static_cast<R>(max)) v = static_cast<R>(max);
        return v;
    }
    // NaN fails both comparisons and is returned as it is, so it also passes through Lerp and the
    // other callers.
    static constexpr float Clamp01(float value) {
        if (value < 0.0f) return 0.0f;
        if (value > 1.0f) return 1.0f;
        return value;
    }

    // ---- elementary functions --------------------------------------------
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float power) { return std::exp(power); }
    static float Log(float f) { return std::log(f); }
    // Change of base: Log(8, 2) is about 3. A base of 1 divides by zero.
    static float Log(float f, float p) { return std::log(f) / std::log(p); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    // ---- rounding ------------------------------------------------------------
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // Halves round to the even neighbour (banker's rounding).
    static float Round(float f) {
        // Looks at the remainder instead of adding 0.5 and flooring, because 0.49999997f + 0.5f
        // already rounds up to 1 in float.
        float r = std::floor(f);
        float diff = f - r;  // exact for floats
        if (diff > 0.5f) {
            r += 1.0f;
        } else if (diff == 0.5f) {
            // An odd floor moves up to the even neighbour: 2.5 stays at 2, 3.5 becomes 4 and -2.5
            // becomes -2.
            if (std::fmod(r, 2.0f) != 0.0f) r += 1.0f;
        }
        return r;
    }
    // Out of int range or NaN gives INT_MIN, the value an unchecked conversion gives on x86.
    static int FloorToInt(float f) { return ToInt(std::floor(f)); }
    static int CeilToInt(float f) { return ToInt(std::ceil(f)); }
    static int RoundToInt(float f) { return ToInt(Round(f)); }

    // ---- interpolation -------------------------------------------------------
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    // The result at t = 1 can miss b through rounding when a is far larger in magnitude.
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static constexpr float InverseLerp(float a, float b, float value) {
        // Also works for a descending range: a = 10, b = 0 and value 2.5 give 0.75. Equal ends
        // skip the division by zero.
        if (a != b) return Clamp01((value - a) / (b - a));
        return 0.0f;
    }
    static float LerpAngle(float a, float b, float t) {
        // Takes the short way round: from 350 to 10 the delta is 20, so t = 0.5 gives 360. The
        // result is not wrapped back.
        float delta = Repeat(b - a, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return a + delta * Clamp01(t);
    }
    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        // Returning target itself when it is within reach prevents overshoot and makes arrival
        // exact. A negative maxDelta moves away from target.
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float deltaAngle = DeltaAngle(current, target);
        // Within reach, the caller's own target is returned, even if it lies a full turn away: 358
        // towards 2 with maxDelta 5 gives 2, not 362.
        if (-maxDelta < deltaAngle && deltaAngle < maxDelta) return target;
        target = current + deltaAngle;
        return MoveTowards(current, target, maxDelta);
    }
    // Shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        // From 10 to 350 the wrapped difference is 340, which becomes -20. A difference of exactly
        // 180 stays positive.
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    // t wrapped into [0, length].
    static float Repeat(float t, float length) {
        // floor makes negative values wrap upwards: Repeat(-30, 360) gives 330. The clamp catches
        // rounding that lands just outside the range. A length of 0 gives NaN.
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    static float PingPong(float t, float length) {
        // One full cycle is twice the length, up and back down: with length 3, t = 4 gives 3 - |4
        // - 3| = 2.
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    static constexpr float SmoothStep(float from, float to, float t) {
        // t is a fraction of the way, not a position between from and to: from 0 to 10 at t = 0.25
        // gives 1.5625.
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    static constexpr bool Approximately(float a, float b) {
        // The tolerance is a millionth of the larger magnitude, so 1 and 1.0000005 match. Against
        // zero it shrinks with the other value, so 0 and 0.000001 do not match.
        return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    // Critically damped spring toward target. The game
    // passes Time::deltaTime itself; use Infinity for an unlimited maxSpeed.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
        // The lower bound keeps the division for omega finite when smoothTime is zero or negative.
        smoothTime = Max(0.0001f, smoothTime);
        float omega = 2.0f / smoothTime;
        float x = omega * deltaTime;
        // Approximates e^-x without calling std::exp; at x = 1 it gives 1 / 2.715, close to 1 / e.
        float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = current - target;
        float originalTo = target;
        float maxChange = maxSpeed * smoothTime;
        // Limits speed by limiting the distance the spring sees: maxSpeed 10 with smoothTime 0.5
        // allows at most 5 units.
        change = Clamp(change, -maxChange, maxChange);
        // Moves the working target to match the limited distance; originalTo keeps the real goal
        // for the overshoot test.
        target = current - change;
        // Must be computed before currentVelocity is overwritten, since both the new velocity and
        // the output use the old one.
        float temp = (currentVelocity + omega * change) * deltaTime;
        currentVelocity = (currentVelocity - omega * temp) * exp;
        float output = target + (change + temp) * exp;
        // Both sides agree when the output has passed the goal in the direction of travel; it then
        // snaps to the goal and stops.
        if ((originalTo - current > 0.0f) == (output > originalTo)) {
            output = originalTo;
            currentVelocity = 0.0f;  // (output - originalTo) / deltaTime, without 0/0 when paused
        }
        return output;
    }
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime) {
        // Rewrites target as the equivalent angle within half a turn: from 350 to 10 it becomes
        // 370, so the spring never goes the long way round.
        target = current + DeltaAngle(current, target);
        return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
    }

    // ---- powers of two -------------------------------------------------------
    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    static constexpr int NextPowerOfTwo(int value) {
        // Subtracting 1 first lets an exact power map to itself. The shifts then fill every bit
        // below the highest one: 20 becomes 19, then 31, and finally 32. Unsigned arithmetic lets
        // 0 wrap round and come back as 0.
        std::uint32_t v = static_cast<std::uint32_t>(value) - 1u;
        v |= v >> 16;
        v |= v >> 8;
        v |= v >> 4;
        v |= v >> 2;
        v |= v >> 1;
        return static_cast<int>(v + 1u);
    }
    static constexpr int ClosestPowerOfTwo(int value) {
        int nextPower = NextPowerOfTwo(value);
        int prevPower = nextPower >> 1;
        // A tie goes up: 20 is nearer to 16 than to 32, but 24 is 8 from both and returns 32.
        if (value - prevPower < nextPower - value) return prevPower;
        return nextPower;
    }

    // ---- colour space --------------------------------------------------------
    static float GammaToLinearSpace(float value) {
        // Short linear part of the sRGB curve near black; negative input also takes this branch
        // and stays negative.
        if (value <= 0.04045f) return value / 12.92f;
        if (value < 1.0f) return std::pow((value + 0.055f) / 1.055f, 2.4f);
        // From 1 upwards a plain 2.2 power is used, which gives exactly 1 at 1.
        return std::pow(value, 2.2f);
    }
    static float LinearToGammaSpace(float value) {
        if (value <= 0.0f) return 0.0f;
        if (value <= 0.0031308f) return 12.92f * value;
        // The exponent is 1 / 2.4, undoing the power in GammaToLinearSpace; the last branch
        // likewise uses 1 / 2.2.
        if (value < 1.0f) return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
        return std::pow(value, 0.45454545f);
    }

    // ---- noise ---------------------------------------------------------------
    // 2D gradient (Perlin) noise, in [0, 1], 0.5 at integer lattice points.
    static float PerlinNoise(float x, float y);
    // 1D gradient noise in [0, 1].
    static float PerlinNoise1D(float x);

private:
    static constexpr int ToInt(float integral) {
        // 2^31 is exact in float; every float below it in magnitude fits.
        if (integral >= -2147483648.0f && integral < 2147483648.0f) return static_cast<int>(integral);
        // NaN fails both comparisons and ends here too, so the undefined float-to-int cast is
        // never reached.
        return std::numeric_limits<int>::min();
    }
};

}  // namespace platform
