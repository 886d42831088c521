/*
 * Affine and projection transforms are held here as sixteen floats, built from position, rotation
 * and scale or from camera parameters, and then multiplied together or applied to points and
 * directions. Every operation relies on the same storage and multiplication convention, so
 * changing one index formula means changing all the written-out indices too. The builders return
 * new matrices: TRS scales the columns made by Rotate, and LookAt feeds a Quaternion look rotation
 * into TRS. The reverse path reads scale from column lengths, then divides it out to recover the
 * rotation, which is meaningful only for matrices that ValidTRS would accept.
 */
#pragma once
// 4x4 matrix: column-major storage, column vectors
// (M * v), so m[col * 4 + row] is element (row, col), i.e. m03 is m[12].
#include <cmath>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace platform {

struct Plane;

struct Matrix4x4 {
    // Column-major: m[0..3] is column 0 (m00, m10, m20, m30), and so on.
    float m[16] = {};

    // Default-constructed matrices are all zeros.
    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2, const Vector4& column3)
        : m{column0.x, column0.y, column0.z, column0.w, column1.x, column1.y, column1.z, column1.w,
            column2.x, column2.y, column2.z, column2.w, column3.x, column3.y, column3.z, column3.w} {}

    // Element (row, col).
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    // Neither overload checks its arguments, so row and col must both be in 0..3. A bad row can
    // land on another element: (4, 0) reads m[4], which is element (0, 1).
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    // Element by storage index (column-major).
    constexpr float& operator[](int index) {
        if (index < 0 || index >= 16) throw std::out_of_range("Invalid matrix index!");
        return m[index];
    }
    constexpr float operator[](int index) const {
        if (index < 0 || index >= 16) throw std::out_of_range("Invalid matrix index!");
        return m[index];
    }

    static constexpr Matrix4x4 zero() { return Matrix4x4(); }
    static constexpr Matrix4x4 identity() {
        Matrix4x4 r;
        // Diagonal elements have row == col, so their storage index is i * 4 + i, a step of 5.
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    // ---- rows and columns --------------------------------------------------
    constexpr Vector4 GetColumn(int index) const {
        if (index < 0 || index >= 4) throw std::out_of_range("Invalid column index!");
        return {m[index * 4], m[index * 4 + 1], m[index * 4 + 2], m[index * 4 + 3]};
    }
    constexpr Vector4 GetRow(int index) const {
        if (index < 0 || index >= 4) throw std::out_of_range("Invalid row index!");
        // A row is spread over the four columns, hence the stride of 4: row 1 is m[1], m[5], m[9],
        // m[13].
        return {m[index], m[4 + index], m[8 + index], m[12 + index]};
    }
    constexpr void SetColumn(int index, const Vector4& c) {
        // The check comes before the writes, so a bad index throws with the matrix unchanged.
        if (index < 0 || index >= 4) throw std::out_of_range("Invalid column index!");
        m[index * 4] = c.x; m[index * 4 + 1] = c.y; m[index * 4 + 2] = c.z; m[index * 4 + 3] = c.w;
    }
    constexpr void SetRow(int index, const Vector4& r) {
        if (index < 0 || index >= 4) throw std::out_of_range("Invalid row index!");
        m[index] = r.x; m[4 + index] = r.y; m[8 + index] = r.z; m[12 + index] = r.w;
    }
    // Takes the top three elements of column 3 as they are; m[15] is not divided out, so this is
    // the translation only when m[15] is 1.
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    // ---- products ----------------------------------------------------------
    friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                // Column c of the product is a applied to column c of b, so (a * b) * v transforms
                // by b first and then by a. Writing to the separate r keeps the inputs intact, so
                // m = m * m works.
                r.m[c * 4 + row] = a.m[row] * b.m[c * 4] + a.m[4 + row] * b.m[c * 4 + 1] +
                                   a.m[8 + row] * b.m[c * 4 + 2] + a.m[12 + row] * b.m[c * 4 + 3];
            }
        }
        return r;
    }
    // v.w weights the translation column: 1 moves the vector as a position, 0 leaves translation
    // out. The resulting w is returned undivided, unlike in MultiplyPoint.
    friend constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
        return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
                a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
                a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
                a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
    }
    // Approximate: each column compared as a Vector4.
    friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
        return a.GetColumn(0) == b.GetColumn(0) && a.GetColumn(1) == b.GetColumn(1) &&
               a.GetColumn(2) == b.GetColumn(2) && a.GetColumn(3) == b.GetColumn(3);
    }
    friend constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
    // Exact comparison with no tolerance, unlike operator==. A NaN element makes a matrix unequal
    // even to itself, while 0.0f and -0.0f count as equal.
    constexpr bool Equals(const Matrix4x4& o) const {
        for (int i = 0; i < 16; ++i) if (m[i] != o.m[i]) return false;
        return true;
    }

    // Transforms a position with the perspective divide.
    constexpr Vector3 MultiplyPoint(const Vector3& p) const {
        float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // w must not be zero here, as nothing checks it. For a matrix from Perspective, w is -p.z,
        // so a point at z = -2 has its x, y and z halved, while a point in the camera plane (z =
        // 0) has no finite result.
        w = 1.0f / w;
        return {x * w, y * w, z * w};
    }
    // Transforms a position by an affine matrix (bottom row ignored).
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Transforms a direction (no translation).
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        // Scale still applies, so a unit direction may come back with another length. Surface
        // normals under non-uniform scale need the inverse transpose instead of this matrix.
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // ---- properties --------------------------------------------------------
    constexpr Matrix4x4 transpose() const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) r.m[c * 4 + row] = m[row * 4 + c];
        return r;
    }
    float determinant() const;
    // General inverse; the zero matrix when singular.
    Matrix4x4 inverse() const;
    // The test is exact, so a matrix that is identity only up to rounding, such as a product with
    // its own inverse, can fail it. Comparing with identity() through operator== allows for that.
    constexpr bool isIdentity() const {
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                if (m[c * 4 + row] != (c == row ? 1.0f : 0.0f)) return false;
        return true;
    }
    // Rotation part of a TRS matrix (scale removed).
    Quaternion rotation() const;
    // Scale of a TRS matrix: column lengths, x negated for a mirroring matrix.
    Vector3 lossyScale() const;
    // True when the upper 3x3 is a rotation times a non-zero scale, bottom row (0,0,0,1).
    bool ValidTRS() const;

    static float Determinant(const Matrix4x4& a) { return a.determinant(); }
    static Matrix4x4 Inverse(const Matrix4x4& a) { return a.inverse(); }
    static constexpr Matrix4x4 Transpose(const Matrix4x4& a) { return a.transpose(); }

    // ---- builders ----------------------------------------------------------
    static constexpr Matrix4x4 Translate(const Vector3& v) {
        Matrix4x4 r = identity();
        r.m[12] = v.x; r.m[13] = v.y; r.m[14] = v.z;
        return r;
    }
    static constexpr Matrix4x4 Scale(const Vector3& v) {
        // Starts from all zeros, so m[15] has to be set to 1; otherwise transformed positions
        // would get w = 0.
        Matrix4x4 r;
        r.m[0] = v.x; r.m[5] = v.y; r.m[10] = v.z; r.m[15] = 1.0f;
        return r;
    }
    // Uses the same terms as Quaternion * Vector3, so both rotate alike. q must have unit length,
    // since nothing normalizes it and another length distorts the result. For 90 degrees about Y,
    // q is (0, 0.7071, 0, 0.7071), giving yy = 1 and wy = 1: column 2 becomes (1, 0, 0), so +Z
    // turns to +X.
    static constexpr Matrix4x4 Rotate(const Quaternion& q) {
        float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
        float xx = q.x * x, yy = q.y * y, zz = q.z * z;
        float xy = q.x * y, xz = q.x * z, yz = q.y * z;
        float wx = q.w * x, wy = q.w * y, wz = q.w * z;
        Matrix4x4 r;
        r.m[0] = 1.0f - (yy + zz); r.m[1] = xy + wz;          r.m[2] = xz - wy;           r.m[3] = 0.0f;
        r.m[4] = xy - wz;          r.m[5] = 1.0f - (xx + zz); r.m[6] = yz + wx;           r.m[7] = 0.0f;
        r.m[8] = xz + wy;          r.m[9] = yz - wx;          r.m[10] = 1.0f - (xx + yy); r.m[11] = 0.0f;
        r.m[12] = 0.0f;            r.m[13] = 0.0f;            r.m[14] = 0.0f;             r.m[15] = 1.0f;
        return r;
    }
    // Translation * Rotation * Scale.
    static constexpr Matrix4x4 TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
        // Multiplying each rotation column by one scale factor equals Rotate(q) * Scale(s) without
        // a full product. The position goes into column 3 unscaled, and the bottom row stays (0,
        // 0, 0, 1) from Rotate.
        Matrix4x4 r = Rotate(q);
        r.m[0] *= s.x; r.m[1] *= s.x; r.m[2] *= s.x;
        r.m[4] *= s.y; r.m[5] *= s.y; r.m[6] *= s.y;
        r.m[8] *= s.z; r.m[9] *= s.z; r.m[10] *= s.z;
        r.m[12] = pos.x; r.m[13] = pos.y; r.m[14] = pos.z;
        return r;
    }
    constexpr void SetTRS(const Vector3& pos, const Quaternion& q, const Vector3& s) { *this = TRS(pos, q, s); }

    // OpenGL-style perspective projection (camera looks down -Z; near maps to
    // NDC z = -1, far to +1).
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar) {
        // fov is the full vertical angle in degrees, halved for the tangent; aspect is width over
        // height, as it divides only the x term.
        float cotangent = 1.0f / std::tan(fov * Maths::Deg2Rad * 0.5f);
        // Negative for zNear < zFar, which gives m[10] and m[14] their signs; equal planes would
        // divide by zero. With zNear = 1 and zFar = 3, m[10] = -2 and m[14] = -3: z = -1 gives -1
        // / 1 = -1, and z = -3 gives 3 / 3 = 1.
        float deltaZ = zNear - zFar;
        // Starting from zero leaves m[15] at 0, so with m[11] = -1 the output w is exactly -z, the
        // depth in front of the camera.
        Matrix4x4 r;
        r.m[0] = cotangent / aspect;
        r.m[5] = cotangent;
        r.m[10] = (zFar + zNear) / deltaZ;
        r.m[11] = -1.0f;
        r.m[14] = 2.0f * zNear * zFar / deltaZ;
        return r;
    }
    // OpenGL-style orthographic projection.
    static constexpr Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        // Starting from identity keeps w at 1, so depth does not affect size. Each pair of bounds
        // must differ. With left = 0 and right = 800, m[0] = 0.0025 and m[12] = -1, so x = 0 maps
        // to -1 and x = 800 to 1.
        Matrix4x4 r = identity();
        r.m[0] = 2.0f / (right - left);
        r.m[5] = 2.0f / (top - bottom);
        r.m[10] = -2.0f / (zFar - zNear);
        r.m[12] = -(right + left) / (right - left);
        r.m[13] = -(top + bottom) / (top - bottom);
        r.m[14] = -(zFar + zNear) / (zFar - zNear);
        return r;
    }
    // OpenGL-style off-centre perspective projection (glFrustum).
    static constexpr Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
        Matrix4x4 r;
        r.m[0] = 2.0f * zNear / (right - left);
        r.m[5] = 2.0f * zNear / (top - bottom);
        // The off-centre shift sits in column 2, so it grows with z and becomes constant after the
        // divide by -z. The bounds are measured on the near plane: with left = -1, right = 3 and
        // zNear = 1, m[0] and m[8] are both 0.5, and x = 3 at z = -1 gives 1.5 - 0.5 = 1.
        // Symmetric bounds make the shift zero.
        r.m[8] = (right + left) / (right - left);
        r.m[9] = (top + bottom) / (top - bottom);
        r.m[10] = -(zFar + zNear) / (zFar - zNear);
        r.m[11] = -1.0f;
        r.m[14] = -2.0f * zFar * zNear / (zFar - zNear);
        return r;
    }
    // The object-to-world matrix of something placed at from
    // whose +Z looks at to (not a view matrix; invert it for one).
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
        // When from equals to, LookRotation returns identity and only the translation remains. The
        // inverse of this matrix puts the target on +Z, while the projections above look down -Z,
        // so a view matrix for them also needs its Z row negated.
        return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
    }

    // "m00\tm01\tm02\tm03\n..." rows with 5 decimals (or format "F<n>").
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat);
};

