/*
 * Checks the numeric contract of the static Maths functions, from constants and rounding to
 * angles, damping and noise. Most tests compare single calls or rows of a small table with worked
 * values, and stream the inputs so that a failing row names itself. The damping tests work
 * differently: they feed the returned value and the velocity, which is passed by reference, back
 * into the next call, so every run has to start with both reset. Exact comparison is kept for
 * integers, Epsilon and repeatability, and the rest allows for float rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MathTestUtil.h"
#include "platform/math/Maths.h"

using platform::Maths;

TEST(MathsTest, Constants) {
    EXPECT_FLOAT_EQ(Maths::PI, 3.14159265f);
    EXPECT_FLOAT_EQ(Maths::Deg2Rad * 180.0f, Maths::PI);
    EXPECT_FLOAT_EQ(Maths::Rad2Deg * Maths::PI, 180.0f);
    // Compared exactly, because EXPECT_FLOAT_EQ accepts four representable steps of difference and
    // zero is only one step away from this value.
    EXPECT_EQ(Maths::Epsilon, std::numeric_limits<float>::denorm_min());
    // Done in double, since a tolerance of 1e-51 would become zero as a float.
    EXPECT_NEAR(static_cast<double>(Maths::Epsilon), 1.401298e-45, 1e-51);
    EXPECT_TRUE(std::isinf(Maths::Infinity));
    EXPECT_GT(Maths::Infinity, 0.0f);
    EXPECT_LT(Maths::NegativeInfinity, 0.0f);
}

TEST(MathsTest, AbsMinMaxSign) {
    EXPECT_EQ(Maths::Abs(-3), 3);
    EXPECT_FLOAT_EQ(Maths::Abs(-3.5f), 3.5f);
    // The sign bit is read directly because -0.0f == 0.0f is true and would hide a sign that was
    // kept.
    EXPECT_FALSE(std::signbit(Maths::Abs(-0.0f)));
    EXPECT_EQ(Maths::Min(3, 2), 2);
    EXPECT_FLOAT_EQ(Maths::Min(3.0f, 2.5f), 2.5f);
    EXPECT_FLOAT_EQ(Maths::Max(1, 2.5f), 2.5f);  // mixed promotes to float
    EXPECT_EQ(Maths::Max(1, 7, 3), 7);           // any number of arguments
    EXPECT_FLOAT_EQ(Maths::Min(4.0f, -1.0f, 2.0f, 0.5f), -1.0f);
    EXPECT_FLOAT_EQ(Maths::Min({3.0f, 1.0f, 2.0f}), 1.0f);
    EXPECT_EQ(Maths::Max({3, 9, 2}), 9);
    // An empty list has no first element to start from, so the result is defined as 0.
    EXPECT_FLOAT_EQ(Maths::Max(std::initializer_list<float>{}), 0.0f);
    // Zero counts as positive, so callers get 1 here and not 0.
    EXPECT_FLOAT_EQ(Maths::Sign(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Maths::Sign(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Maths::Sign(-0.1f), -1.0f);
}

TEST(MathsTest, Clamp) {
    EXPECT_EQ(Maths::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Maths::Clamp(-5, 0, 3), 0);
    EXPECT_FLOAT_EQ(Maths::Clamp(0.5f, 0, 1), 0.5f);  // float value with int bounds
    EXPECT_FLOAT_EQ(Maths::Clamp(2.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Maths::Clamp01(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Maths::Clamp01(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(Maths::Clamp01(0.25f), 0.25f);
    // Compiles only while Clamp stays constexpr.
    static_assert(Maths::Clamp(7, 1, 4) == 4);
}

TEST(MathsTest, RoundHalfToEven) {
    struct Row { float in; int out; };
    // Ties go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and -2.5 gives -2.
    // Rounding halves away from zero would give 1, 2, 3 and -3. The other rows are not ties and go
    // to the nearest integer.
    const Row rows[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
                        {0.4f, 0}, {0.6f, 1}, {-0.6f, -1}, {10.0f, 10}, {-3.2f, -3}};
    for (const Row& r : rows) {
        EXPECT_EQ(Maths::RoundToInt(r.in), r.out) << r.in;
        // Rounding -0.5f may yield negative zero, which this comparison treats as equal to 0.
        EXPECT_FLOAT_EQ(Maths::Round(r.in), static_cast<float>(r.out)) << r.in;
    }
    EXPECT_EQ(Maths::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Maths::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Maths::FloorToInt(2.9f), 2);
    EXPECT_EQ(Maths::CeilToInt(2.1f), 3);
    EXPECT_EQ(Maths::FloorToInt(Maths::Infinity), std::numeric_limits<int>::min());  // no UB
    EXPECT_EQ(Maths::RoundToInt(std::numeric_limits<float>::quiet_NaN()), std::numeric_limits<int>::min());
    // The lowest int is exactly representable as a float, so this valid input gives the same
    // result as the out-of-range ones above.
    EXPECT_EQ(Maths::CeilToInt(-2147483648.0f), std::numeric_limits<int>::min());
    EXPECT_FLOAT_EQ(Maths::Floor(-1.25f), -2.0f);
    EXPECT_FLOAT_EQ(Maths::Ceil(-1.25f), -1.0f);
}

TEST(MathsTest, ElementaryFunctions) {
    EXPECT_FLOAT_EQ(Maths::Sqrt(9.0f), 3.0f);
    EXPECT_FLOAT_EQ(Maths::Pow(2.0f, 10.0f), 1024.0f);
    EXPECT_FLOAT_EQ(Maths::Exp(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Maths::Log(Maths::Exp(2.0f)), 2.0f);
    // The second argument is the base: 2 to the power 3 is 8.
    EXPECT_FLOAT_EQ(Maths::Log(8.0f, 2.0f), 3.0f);
    EXPECT_FLOAT_EQ(Maths::Log10(1000.0f), 3.0f);
    EXPECT_NEAR(Maths::Sin(Maths::PI / 2), 1.0f, 1e-6f);
    EXPECT_NEAR(Maths::Cos(Maths::PI), -1.0f, 1e-6f);
    EXPECT_NEAR(Maths::Tan(Maths::PI / 4), 1.0f, 1e-6f);
    EXPECT_NEAR(Maths::Asin(1.0f), Maths::PI / 2, 1e-6f);
    EXPECT_NEAR(Maths::Acos(0.0f), Maths::PI / 2, 1e-6f);
    EXPECT_NEAR(Maths::Atan(1.0f), Maths::PI / 4, 1e-6f);
    // The y argument comes first. With y = 1 and x = -1 the angle is 135 degrees; swapped
    // arguments would give -45.
    EXPECT_NEAR(Maths::Atan2(1.0f, -1.0f), 3.0f * Maths::PI / 4, 1e-6f);
}

TEST(MathsTest, LerpFamily) {
    EXPECT_FLOAT_EQ(Maths::Lerp(0.0f, 10.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Maths::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(Maths::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Maths::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(Maths::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_FLOAT_EQ(Maths::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    // Equal ends would divide zero by zero, so the result is defined as 0.
    EXPECT_FLOAT_EQ(Maths::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(Maths::SmoothStep(0.0f, 1.0f, 0.5f), 0.5f);
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625.
    EXPECT_FLOAT_EQ(Maths::SmoothStep(0.0f, 1.0f, 0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(Maths::SmoothStep(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Maths::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // Only 1 is left to go, so the step of 3 is cut short and lands on the target.
    EXPECT_FLOAT_EQ(Maths::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Maths::MoveTowards(0.0f, -10.0f, 4.0f), -4.0f);
}

TEST(MathsTest, RepeatTable) {
    struct Row { float t, length, out; };
    // The result stays in [0, length), for negative t too: -1 with length 3 gives 2, where
    // std::fmod would give -1. A t equal to the length wraps to 0.
    const Row rows[] = {{0.0f, 3.0f, 0.0f}, {1.0f, 3.0f, 1.0f}, {3.0f, 3.0f, 0.0f}, {4.5f, 3.0f, 1.5f},
                        {-1.0f, 3.0f, 2.0f}, {-3.0f, 3.0f, 0.0f}, {370.0f, 360.0f, 10.0f}, {-10.0f, 360.0f, 350.0f}};
    for (const Row& r : rows) EXPECT_NEAR(Maths::Repeat(r.t, r.length), r.out, 1e-5f) << r.t << " " << r.length;
}

TEST(MathsTest, PingPongTable) {
    struct Row { float t, length, out; };
    // The wave repeats every 2 * length. With length 3, t = 4 is on the way back and gives 6 - 4 =
    // 2, 7.5 gives 7.5 - 6 = 1.5, and -1 mirrors to 1.
    const Row rows[] = {{0.0f, 3.0f, 0.0f}, {1.0f, 3.0f, 1.0f}, {3.0f, 3.0f, 3.0f}, {4.0f, 3.0f, 2.0f},
                        {6.0f, 3.0f, 0.0f}, {7.5f, 3.0f, 1.5f}, {-1.0f, 3.0f, 1.0f}};
    for (const Row& r : rows) EXPECT_NEAR(Maths::PingPong(r.t, r.length), r.out, 1e-5f) << r.t << " " << r.length;
}

TEST(MathsTest, DeltaAngleTable) {
    struct Row { float a, b, out; };
    // The signed shortest turn from a to b: 0 to 190 is 190 - 360 = -170, and 350 to 10 is -340 +
    // 360 = 20. Exactly half a turn stays +180.
    const Row rows[] = {{0.0f, 90.0f, 90.0f}, {90.0f, 0.0f, -90.0f}, {350.0f, 10.0f, 20.0f}, {10.0f, 350.0f, -20.0f},
                        {0.0f, 180.0f, 180.0f}, {0.0f, 190.0f, -170.0f}, {1080.0f, 90.0f, 90.0f},
                        {-720.0f, 45.0f, 45.0f}, {30.0f, 30.0f, 0.0f}};
    for (const Row& r : rows) EXPECT_NEAR(Maths::DeltaAngle(r.a, r.b), r.out, 1e-4f) << r.a << " " << r.b;
}

TEST(MathsTest, LerpAngleTable) {
    struct Row { float a, b, t, out; };
    // The result is a plus a share of the shortest turn and is not wrapped: from 350 to 10 the
    // turn is 20, so halfway is 360 and not 0. t is clamped to 0..1.
    const Row rows[] = {{0.0f, 90.0f, 0.5f, 45.0f}, {350.0f, 10.0f, 0.5f, 360.0f}, {10.0f, 350.0f, 0.5f, 0.0f},
                        {0.0f, 270.0f, 0.5f, -45.0f}, {0.0f, 90.0f, 2.0f, 90.0f}, {0.0f, 90.0f, -1.0f, 0.0f}};
    for (const Row& r : rows)
        EXPECT_NEAR(Maths::LerpAngle(r.a, r.b, r.t), r.out, 1e-4f) << r.a << " " << r.b << " " << r.t;
    EXPECT_FLOAT_EQ(Maths::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The step of 50 covers the 20 degrees left, so the target comes back as it was given, 10 and
    // not 370.
    EXPECT_FLOAT_EQ(Maths::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathsTest, Approximately) {
    EXPECT_TRUE(Maths::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Maths::Approximately(1.0f, 1.0001f));
    EXPECT_TRUE(Maths::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Maths::Approximately(0.0f, 1e-30f));
    // The tolerance grows with the size of the values: 0.5 apart passes at a million, while 0.0001
    // apart fails at 1.
    EXPECT_TRUE(Maths::Approximately(1e6f, 1e6f + 0.5f));
}

TEST(MathsTest, SmoothDampReachesTarget) {
    float current = 0.0f, velocity = 0.0f;
    const float dt = 1.0f / 60.0f;
    // 600 steps make ten seconds, many times the smoothing time of 0.3.
    for (int i = 0; i < 600; ++i) current = Maths::SmoothDamp(current, 10.0f, velocity, 0.3f, Maths::Infinity, dt);
    EXPECT_NEAR(current, 10.0f, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-2f);

    // Never overshoots, and is monotone toward the target.
    current = 0.0f;
    velocity = 0.0f;
    float prev = current;
    for (int i = 0; i < 120; ++i) {
        current = Maths::SmoothDamp(current, 5.0f, velocity, 0.2f, Maths::Infinity, dt);
        EXPECT_LE(current, 5.0f);
        EXPECT_GE(current, prev);
        prev = current;
    }

    // maxSpeed caps the speed.
    current = 0.0f;
    velocity = 0.0f;
    for (int i = 0; i < 10; ++i) {
        float before = current;
        current = Maths::SmoothDamp(current, 1000.0f, velocity, 0.1f, 2.0f, dt);
        // At speed 2 a frame may cover 2 / 60, about 0.033; the extra one percent and 1e-5 absorb
        // rounding.
        EXPECT_LE(current - before, 2.0f * dt * 1.01f + 1e-5f);
    }

    // A paused frame (deltaTime 0) neither moves nor produces NaN.
    current = 3.0f;
    velocity = 0.0f;
    // Already on its target, so a velocity worked out as distance over time would be 0 / 0 here.
    EXPECT_FLOAT_EQ(Maths::SmoothDamp(current, 3.0f, velocity, 0.3f, Maths::Infinity, 0.0f), 3.0f);
    EXPECT_FALSE(std::isnan(velocity));
}

TEST(MathsTest, SmoothDampAngleTakesShortWay) {
    float current = 350.0f, velocity = 0.0f;
    for (int i = 0; i < 600; ++i)
        current = Maths::SmoothDampAngle(current, 10.0f, velocity, 0.2f, Maths::Infinity, 1.0f / 60.0f);
    // Compared as an angle because current ends near 370, a full turn away from the 10 asked for.
    EXPECT_NEAR(Maths::DeltaAngle(current, 10.0f), 0.0f, 1e-2f);
    EXPECT_GT(current, 350.0f);  // went up through 360, not down through 180
}

TEST(MathsTest, PowersOfTwo) {
    EXPECT_TRUE(Maths::IsPowerOfTwo(1));
    EXPECT_TRUE(Maths::IsPowerOfTwo(64));
    // Zero needs its own check, since the usual n & (n - 1) test alone would accept it.
    EXPECT_FALSE(Maths::IsPowerOfTwo(0));
    EXPECT_FALSE(Maths::IsPowerOfTwo(12));
    EXPECT_EQ(Maths::NextPowerOfTwo(7), 8);
    EXPECT_EQ(Maths::NextPowerOfTwo(139), 256);
    EXPECT_EQ(Maths::NextPowerOfTwo(256), 256);
    EXPECT_EQ(Maths::NextPowerOfTwo(1), 1);
    EXPECT_EQ(Maths::ClosestPowerOfTwo(7), 8);
    EXPECT_EQ(Maths::ClosestPowerOfTwo(19), 16);
    EXPECT_EQ(Maths::ClosestPowerOfTwo(24), 32);  // tie goes up
}

TEST(MathsTest, GammaLinear) {
    EXPECT_FLOAT_EQ(Maths::GammaToLinearSpace(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Maths::GammaToLinearSpace(1.0f), 1.0f);
    // The tolerance is tight enough to tell the sRGB curve from a plain power of 2.2, which gives
    // about 0.2176.
    EXPECT_NEAR(Maths::GammaToLinearSpace(0.5f), 0.214041f, 1e-5f);
    EXPECT_NEAR(Maths::LinearToGammaSpace(0.214041f), 0.5f, 1e-4f);
    for (float v = 0.0f; v <= 1.0f; v += 0.05f)
        EXPECT_NEAR(Maths::LinearToGammaSpace(Maths::GammaToLinearSpace(v)), v, 1e-4f) << v;
}

TEST(MathsTest, PerlinNoiseRangeAndContinuity) {
    // Each starts at the opposite end of the range, so the first sample replaces both.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            // x runs from -7 to about 20.3, so cells on both sides of zero are sampled.
            float x = i * 0.137f - 7.0f, y = j * 0.091f + 3.0f;
            float n = Maths::PerlinNoise(x, y);
            // ASSERT ends the test at the first bad sample instead of reporting up to 40,000 of
            // them.
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            // A step of 0.001 may change the value by at most 0.01, so a jump at a cell border
            // would show up here.
            EXPECT_NEAR(Maths::PerlinNoise(x + 1e-3f, y), n, 0.01f);
        }
    }
    EXPECT_LT(lo, 0.25f);  // actually varies
    EXPECT_GT(hi, 0.75f);
    EXPECT_FLOAT_EQ(Maths::PerlinNoise(3.0f, 5.0f), 0.5f);  // lattice points
    // Exact equality: the same input must give the same bits, whatever was sampled before.
    EXPECT_EQ(Maths::PerlinNoise(1.3f, 2.7f), Maths::PerlinNoise(1.3f, 2.7f));
    for (int i = 0; i < 1000; ++i) {
        float n = Maths::PerlinNoise1D(i * 0.071f - 20.0f);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
    }
}
