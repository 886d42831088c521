/*
 * Checks quaternion construction, conversion, interpolation and comparison, with angles in
 * degrees. Rotations are mostly compared by their effect on a vector or through SameRotation,
 * because q and -q turn vectors identically and several Euler triples can describe one rotation.
 * Products apply the right operand first. Degenerate input, such as zero vectors or opposite
 * directions, is covered beside the ordinary cases, since each needs a defined result instead of
 * NaN.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/math/Quaternion.h"

using mathtest::Near3;
using mathtest::SameRotation;
using platform::Maths;
using platform::Quaternion;
using platform::Vector3;

TEST(MathQuaternionTest, IdentityAndDefault) {
    Quaternion id = Quaternion::identity();
    EXPECT_TRUE(id.Equals({0, 0, 0, 1}));
    // The default is identity and not four zeros, so a freshly declared quaternion is already a
    // valid rotation.
    EXPECT_TRUE(Quaternion().Equals(id));
    EXPECT_TRUE(Near3(id * Vector3(1, 2, 3), {1, 2, 3}, 0));
    EXPECT_TRUE(Near3(id.eulerAngles(), Vector3::zero(), 0));
}

TEST(MathQuaternionTest, EulerYawTurnsForwardToRightLeftHanded) {
    EXPECT_TRUE(Near3(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right(), 1e-6f));
    EXPECT_TRUE(Near3(Quaternion::Euler(0, 90, 0) * Vector3::right(), Vector3::back(), 1e-6f));
    // Positive pitch looks down: forward goes to -Y.
    EXPECT_TRUE(Near3(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down(), 1e-6f));
    // Positive roll turns right to up.
    EXPECT_TRUE(Near3(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up(), 1e-6f));
}

TEST(MathQuaternionTest, EulerOrderIsZThenXThenY) {
    // The rightmost factor acts first: roll by 70, then pitch by 25, then yaw by 40.
    Quaternion composed = Quaternion::Euler(0, 40, 0) * Quaternion::Euler(25, 0, 0) * Quaternion::Euler(0, 0, 70);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(25, 40, 70), composed, 1e-6f));
    EXPECT_TRUE(SameRotation(Quaternion::Euler(Vector3(25, 40, 70)), composed, 1e-6f));
}

TEST(MathQuaternionTest, EulerRoundTrip) {
    EXPECT_TRUE(Near3(Quaternion::Euler(30, 45, 60).eulerAngles(), {30, 45, 60}, 1e-3f));
    // Yaw and roll may read back anywhere in the circle, so 200 and 300 survive unchanged, while
    // pitch has to stay within a quarter turn of level to do so.
    EXPECT_TRUE(Near3(Quaternion::Euler(10, 200, 300).eulerAngles(), {10, 200, 300}, 1e-3f));
    // Negative inputs read back in [0, 360).
    EXPECT_TRUE(Near3(Quaternion::Euler(-30, -45, -60).eulerAngles(), {330, 315, 300}, 1e-3f));
    EXPECT_TRUE(Near3(Quaternion::Euler(0, -90, 0).eulerAngles(), {0, 270, 0}, 1e-3f));
    EXPECT_TRUE(Near3(Quaternion::Euler(0, 450, 0).eulerAngles(), {0, 90, 0}, 1e-3f));
    // Tiny negative angles wrap to just below 360 or to 0, never negative or 360.
    Vector3 e = Quaternion::Euler(0, -1e-6f, 0).eulerAngles();
    EXPECT_GE(e.y, 0.0f);
    EXPECT_LT(e.y, 360.0f);
    // Pitch beyond 90 is re-expressed; the rotation must survive.
    for (float x = -170.0f; x <= 170.0f; x += 37.0f) {
        for (float y = -170.0f; y <= 170.0f; y += 41.0f) {
            for (float z = -170.0f; z <= 170.0f; z += 43.0f) {
                Quaternion q = Quaternion::Euler(x, y, z);
                Vector3 r = q.eulerAngles();
                for (float c : {r.x, r.y, r.z}) {
                    EXPECT_GE(c, 0.0f);
                    EXPECT_LT(c, 360.0f);
                }
                // The angles themselves may differ from the input: pitch 126 is the same rotation
                // as pitch 54 with yaw and roll each turned by 180. Only the rebuilt rotation is
                // comparable.
                EXPECT_TRUE(SameRotation(Quaternion::Euler(r), q, 1e-5f)) << x << " " << y << " " << z;
            }
        }
    }
    // Gimbal lock keeps the rotation.
    Quaternion g = Quaternion::Euler(90, 30, 20);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(g.eulerAngles()), g, 1e-5f));
    EXPECT_NEAR(g.eulerAngles().x, 90.0f, 1e-2f);
    Quaternion s;
    s.set_eulerAngles({0, 90, 0});
    EXPECT_TRUE(SameRotation(s, Quaternion::Euler(0, 90, 0)));
}

TEST(MathQuaternionTest, AngleAxis) {
    Quaternion q = Quaternion::AngleAxis(90, Vector3::up());
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 90, 0), 1e-6f));
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, Vector3::up() * 5.0f), q, 1e-6f));  // axis normalized
    // A zero axis has no direction to turn about, so the angle is ignored and identity comes back.
    EXPECT_TRUE(Quaternion::AngleAxis(45, Vector3::zero()).Equals(Quaternion::identity()));
    float angle = 0;
    Vector3 axis;
    Quaternion::AngleAxis(60, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 60.0f, 1e-3f);
    EXPECT_TRUE(Near3(axis, Vector3(1, 1, 0).normalized(), 1e-5f));
    // Identity has no axis of its own, yet the returned axis must still have unit length so that
    // callers can feed it back into AngleAxis.
    Quaternion::identity().ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 0.0f, 1e-4f);
    EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-5f);
}

TEST(MathQuaternionTest, LookRotation) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0)));
    Vector3 dir = Vector3(1, 2, 3).normalized();
    Quaternion q = Quaternion::LookRotation(dir);
    EXPECT_TRUE(Near3(q * Vector3::forward(), dir, 1e-5f));
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0.0f, 1e-5f);  // no roll
    // A horizontal right vector also fits an upside-down pose, so the up vector has to point
    // upwards as well.
    EXPECT_GT((q * Vector3::up()).y, 0.0f);
    // Custom up.
    Quaternion r = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
    EXPECT_TRUE(Near3(r * Vector3::up(), Vector3::right(), 1e-5f));
    // Zero forward gives identity; forward parallel to up still faces forward.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()).Equals(Quaternion::identity()));
    // With forward along up, the roll is undetermined, so only the facing direction is checked.
    EXPECT_TRUE(Near3(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up(), 1e-5f));
    Quaternion set;
    set.SetLookRotation(Vector3::left());
    EXPECT_TRUE(Near3(set * Vector3::forward(), Vector3::left(), 1e-5f));
}

TEST(MathQuaternionTest, FromToRotation) {
    Quaternion q = Quaternion::FromToRotation(Vector3::up(), Vector3::right());
    EXPECT_TRUE(Near3(q * Vector3::up(), Vector3::right(), 1e-6f));
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::identity()), 90.0f, 1e-3f);
    Vector3 a = Vector3(1, 2, -3).normalized(), b = Vector3(-2, 0.5f, 1).normalized();
    // The inputs are scaled by 3 and 0.5 to show that only their directions matter.
    EXPECT_TRUE(Near3(Quaternion::FromToRotation(a * 3.0f, b * 0.5f) * a, b, 1e-5f));
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(a, a), Quaternion::identity()));
    // Opposite directions: a half turn that maps exactly.
    for (Vector3 v : {Vector3::up(), Vector3::forward(), Vector3::right(), a}) {
        Quaternion h = Quaternion::FromToRotation(v, -v);
        EXPECT_TRUE(Near3(h * v, -v, 1e-5f));
        EXPECT_NEAR(Quaternion::Angle(h, Quaternion::identity()), 180.0f, 1e-2f);
    }
    EXPECT_TRUE(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()).Equals(Quaternion::identity()));
}

TEST(MathQuaternionTest, SlerpLerpRotateTowards) {
    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0), 1e-6f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b, 1e-6f));  // clamped
    // Unclamped, t = 2 carries on past b along the same arc: 90 degrees becomes 180.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0), 1e-5f));
    // Lerp and Slerp agree at the midpoint by symmetry, so yaw 45 is exact here, though not for
    // other values of t.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0), 1e-6f));
    // Normalizing leaves w unchanged, which shows that Lerp already returns a unit quaternion.
    EXPECT_NEAR(Quaternion::Lerp(a, b, 0.3f).normalized().w, Quaternion::Lerp(a, b, 0.3f).w, 1e-6f);
    // Shorter arc even when the quaternions have opposite signs.
    Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0), 1e-6f));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0), 1e-6f));
    Quaternion r = Quaternion::RotateTowards(a, b, 30.0f);
    EXPECT_NEAR(Quaternion::Angle(a, r), 30.0f, 1e-2f);
    // The allowed step of 200 exceeds the 90 degrees between them, so the result stops at b.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 200.0f), b));
}

TEST(MathQuaternionTest, InverseDotAngleEquality) {
    Quaternion q = Quaternion::Euler(20, 30, 40);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity(), 1e-6f));
    Vector3 v(1, -2, 5);
    EXPECT_TRUE(Near3(Quaternion::Inverse(q) * (q * v), v, 1e-5f));
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 70, 0)), 60.0f, 1e-3f);
    // Comparing with zero leaves almost no slack. A dot only 6e-8 below 1 would already give about
    // 0.04 degrees through acos, so near-equal rotations must report 0.
    EXPECT_FLOAT_EQ(Quaternion::Angle(q, q), 0.0f);
    EXPECT_TRUE(q == Quaternion::Euler(20, 30, 40.0001f));
    // One degree apart gives a dot of about 1 - 3.8e-5, so the tolerance of == has to be tighter
    // than that.
    EXPECT_TRUE(q != Quaternion::Euler(20, 30, 41));
    Quaternion n = Quaternion(0, 0, 0, 2).normalized();
    EXPECT_TRUE(n.Equals(Quaternion::identity()));
    // Zero length cannot be divided out, so normalizing falls back to identity.
    EXPECT_TRUE(Quaternion::Normalize(Quaternion(0, 0, 0, 0)).Equals(Quaternion::identity()));
    // Composition: rotate by b then a.
    Quaternion yaw = Quaternion::Euler(0, 90, 0), pitch = Quaternion::Euler(90, 0, 0);
    EXPECT_TRUE(Near3((yaw * pitch) * Vector3::forward(), yaw * (pitch * Vector3::forward()), 1e-6f));
    Quaternion acc = yaw;
    acc *= pitch;
    EXPECT_TRUE(SameRotation(acc, yaw * pitch));
    EXPECT_FLOAT_EQ(q[3], q.w);
    EXPECT_EQ(Quaternion(0.1f, 0.2f, 0.3f, 0.4f).ToString(), "(0.10000, 0.20000, 0.30000, 0.40000)");
}
