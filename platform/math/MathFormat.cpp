// Text forms of the math types.
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Plane.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace platform {

namespace {

// A printf conversion for a .NET-style format: "F<n>"/"N<n>" fixed, "G<n>" general,
// "E<n>" exponent; empty or unknown gives fixed with defaultDecimals.
struct FloatFormat {
    // Conversion letter that Num places into its printf specification.
    char conv = 'f';
    int precision = 2;
};

// Accepts one letter followed by optional digits, so "F3" means three fixed decimals. A stray
// character after the letter, as in "F3x", discards the whole format and returns the default.
FloatFormat ParseFormat(std::string_view format, int defaultDecimals) {
    FloatFormat f{'f', defaultDecimals};
    if (format.empty()) return f;
    char c = format[0];
    // -1 marks a letter without digits, which keeps "F" (two decimals) distinct from "F0" (none).
    int digits = -1;
    if (format.size() > 1) {
        digits = 0;
        for (char d : format.substr(1)) {
            if (d < '0' || d > '9') return f;
            digits = digits * 10 + (d - '0');
            // Capping inside the loop keeps a long run of digits from overflowing int.
            if (digits > 30) digits = 30;
        }
    }
    switch (c) {
        case 'F': case 'f': case 'N': case 'n':
            f.conv = 'f';
            // A bare "F" gives 2 decimals whatever defaultDecimals is; only an empty or rejected
            // format uses that default.
            f.precision = digits >= 0 ? digits : 2;
            break;
        case 'G': case 'g':
            f.conv = 'g';
            // Both "G" and "G0" give 9 significant digits, enough to tell any two different floats
            // apart.
            f.precision = digits > 0 ? digits : 9;
            break;
        case 'E': case 'e':
            f.conv = 'e';
            f.precision = digits >= 0 ? digits : 6;
            break;
        default:
            break;
    }
    return f;
}

std::string Num(float v, const FloatFormat& f) {
    // Builds "%.*f" or its g or e form; the star takes the precision from the argument list, and
    // the zeros end the string.
    char spec[8] = {'%', '.', '*', f.conv, 0};
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, spec, f.precision, static_cast<double>(v));
    if (n < 0) return {};
    // snprintf returns the length it needed, not what it wrote. The largest floats have 39 integer
    // digits, so with 30 decimals they exceed the buffer and the text is cut to 63 characters.
    if (n >= static_cast<int>(sizeof buf)) n = sizeof buf - 1;
    return std::string(buf, static_cast<std::size_t>(n));
}

// Joins the numbers with ", " inside one pair of brackets; an empty list would give "()".
std::string Tuple(std::initializer_list<float> values, const FloatFormat& f) {
    std::string s = "(";
    bool first = true;
    for (float v : values) {
        if (!first) s += ", ";
        first = false;
        s += Num(v, f);
    }
    s += ")";
    return s;
}

}  // namespace

std::string Vector2::ToString(std::string_view format) const { return Tuple({x, y}, ParseFormat(format, 2)); }
std::string Vector3::ToString(std::string_view format) const { return Tuple({x, y, z}, ParseFormat(format, 2)); }
std::string Vector4::ToString(std::string_view format) const { return Tuple({x, y, z, w}, ParseFormat(format, 2)); }
// Five decimals by default instead of the vectors' two, so unit quaternion components keep more
// detail.
std::string Quaternion::ToString(std::string_view format) const { return Tuple({x, y, z, w}, ParseFormat(format, 5)); }

// Writes one line per row with tabs between columns. The last row also ends in a newline, so
// callers need not add one.
std::string Matrix4x4::ToString(std::string_view format) const {
    FloatFormat f = ParseFormat(format, 5);
    std::string s;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if (col) s += '\t';
            s += Num((*this)(row, col), f);
        }
        s += '\n';
    }
    return s;
}

std::string Color::ToString(std::string_view format) const {
    // Tuple supplies the brackets: opaque white prints as "RGBA(1.000, 1.000, 1.000, 1.000)".
    return "RGBA" + Tuple({r, g, b, a}, ParseFormat(format, 3));
}

std::string Color32::ToString() const {
    // to_string promotes each byte to int, so channels print as numbers and not as characters.
    return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
           std::to_string(a) + ")";
}

std::string Rect::ToString(std::string_view format) const {
    FloatFormat f = ParseFormat(format, 2);
    return "(x:" + Num(x, f) + ", y:" + Num(y, f) + ", width:" + Num(width, f) + ", height:" + Num(height, f) + ")";
}

std::string Bounds::ToString(std::string_view format) const {
    // Passes the raw format on, so each vector parses it and applies its own default.
    return "Center: " + center.ToString(format) + ", Extents: " + extents.ToString(format);
}

std::string Ray::ToString(std::string_view format) const {
    return "Origin: " + origin.ToString(format) + ", Dir: " + direction.ToString(format);
}

std::string Plane::ToString(std::string_view format) const {
    // The fallback of 2 matches the one in Vector3::ToString, so normal and distance show the same
    // decimals.
    return "(normal:" + normal.ToString(format) + ", distance:" + Num(distance, ParseFormat(format, 2)) + ")";
}

// The stream operators send finished text in the type's default format, so the stream's own
// precision setting does not affect the digits.
std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << v.ToString(); }
std::ostream& operator<<(std::ostream& os, const Vector3& v) { return os << v.ToString(); }
std::ostream& operator<<(std::ostream& os, const Vector4& v) { return os << v.ToString(); }
std::ostream& operator<<(std::ostream& os, const Quaternion& q) { return os << q.ToString(); }
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) { return os << m.ToString(); }
std::ostream& operator<<(std::ostream& os, const Color& c) { return os << c.ToString(); }
std::ostream& operator<<(std::ostream& os, const Color32& c) { return os << c.ToString(); }
std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << r.ToString(); }
std::ostream& operator<<(std::ostream& os, const Bounds& b) { return os << b.ToString(); }
std::ostream& operator<<(std::ostream& os, const Ray& r) { return os << r.ToString(); }
std::ostream& operator<<(std::ostream& os, const Plane& p) { return os << p.ToString(); }

}  // namespace platform