inline float Matrix4x4::determinant() const {
    const float* a = m;
    // 2x2 sub-determinants of the two bottom rows (rows 2, 3).
    float s0 = a[2] * a[7] - a[6] * a[3];    // cols 0,1
    float s1 = a[2] * a[11] - a[10] * a[3];  // cols 0,2
    float s2 = a[2] * a[15] - a[14] * a[3];  // cols 0,3
    float s3 = a[6] * a[11] - a[10] * a[7];  // cols 1,2
    float s4 = a[6] * a[15] - a[14] * a[7];  // cols 1,3
    float s5 = a[10] * a[15] - a[14] * a[11];  // cols 2,3
    // Expand along the two top rows (rows 0, 1).
    float c0 = a[0] * a[5] - a[4] * a[1];
    // The numbering follows the same column pairs as s0..s5: 01, 02, 03, 12, 13, 23.
    float c1 = a[0] * a[9] - a[8] * a[1];
    float c2 = a[0] * a[13] - a[12] * a[1];
    float c3 = a[4] * a[9] - a[8] * a[5];
    float c4 = a[4] * a[13] - a[12] * a[5];
    float c5 = a[8] * a[13] - a[12] * a[9];
    // Each top-row minor is multiplied by the bottom-row minor of the two columns it leaves out,
    // such as c1 (columns 0, 2) with s4 (columns 1, 3). The sign is negative where the column pair
    // is an odd permutation.
    return c0 * s5 - c1 * s4 + c2 * s3 + c3 * s2 - c4 * s1 + c5 * s0;
}

