/*
 * Compares vectors, rotations and matrices within a tolerance and explains a mismatch in the test
 * output. The helpers return an AssertionResult instead of a bool, so EXPECT_TRUE prints both
 * operands when it fails.
 */
#pragma once
// Tolerance comparisons for the math tests.
#include <gtest/gtest.h>

#include "platform/math/Math.h"

namespace mathtest {

// The tolerance applies to each component separately, not to the distance between the points. The
// test is inclusive, so 0 demands equal values, and a NaN component fails because its comparison
// is false.
inline ::testing::AssertionResult Near3(const platform::Vector3& a, const platform::Vector3& b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToString("F6") << " vs " << b.ToString("F6") << " (tol " << tol << ")";
}

inline ::testing::AssertionResult Near2(const platform::Vector2& a, const platform::Vector2& b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToString("F6") << " vs " << b.ToString("F6") << " (tol " << tol << ")";
}

inline ::testing::AssertionResult Near4(const platform::Vector4& a, const platform::Vector4& b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToString("F6") << " vs " << b.ToString("F6") << " (tol " << tol << ")";
}

// Same rotation (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(const platform::Quaternion& a, const platform::Quaternion& b,
                                               float tol = 1e-4f) {
    // Both sides are normalized so that length does not matter, and the absolute value makes q and
    // -q agree.
    float d = std::fabs(platform::Quaternion::Dot(a.normalized(), b.normalized()));
    // The dot is the cosine of half the angle between the rotations, so tol is not in degrees:
    // 1e-4 accepts about 1.6 degrees and 1e-6 about 0.16.
    if (d >= 1.0f - tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToString("F6") << " vs " << b.ToString("F6") << " |dot| " << d;
}

inline ::testing::AssertionResult NearMatrix(const platform::Matrix4x4& a, const platform::Matrix4x4& b, float tol) {
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= so that NaN counts as a difference; a plain > would let it pass.
        // The reported index follows storage order, so element 12 is row 0, column 3.
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << " differs:\n" << a.ToString("F6") << "vs\n"
                                                 << b.ToString("F6");
    }
    return ::testing::AssertionSuccess();
}

}  // namespace mathtest
