/*
 * Checks the two, three and four component vectors: construction, arithmetic, angles,
 * interpolation, projection, conversion and text. Memory layout and compile-time use are settled
 * by static_assert before any test runs. Most expected values are simple enough to verify by hand,
 * and the inputs include zero, opposite and overshooting cases. Where the library may choose
 * freely among several answers, only the required properties are checked. SmoothDamp is the one
 * call that carries state between steps, through the velocity passed to it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

#include "MathTestUtil.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

using mathtest::Near2;
using mathtest::Near3;
using mathtest::Near4;
using platform::Maths;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

// Together with the size checks below, this lets arrays of vectors be copied as raw bytes and read
// as tightly packed floats.
static_assert(std::is_trivially_copyable_v<Vector3>);
static_assert(sizeof(Vector3) == 3 * sizeof(float));
static_assert(sizeof(Vector4) == 4 * sizeof(float));
// Compiles only while Dot and the direction constants stay constexpr.
static_assert(Vector3::Dot(Vector3::right(), Vector3::up()) == 0.0f);

TEST(MathVector3Test, ConstructionAndStatics) {
    Vector3 d;
    EXPECT_TRUE(d.Equals(Vector3(0, 0, 0)));
    Vector3 v2(1.0f, 2.0f);
    EXPECT_EQ(v2.z, 0.0f);
    EXPECT_TRUE(Vector3::up().Equals({0, 1, 0}));
    EXPECT_TRUE(Vector3::down().Equals({0, -1, 0}));
    EXPECT_TRUE(Vector3::left().Equals({-1, 0, 0}));
    EXPECT_TRUE(Vector3::right().Equals({1, 0, 0}));
    EXPECT_TRUE(Vector3::forward().Equals({0, 0, 1}));
    EXPECT_TRUE(Vector3::back().Equals({0, 0, -1}));
    EXPECT_TRUE(Vector3::one().Equals({1, 1, 1}));
    EXPECT_TRUE(std::isinf(Vector3::positiveInfinity().x));
    EXPECT_LT(Vector3::negativeInfinity().z, 0.0f);
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    v[1] = 5.0f;
    EXPECT_EQ(v.y, 5.0f);
    // Indexing is bounds checked: 3 is one past z and throws instead of reading beyond the vector.
    EXPECT_THROW((void)v[3], std::out_of_range);
}

TEST(MathVector3Test, Arithmetic) {
    Vector3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_TRUE((a + b).Equals({5, 7, 9}));
    EXPECT_TRUE((b - a).Equals({3, 3, 3}));
    EXPECT_TRUE((a * 2.0f).Equals({2, 4, 6}));
    EXPECT_TRUE((2.0f * a).Equals({2, 4, 6}));
    EXPECT_TRUE((b / 2.0f).Equals({2, 2.5f, 3}));
    EXPECT_TRUE((-a).Equals({-1, -2, -3}));
    EXPECT_TRUE(Vector3::Scale(a, b).Equals({4, 10, 18}));
    Vector3 c = a;
    c.Scale(b);
    EXPECT_TRUE(c.Equals({4, 10, 18}));
    // Starting from (4, 10, 18), the steps give (5, 12, 21), (1, 7, 15), (2, 14, 30) and finally
    // (0.5, 3.5, 7.5).
    c += a;
    c -= b;
    c *= 2.0f;
    c /= 4.0f;
    EXPECT_TRUE(c.Equals({0.5f, 3.5f, 7.5f}));
}

TEST(MathVector3Test, ApproximateEquality) {
    Vector3 a(1, 2, 3);
    // Operator == allows a small error: a difference of 1e-6 passes and 1e-4 does not. Such
    // equality is not transitive, so it is a poor basis for hash keys.
    EXPECT_TRUE(a == Vector3(1.000001f, 2, 3));
    EXPECT_FALSE(a == Vector3(1.0001f, 2, 3));
    EXPECT_TRUE(a != Vector3(1.0001f, 2, 3));
}

TEST(MathVector3Test, MagnitudeAndNormalize) {
    Vector3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(v.sqrMagnitude(), 25.0f);
    EXPECT_TRUE(Near3(v.normalized(), {0.6f, 0.8f, 0}, 1e-6f));
    // A vector this short has no reliable direction, so normalizing gives zero rather than scaling
    // rounding noise up to unit length.
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized().Equals(Vector3::zero()));
    Vector3 w(0, 0, 2);
    w.Normalize();
    EXPECT_TRUE(Near3(w, Vector3::forward(), 1e-6f));
    EXPECT_TRUE(Near3(Vector3::Normalize({0, -7, 0}), Vector3::down(), 1e-6f));
    // The offsets are 0, 3 and 4, which gives 5.
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
}

TEST(MathVector3Test, DotCrossLeftHanded) {
    EXPECT_FLOAT_EQ(Vector3::Dot({1, 2, 3}, {4, 5, 6}), 32.0f);
    // The engine's cross: right x up = forward (in its left-handed frame).
    EXPECT_TRUE(Vector3::Cross(Vector3::right(), Vector3::up()).Equals(Vector3::forward()));
    EXPECT_TRUE(Vector3::Cross(Vector3::up(), Vector3::forward()).Equals(Vector3::right()));
    EXPECT_TRUE(Vector3::Cross(Vector3::forward(), Vector3::right()).Equals(Vector3::up()));
}

TEST(MathVector3Test, Angles) {
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::left()), 180.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {1, 1, 0}), 45.0f, 1e-4f);
    // The angle to a zero vector is undefined, and 0 is returned in place of NaN.
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
    // Seen from above (axis up), forward -> right is clockwise: positive.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
}

TEST(MathVector3Test, LerpMoveClamp) {
    Vector3 a(0, 0, 0), b(10, 20, 30);
    EXPECT_TRUE(Near3(Vector3::Lerp(a, b, 0.5f), {5, 10, 15}, 1e-6f));
    // t is clamped to 1, so the result stops at b. The unclamped version below runs on to twice
    // the distance.
    EXPECT_TRUE(Near3(Vector3::Lerp(a, b, 2.0f), b, 1e-6f));
    EXPECT_TRUE(Near3(Vector3::LerpUnclamped(a, b, 2.0f), {20, 40, 60}, 1e-5f));
    EXPECT_TRUE(Near3(Vector3::MoveTowards(a, {10, 0, 0}, 3.0f), {3, 0, 0}, 1e-6f));
    // The target is only 1 away and the step is 3, so the result lands on the target instead of
    // passing it.
    EXPECT_TRUE(Near3(Vector3::MoveTowards(a, {1, 0, 0}, 3.0f), {1, 0, 0}, 1e-6f));
    EXPECT_TRUE(Near3(Vector3::ClampMagnitude({0, 10, 0}, 2.0f), {0, 2, 0}, 1e-6f));
    EXPECT_TRUE(Near3(Vector3::ClampMagnitude({0, 1, 0}, 2.0f), {0, 1, 0}, 1e-6f));
    EXPECT_TRUE(Near3(Vector3::Min({1, 5, 3}, {4, 2, 6}), {1, 2, 3}, 0));
    EXPECT_TRUE(Near3(Vector3::Max({1, 5, 3}, {4, 2, 6}), {4, 5, 6}, 0));
}

TEST(MathVector3Test, ProjectReflect) {
    // Dividing by the squared length makes the length of the second vector irrelevant: 8 / 4 = 2,
    // and 2 * (0, 2, 0) = (0, 4, 0).
    EXPECT_TRUE(Near3(Vector3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}, 1e-6f));
    EXPECT_TRUE(Near3(Vector3::Project({3, 4, 5}, Vector3::zero()), Vector3::zero(), 0));
    EXPECT_TRUE(Near3(Vector3::ProjectOnPlane({3, 4, 5}, {0, 1, 0}), {3, 0, 5}, 1e-6f));
    // A zero normal defines no plane, so nothing is removed and the vector comes back unchanged.
    EXPECT_TRUE(Near3(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::zero()), {3, 4, 5}, 0));
    // Only the part along the normal changes sign, so y goes from -1 to 1 while x is kept.
    EXPECT_TRUE(Near3(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}, 1e-6f));
}

TEST(MathVector3Test, SlerpAndRotateTowards) {
    // Direction and length are interpolated separately: halfway between lengths 1 and 3 is 2, at
    // 45 degrees from both ends.
    Vector3 s = Vector3::Slerp(Vector3::right(), Vector3::forward() * 3.0f, 0.5f);
    EXPECT_NEAR(s.magnitude(), 2.0f, 1e-5f);  // magnitude lerps
    EXPECT_NEAR(Vector3::Angle(s, Vector3::right()), 45.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(s, Vector3::forward()), 45.0f, 1e-3f);
    EXPECT_TRUE(Near3(Vector3::Slerp(Vector3::right(), Vector3::up(), 1.5f), Vector3::up(), 1e-5f));  // clamped
    // Opposite vectors do not define a plane to turn in, so any perpendicular direction is a valid
    // midpoint. The checks ask only for unit length and a right angle.
    Vector3 opp = Vector3::Slerp(Vector3::right(), Vector3::left(), 0.5f);
    EXPECT_NEAR(opp.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(opp, Vector3::right()), 0.0f, 1e-5f);

    // The two limits work independently. The angle limit is in radians and stops the turn at 30
    // degrees of the 90, and the length limit lets the magnitude grow from 1 to 1.5 on its way to
    // 2.
    Vector3 r = Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 2.0f, 30.0f * Maths::Deg2Rad, 0.5f);
    EXPECT_NEAR(Vector3::Angle(r, Vector3::forward()), 30.0f, 1e-3f);
    EXPECT_NEAR(r.magnitude(), 1.5f, 1e-5f);
    // A limit of 10 radians is far more than the quarter turn needed, so the result must stop at
    // the target.
    Vector3 full = Vector3::RotateTowards(Vector3::forward(), Vector3::right(), 10.0f, 10.0f);
    EXPECT_TRUE(Near3(full, Vector3::right(), 1e-5f));  // no overshoot
}

TEST(MathVector3Test, SmoothDampReachesTarget) {
    // velocity is read and updated by each SmoothDamp call, so it has to live outside the loop.
    // Resetting it per step would lose the momentum that shapes the motion.
    Vector3 current = Vector3::zero(), velocity = Vector3::zero();
    Vector3 target(10, -5, 3);
    // 600 steps of 1/60 second make 10 seconds, over 30 times the smoothing time of 0.3. The
    // infinite maximum speed leaves the motion uncapped.
    for (int i = 0; i < 600; ++i)
        current = Vector3::SmoothDamp(current, target, velocity, 0.3f, Maths::Infinity, 1.0f / 60.0f);
    EXPECT_TRUE(Near3(current, target, 1e-3f));
    EXPECT_LT(velocity.magnitude(), 1e-2f);
}

TEST(MathVector3Test, OrthoNormalize) {
    Vector3 n(0, 2, 0), t(1, 1, 0), b(0, 0, 0);
    // The arguments are changed in place and their order gives priority: n keeps its direction,
    // then t loses its part along n, turning (1, 1, 0) into (1, 0, 0).
    Vector3::OrthoNormalize(n, t, b);
    EXPECT_TRUE(Near3(n, Vector3::up(), 1e-6f));
    EXPECT_TRUE(Near3(t, Vector3::right(), 1e-6f));
    // b came in as zero, so a direction had to be supplied for it. Its sign is left open, and only
    // unit length and right angles to the other two are required.
    EXPECT_NEAR(b.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(b, n), 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(b, t), 0.0f, 1e-5f);
}

TEST(MathVector3Test, ConversionsAndText) {
    // Initializing with = compiles only while the conversion is implicit, so these lines also
    // guard against a constructor or operator becoming explicit.
    Vector2 v2 = Vector3(1, 2, 3);  // drops z
    EXPECT_TRUE(v2.Equals({1, 2}));
    Vector3 v3 = Vector2(4, 5);  // z = 0
    EXPECT_TRUE(v3.Equals({4, 5, 0}));
    Vector4 v4 = Vector3(1, 2, 3);  // w = 0
    EXPECT_TRUE(v4.Equals({1, 2, 3, 0}));
    Vector3 back = Vector4(1, 2, 3, 4);
    EXPECT_TRUE(back.Equals({1, 2, 3}));
    EXPECT_EQ(Vector3(1, 2.5f, -3).ToString(), "(1.00, 2.50, -3.00)");
    EXPECT_EQ(Vector3(1, 2.5f, -3).ToString("F1"), "(1.0, 2.5, -3.0)");
    std::ostringstream os;
    // Streaming gives the same two-decimal form as ToString without a format.
    os << Vector2(0.5f, 1);
    EXPECT_EQ(os.str(), "(0.50, 1.00)");
}

TEST(MathVector2Test, Basics) {
    Vector2 a(3, 4);
    EXPECT_FLOAT_EQ(a.magnitude(), 5.0f);
    EXPECT_TRUE((a * Vector2(2, 3)).Equals({6, 12}));  // the engine's component-wise operator
    EXPECT_TRUE((a / Vector2(3, 2)).Equals({1, 2}));
    // The perpendicular is a quarter turn counterclockwise, from +X to +Y.
    EXPECT_TRUE(Vector2::Perpendicular({1, 0}).Equals({0, 1}));
    EXPECT_NEAR(Vector2::Angle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    // In two dimensions counterclockwise is positive, so X to Y gives 90 and the reverse gives
    // -90.
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle({0, 1}, {1, 0}), -90.0f, 1e-4f);
    EXPECT_TRUE(Near2(Vector2::Reflect({1, -1}, Vector2::up()), {1, 1}, 1e-6f));
    EXPECT_TRUE(Near2(Vector2::ClampMagnitude({10, 0}, 1), {1, 0}, 1e-6f));
    EXPECT_TRUE(Near2(Vector2::MoveTowards({0, 0}, {0, 10}, 4), {0, 4}, 1e-6f));
    EXPECT_TRUE(Near2(Vector2::Lerp({0, 0}, {2, 4}, 0.5f), {1, 2}, 1e-6f));
    EXPECT_TRUE(Near2(Vector2(0, 5).normalized(), Vector2::up(), 1e-6f));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1.000001f, 2));
    EXPECT_TRUE(Vector2::Min({1, 4}, {2, 3}).Equals({1, 3}));
    EXPECT_TRUE(Vector2::Max({1, 4}, {2, 3}).Equals({2, 4}));
    Vector2 cur(0, 0), vel(0, 0);
    // vel carries over from step to step. Ten simulated seconds are 40 times the smoothing time,
    // enough to settle within the tolerance.
    for (int i = 0; i < 600; ++i) cur = Vector2::SmoothDamp(cur, {3, -4}, vel, 0.25f, Maths::Infinity, 1.0f / 60.0f);
    EXPECT_TRUE(Near2(cur, {3, -4}, 1e-3f));
}

TEST(MathVector4Test, Basics) {
    Vector4 a(1, 2, 3, 4), b(4, 3, 2, 1);
    EXPECT_TRUE((a + b).Equals({5, 5, 5, 5}));
    // The products are 4 + 6 + 6 + 4 = 20.
    EXPECT_FLOAT_EQ(Vector4::Dot(a, b), 20.0f);
    EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).magnitude(), 2.0f);
    // a and b hold the same numbers in reverse, so each midpoint is (1 + 4) / 2 or (2 + 3) / 2,
    // which is 2.5.
    EXPECT_TRUE(Near4(Vector4::Lerp(a, b, 0.5f), {2.5f, 2.5f, 2.5f, 2.5f}, 1e-6f));
    EXPECT_TRUE(Near4(Vector4(0, 0, 0, 3).normalized(), {0, 0, 0, 1}, 1e-6f));
    EXPECT_TRUE(Vector4::Scale(a, b).Equals({4, 6, 6, 4}));
    EXPECT_TRUE(a == Vector4(1, 2, 3, 4.000001f));
    // Narrowing from four components straight to two drops both z and w.
    Vector2 v2 = a;
    EXPECT_TRUE(v2.Equals({1, 2}));
}