inline Matrix4x4 Matrix4x4::inverse() const {
    // Laplace expansion by 2x2 minors (rows 0,1 and rows 2,3), element (r, c) = m[c*4+r].
    auto e = [this](int r, int c) { return m[c * 4 + r]; };
    // Here s0..s5 come from rows 0, 1 and c0..c5 from rows 2, 3, the reverse of the naming in
    // determinant(). The suffix again gives the column pair, in the order 01, 02, 03, 12, 13, 23.
    float s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    float s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    float s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    float s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    float s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    float s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    float c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    float c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    float c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    float c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    float c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    float c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Failure is reported only through the all-zero result. The test is for exact zero, so a
    // nearly singular matrix is still inverted and gets very large elements. A determinant too
    // small for float also ends here: a uniform scale of 1e-16 has determinant 1e-48, which
    // underflows to 0. NaN or infinite input that reaches det is caught by isfinite.
    if (det == 0.0f || !std::isfinite(det)) return zero();
    float inv = 1.0f / det;
    Matrix4x4 r;
    // Each element (row, col) written below receives the cofactor of (col, row), so the
    // transposition of the adjugate is built into the index order and no separate transpose is
    // needed.
    auto set = [&r](int row, int col, float v) { r.m[col * 4 + row] = v; };
    set(0, 0, (e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3) * inv);
    set(0, 1, (-e(0, 1) * c5 + e(0, 2) * c4 - e(0, 3) * c3) * inv);
    set(0, 2, (e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3) * inv);
    set(0, 3, (-e(2, 1) * s5 + e(2, 2) * s4 - e(2, 3) * s3) * inv);
    set(1, 0, (-e(1, 0) * c5 + e(1, 2) * c2 - e(1, 3) * c1) * inv);
    set(1, 1, (e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1) * inv);
    set(1, 2, (-e(3, 0) * s5 + e(3, 2) * s2 - e(3, 3) * s1) * inv);
    set(1, 3, (e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1) * inv);
    set(2, 0, (e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0) * inv);
    set(2, 1, (-e(0, 0) * c4 + e(0, 1) * c2 - e(0, 3) * c0) * inv);
    set(2, 2, (e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0) * inv);
    set(2, 3, (-e(2, 0) * s4 + e(2, 1) * s2 - e(2, 3) * s0) * inv);
    set(3, 0, (-e(1, 0) * c3 + e(1, 1) * c1 - e(1, 2) * c0) * inv);
    set(3, 1, (e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0) * inv);
    set(3, 2, (-e(3, 0) * s3 + e(3, 1) * s1 - e(3, 2) * s0) * inv);
    set(3, 3, (e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0) * inv);
    return r;
}

