/*
 * Checks the 4x4 matrix: storage layout, composition, inverses, projections, look-at and text.
 * Points are treated as column vectors, so in a product the rightmost matrix acts first. Expected
 * values come from hand calculation or from a second route to the same result, such as quaternion
 * arithmetic for TRS or Frustum for Perspective. The layout test pins the element order on which
 * direct access through m depends.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/math/Matrix4x4.h"

using mathtest::Near3;
using mathtest::Near4;
using mathtest::NearMatrix;
using mathtest::SameRotation;
using platform::Matrix4x4;
using platform::Quaternion;
using platform::Vector3;
using platform::Vector4;

TEST(MathMatrixTest, LayoutIsColumnMajor) {
    Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    // The flat index is column * 4 + row, so row 0 of column 3 is 3 * 4 + 0 = 12. Translation
    // therefore sits in elements 12 to 14.
    EXPECT_EQ(t.m[12], 1.0f);  // m03
    EXPECT_EQ(t.m[13], 2.0f);  // m13
    EXPECT_EQ(t.m[14], 3.0f);  // m23
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t(2, 3), 3.0f);
    EXPECT_EQ(t[12], 1.0f);
    EXPECT_TRUE(Near4(t.GetColumn(3), {1, 2, 3, 1}, 0));
    EXPECT_TRUE(Near4(t.GetRow(0), {1, 0, 0, 1}, 0));
    EXPECT_TRUE(Near3(t.GetPosition(), {1, 2, 3}, 0));
    // A default matrix is zero, not identity, so it must be filled before it is used as a
    // transform.
    Matrix4x4 z;
    EXPECT_TRUE(z.Equals(Matrix4x4::zero()));
    EXPECT_TRUE(Matrix4x4::identity().isIdentity());
    EXPECT_FALSE(t.isIdentity());
    Matrix4x4 s;
    s.SetColumn(1, {1, 2, 3, 4});
    // Row 3 crosses column 1 at (3, 1), so this later write replaces the 4 stored by SetColumn
    // with 8.
    s.SetRow(3, {9, 8, 7, 6});
    EXPECT_EQ(s(0, 1), 1.0f);
    EXPECT_EQ(s(3, 1), 8.0f);
    EXPECT_EQ(s(3, 0), 9.0f);
    // The four vectors are columns: (1, 0) is the second entry of the first vector, 2, and (0, 1)
    // is the first entry of the second, 5.
    Matrix4x4 cols({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
    EXPECT_EQ(cols(1, 0), 2.0f);
    EXPECT_EQ(cols(0, 1), 5.0f);
    EXPECT_TRUE(cols.transpose().GetRow(1).Equals({5, 6, 7, 8}));
    EXPECT_THROW((void)cols.GetColumn(4), std::out_of_range);
}

TEST(MathMatrixTest, TRSAndInverse) {
    Vector3 pos(1, 2, 3), scale(2, 3, 4);
    Quaternion rot = Quaternion::Euler(10, 20, 30);
    Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    Vector3 p(0.5f, -1, 2);
    // Scale is applied first, then rotation, then translation. Changing that order would skew or
    // displace the result because the scale is not uniform.
    EXPECT_TRUE(Near3(m.MultiplyPoint3x4(p), rot * Vector3::Scale(scale, p) + pos, 1e-5f));
    EXPECT_TRUE(Near3(m.MultiplyPoint(p), rot * Vector3::Scale(scale, p) + pos, 1e-5f));
    // Directions take the scale and rotation but skip the translation.
    EXPECT_TRUE(Near3(m.MultiplyVector(p), rot * Vector3::Scale(scale, p), 1e-5f));
    EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale), 1e-5f));
    EXPECT_TRUE(NearMatrix(m.inverse() * m, Matrix4x4::identity(), 1e-5f));
    EXPECT_TRUE(NearMatrix(m * Matrix4x4::Inverse(m), Matrix4x4::identity(), 1e-5f));
    EXPECT_TRUE(Near3(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-5f));
    // A rotation has determinant 1 and a translation adds nothing, so only the scale counts: 2 * 3
    // * 4 = 24.
    EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
    EXPECT_NEAR(Matrix4x4::Determinant(Matrix4x4::Rotate(rot)), 1.0f, 1e-5f);
    EXPECT_TRUE(Near3(m.GetPosition(), pos, 0));
    EXPECT_TRUE(Near3(m.lossyScale(), scale, 1e-5f));
    EXPECT_TRUE(SameRotation(m.rotation(), rot, 1e-6f));
    EXPECT_TRUE(m.ValidTRS());
    // One negative axis mirrors the space. The sign has to come back on x in lossyScale, so that
    // the rotation read from the matrix is still the one passed in.
    Matrix4x4 mirrored = Matrix4x4::TRS(pos, rot, {-2, 3, 4});
    EXPECT_TRUE(Near3(mirrored.lossyScale(), {-2, 3, 4}, 1e-5f));
    EXPECT_TRUE(SameRotation(mirrored.rotation(), rot, 1e-6f));
    Matrix4x4 set;
    set.SetTRS(pos, rot, scale);
    EXPECT_TRUE(NearMatrix(set, m, 0));
    // A zero scale on y makes the determinant 0. The inverse is then the zero matrix, which
    // callers can test for.
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse().Equals(Matrix4x4::zero()));  // singular
    EXPECT_TRUE(m == m);
    EXPECT_TRUE(m != Matrix4x4::identity());
}

TEST(MathMatrixTest, GeneralInverse) {
    // The bottom row is (3, 1, 2, 5) rather than (0, 0, 0, 1), so a shortcut meant for affine
    // transforms would fail here.
    Matrix4x4 a({2, 0, 1, 3}, {1, 3, 0, 1}, {0, 1, 4, 2}, {1, 2, 1, 5});
    EXPECT_TRUE(NearMatrix(a * a.inverse(), Matrix4x4::identity(), 1e-5f));
    EXPECT_TRUE(NearMatrix(a.inverse() * a, Matrix4x4::identity(), 1e-5f));
    Matrix4x4 b({1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 2}, {0, 1, 0, 1});
    EXPECT_NEAR((a * b).determinant(), a.determinant() * b.determinant(), 1e-2f);
    EXPECT_NEAR(a.transpose().determinant(), a.determinant(), 1e-3f);
    Vector4 v(1, 2, 3, 4);
    Vector4 av = a * v;
    // Each component is a row times v. Row 0 is (2, 1, 0, 1), giving 2 + 2 + 0 + 4 = 8, and row 3
    // gives 3 + 2 + 6 + 20 = 31.
    EXPECT_FLOAT_EQ(av.x, 2 * 1 + 1 * 2 + 0 * 3 + 1 * 4);
    EXPECT_FLOAT_EQ(av.w, 3 * 1 + 1 * 2 + 2 * 3 + 5 * 4);
}

TEST(MathMatrixTest, PerspectiveProjectsCentreToZero) {
    float n = 0.3f, f = 1000.0f;
    Matrix4x4 p = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, n, f);
    // OpenGL view space looks down -Z.
    Vector3 centre = p.MultiplyPoint({0, 0, -10});
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
    // After the divide by w, depth runs from -1 at the near plane to 1 at the far plane.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -n}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -f}).z, 1.0f, 1e-4f);
    // The top of the frustum (half fov 30 degrees) maps to y = 1.
    float d = 10.0f;
    EXPECT_NEAR(p.MultiplyPoint({0, d * std::tan(30.0f * platform::Maths::Deg2Rad), -d}).y, 1.0f, 1e-5f);
    // Row 3 copies -z into w, so a point 10 units ahead has clip.w = 10 and MultiplyPoint divides
    // by its depth.
    EXPECT_NEAR(p(3, 2), -1.0f, 0);
    EXPECT_NEAR(p(3, 3), 0.0f, 0);
    Vector4 clip = p * Vector4(0, 0, -10, 1);
    EXPECT_NEAR(clip.w, 10.0f, 1e-5f);
    // Frustum with symmetric bounds equals Perspective.
    float top = n * std::tan(30.0f * platform::Maths::Deg2Rad), right = top * 16.0f / 9.0f;
    EXPECT_TRUE(NearMatrix(Matrix4x4::Frustum(-right, right, -top, top, n, f), p, 1e-4f));
}

TEST(MathMatrixTest, Ortho) {
    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 0.1f, 100.0f);
    // The expected z is taken from the same call, so this line only requires x and y to stay
    // centred.
    EXPECT_TRUE(Near3(o.MultiplyPoint({0, 0, -50}), {0, 0, o.MultiplyPoint({0, 0, -50}).z}, 1e-6f));
    EXPECT_TRUE(Near3(o.MultiplyPoint({4, 3, -0.1f}), {1, 1, -1}, 1e-5f));
    EXPECT_TRUE(Near3(o.MultiplyPoint({-4, -3, -100}), {-1, -1, 1}, 1e-5f));
}

TEST(MathMatrixTest, LookAtIsObjectToWorld) {
    Vector3 from(1, 2, 3), to(4, 2, 3);
    Matrix4x4 m = Matrix4x4::LookAt(from, to, Vector3::up());
    EXPECT_TRUE(Near3(m.GetPosition(), from, 0));
    // The target lies along +X from the eye, so local forward must come out as world right. A view
    // matrix would map the other way, from world to object.
    EXPECT_TRUE(Near3(m.MultiplyVector(Vector3::forward()), Vector3::right(), 1e-5f));
    EXPECT_TRUE(Near3(m.MultiplyVector(Vector3::up()), Vector3::up(), 1e-5f));
}

TEST(MathMatrixTest, Text) {
    std::string s = Matrix4x4::identity().ToString();
    EXPECT_EQ(s.substr(0, s.find('\n')), "1.00000\t0.00000\t0.00000\t0.00000");
}
