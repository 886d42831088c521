/*
 * Checks the random generator for repeatable sequences, range limits and the shape of its
 * geometric samples. The generator is reached through static calls and keeps state between them,
 * so each test seeds it first and does not depend on which test ran before. Every draw advances
 * that state, which makes the number and order of calls part of what is compared.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Random.h"

using platform::Quaternion;
using platform::Random;
using platform::Vector2;
using platform::Vector3;

TEST(MathRandomTest, DeterministicForSeed) {
    Random::InitState(1234);
    std::vector<float> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random::value());
    int ia = Random::Range(0, 1000);
    Random::InitState(1234);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::value(), a[static_cast<size_t>(i)]);
    // This matches only because the same 50 values were drawn since seeding. An extra draw in
    // either pass would shift the sequence.
    EXPECT_EQ(Random::Range(0, 1000), ia);
    Random::InitState(4321);
    bool differs = false;
    for (int i = 0; i < 50; ++i) differs |= Random::value() != a[static_cast<size_t>(i)];
    EXPECT_TRUE(differs);
    // State save and restore replays.
    Random::State s = Random::state();
    float x = Random::value();
    Random::set_state(s);
    EXPECT_EQ(Random::value(), x);
}

TEST(MathRandomTest, IntRangeExcludesMax) {
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // The possible values are -2, -1, 0, 1 and 2, and 2000 draws are ample to see them all.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // A reversed integer range returns its first argument, unlike the float overload, which
    // accepts the ends in either order.
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(0, 1), 0);
    for (int i = 0; i < 100; ++i) {
        // The span is 2^32 - 1 and does not fit in an int, so computing max - min in signed
        // arithmetic would overflow.
        int v = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        EXPECT_LT(v, std::numeric_limits<int>::max());
    }
}

TEST(MathRandomTest, FloatRangeIncludesBothEnds) {
    Random::InitState(99);
    // Each starts at the opposite end of the range, so the first draw replaces them.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float r = Random::Range(-3.0f, 2.0f);
        ASSERT_GE(r, -3.0f);
        ASSERT_LE(r, 2.0f);
    }
    // For a uniform source, the chance that 20000 draws miss the lowest thousandth is about e^-20,
    // and the fixed seed makes the outcome repeatable.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_FLOAT_EQ(Random::Range(4.0f, 4.0f), 4.0f);
    float rev = Random::Range(2.0f, -2.0f);  // either order
    EXPECT_GE(rev, -2.0f);
    EXPECT_LE(rev, 2.0f);
}

TEST(MathRandomTest, GeometricSamples) {
    Random::InitState(5);
    Vector3 mean = Vector3::zero();
    for (int i = 0; i < 5000; ++i) {
        Vector3 s = Random::onUnitSphere();
        ASSERT_NEAR(s.magnitude(), 1.0f, 1e-5f);
        mean += s;
        ASSERT_LE(Random::insideUnitSphere().magnitude(), 1.0f + 1e-5f);
        ASSERT_LE(Random::insideUnitCircle().magnitude(), 1.0f + 1e-5f);
        Quaternion q = Random::rotationUniform();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        Quaternion r = Random::rotation();
        ASSERT_NEAR(Quaternion::Dot(r, r), 1.0f, 1e-5f);
    }
    // The mean of 5000 independent unit vectors is typically about 1 / sqrt(5000) = 0.014 long, so
    // 0.05 leaves room while still catching a lopsided distribution.
    EXPECT_LT((mean / 5000.0f).magnitude(), 0.05f);  // roughly centred
    // Hue is free while saturation, value and alpha are pinned by equal ends. With value 1, the
    // largest colour component is 1 whatever the hue.
    platform::Color c = Random::ColorHSV(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(c.maxColorComponent(), 1.0f);
}