inline Vector3 Matrix4x4::lossyScale() const {
    Vector3 c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
    Vector3 s(c0.magnitude(), c1.magnitude(), c2.magnitude());
    // Lengths lose their sign, and the triple product shows only whether the axes are mirrored,
    // not which one. The flip is therefore put on x by convention: Scale(1, -2, 1) reports (-1, 2,
    // 1). Two negative factors cancel and are reported as positive, since they equal a half turn.
    if (Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f) s.x = -s.x;
    return s;
}

inline Quaternion Matrix4x4::rotation() const {
    Vector3 s = lossyScale();
    // A collapsed axis has no direction to recover, and dividing by its zero length would spread
    // NaN into the quaternion.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return Quaternion::identity();
    // Dividing by a negative s.x turns a mirrored basis back into a proper rotation, which a
    // quaternion can represent. For Scale(1, -2, 1), s is (-1, 2, 1) and the columns become (-1,
    // 0, 0), (0, -1, 0), (0, 0, 1): a half turn about Z, which together with s rebuilds the
    // matrix.
    Vector3 c0 = Vector3(m[0], m[1], m[2]) / s.x;
    Vector3 c1 = Vector3(m[4], m[5], m[6]) / s.y;
    Vector3 c2 = Vector3(m[8], m[9], m[10]) / s.z;
    // Expects perpendicular unit columns. The divisions above fix the lengths only, so a sheared
    // matrix does not yield an exact rotation.
    return detail::QuaternionFromBasis(c0, c1, c2);
}

inline bool Matrix4x4::ValidTRS() const {
    // Compared exactly, so a projection matrix, or a product whose bottom row picked up rounding
    // error, is rejected.
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
    Vector3 c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
    float l0 = c0.magnitude(), l1 = c1.magnitude(), l2 = c2.magnitude();
    // Must precede the divisions below, which use these lengths.
    if (l0 < Vector3::kEpsilon || l1 < Vector3::kEpsilon || l2 < Vector3::kEpsilon) return false;
    // Dividing each dot product by both lengths gives the cosine of the angle between the columns,
    // so the tolerance does not depend on scale. Columns (1, 0, 0) and (0.5, 1, 0) give 0.5 /
    // 1.118 = 0.447 and fail as shear. Mirrored matrices pass, because handedness is not tested,
    // and a NaN column fails since its comparison is false.
    constexpr float tol = 1e-4f;
    return std::fabs(Vector3::Dot(c0, c1)) / (l0 * l1) < tol && std::fabs(Vector3::Dot(c0, c2)) / (l0 * l2) < tol &&
           std::fabs(Vector3::Dot(c1, c2)) / (l1 * l2) < tol;
}

}  // namespace platform
