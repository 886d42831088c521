/*
 * Provides a four-channel float colour and a byte-per-channel counterpart, with arithmetic,
 * interpolation, and HSV and colour space conversion. The float arithmetic does not clamp, so
 * results may lie outside 0..1. The two types convert implicitly into each other, and the float
 * one also to and from Vector4, which its equality relies on. Bytes are made in two ways:
 * converting from floats clamps and rounds, while interpolating bytes truncates and wraps.
 */
#pragma once
// RGBA colour (floats, usually 0..1) and its 8-bit form.
#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math/Maths.h"
#include "platform/math/Vector4.h"

namespace platform {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Opaque unless alpha is given, whereas the default constructor leaves alpha at 0.
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
    // Implicit both ways with Vector4 (x=r, y=g, z=b, w=a).
    constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr operator Vector4() const { return {r, g, b, a}; }

    // Returns a reference, so channels can be assigned by index in r, g, b, a order; any index
    // outside 0..3 throws.
    constexpr float& operator[](int index) {
        switch (index) {
            case 0: return r;
            case 1: return g;
            case 2: return b;
            case 3: return a;
            default: throw std::out_of_range("Invalid Color index!");
        }
    }
    constexpr float operator[](int index) const {
        switch (index) {
            case 0: return r;
            case 1: return g;
            case 2: return b;
            case 3: return a;
            default: throw std::out_of_range("Invalid Color index!");
        }
    }

    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    // Green is 235/255 and blue 4/255, so this differs from a pure (1, 1, 0).
    static constexpr Color yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    friend constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    // Alpha is multiplied like the other channels: two colours with alpha 0.5 give 0.25.
    friend constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    // Scales alpha too, so white() * 0.5f is half transparent as well as darker.
    friend constexpr Color operator*(const Color& x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator*(float d, const Color& x) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator/(const Color& x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
    constexpr Color& operator+=(const Color& o) { return *this = *this + o; }
    constexpr Color& operator-=(const Color& o) { return *this = *this - o; }
    constexpr Color& operator*=(const Color& o) { return *this = *this * o; }
    constexpr Color& operator*=(float d) { return *this = *this * d; }
    constexpr Color& operator/=(float d) { return *this = *this / d; }
    // Approximate: compared as a Vector4 is.
    friend constexpr bool operator==(const Color& x, const Color& y) { return Vector4(x) == Vector4(y); }
    friend constexpr bool operator!=(const Color& x, const Color& y) { return !(x == y); }

    static constexpr Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Maths::Clamp01(t)); }
    // A t outside 0..1 extrapolates: a channel going from 0.2 to 0.6 reaches 1.0 at t = 2.
    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    // sRGB <-> linear per channel; alpha unchanged.
    Color linear() const {
        return {Maths::GammaToLinearSpace(r), Maths::GammaToLinearSpace(g), Maths::GammaToLinearSpace(b), a};
    }
    Color gamma() const {
        return {Maths::LinearToGammaSpace(r), Maths::LinearToGammaSpace(g), Maths::LinearToGammaSpace(b), a};
    }
    // The weights add up to 1, so a gray keeps its value, while pure green gives 0.587. Alpha is
    // ignored.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float maxColorComponent() const { return Maths::Max(r, g, b); }

    // H, S, V in [0, 1]. hdr false clamps the result to [0, 1].
    static Color HSVToRGB(float H, float S, float V, bool hdr = true);
    static void RGBToHSV(const Color& rgbColor, float& H, float& S, float& V);

    // "RGBA(r.rrr, g.ggg, b.bbb, a.aaa)"; format is "F<n>" or empty for the default F3.
    std::string ToString(std::string_view format = {}) const;
    friend std::ostream& operator<<(std::ostream& os, const Color& c);
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Channels clamped to [0, 1] and rounded to the nearest of 0..255.
    Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    // The float divisor avoids integer division; 255 maps to exactly 1 and 128 to about 0.502.
    constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    constexpr std::uint8_t& operator[](int index) {
        switch (index) {
            case 0: return r;
            case 1: return g;
            case 2: return b;
            case 3: return a;
            default: throw std::out_of_range("Invalid Color32 index!");
        }
    }
    constexpr std::uint8_t operator[](int index) const {
        switch (index) {
            case 0: return r;
            case 1: return g;
            case 2: return b;
            case 3: return a;
            default: throw std::out_of_range("Invalid Color32 index!");
        }
    }

    // Channels truncated toward zero.
    static constexpr Color32 Lerp(const Color32& x, const Color32& y, float t) { return LerpUnclamped(x, y, Maths::Clamp01(t)); }
    // Bytes promote to int before subtracting, so a falling channel gets a negative difference.
    // Going from 10 to 20 at t = 0.55 gives 15.5, stored as 15. A t outside 0..1 can leave the
    // byte range, and Channel then wraps the result.
    static constexpr Color32 LerpUnclamped(const Color32& x, const Color32& y, float t) {
        return {Channel(x.r + (y.r - x.r) * t), Channel(x.g + (y.g - x.g) * t), Channel(x.b + (y.b - x.b) * t),
                Channel(x.a + (y.a - x.a) * t)};
    }

    friend constexpr bool operator==(const Color32& x, const Color32& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(const Color32& x, const Color32& y) { return !(x == y); }

    // "RGBA(r, g, b, a)".
    std::string ToString() const;
    friend std::ostream& operator<<(std::ostream& os, const Color32& c);

private:
    static std::uint8_t ToByte(float v) {
        // The comparisons are ordered so that NaN fails the first one and ends at 0, keeping the
        // cast below in range.
        float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN -> 0
        // Halves go to the even neighbour: 0.5 gives 127.5, stored as 128.
        return static_cast<std::uint8_t>(Maths::Round(c * 255.0f));
    }
    // Truncates toward zero and wraps into a byte.
    static constexpr std::uint8_t Channel(float v) {
        // Converting a float that does not fit in int is undefined, so such values and NaN become
        // 0 before the cast.
        int i = (v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int>(v) : 0;
        // Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
        return static_cast<std::uint8_t>(i & 0xFF);
    }
};

// Splits the hue circle into six sectors. In each, one channel holds V, one holds V * (1 - S), and
// the third ramps between those two. H = 0.25 with S = V = 1 gives hToFloor 1.5, sector 1 and t
// 0.5, so the result is (0.5, 1, 0). Alpha stays 1 from white().
inline Color Color::HSVToRGB(float H, float S, float V, bool hdr) {
    Color ret = white();
    // Without saturation the hue has no effect, so all three channels take V.
    if (S == 0.0f) {
        ret.r = ret.g = ret.b = V;
        return ret;
    }
    if (V == 0.0f) {
        ret.r = ret.g = ret.b = 0.0f;
        return ret;
    }
    ret.r = ret.g = ret.b = 0.0f;
    float hToFloor = H * 6.0f;
    // floor rather than a bare cast, so a slightly negative hue lands in sector -1 and t stays
    // non-negative.
    int temp = static_cast<int>(std::floor(hToFloor));
    float t = hToFloor - static_cast<float>(temp);
    float var1 = V * (1.0f - S);
    float var2 = V * (1.0f - S * t);
    float var3 = V * (1.0f - S * (1.0f - t));
    switch (temp) {
        case 0: ret.r = V; ret.g = var3; ret.b = var1; break;
        case 1: ret.r = var2; ret.g = V; ret.b = var1; break;
        case 2: ret.r = var1; ret.g = V; ret.b = var3; break;
        case 3: ret.r = var1; ret.g = var2; ret.b = V; break;
        case 4: ret.r = var3; ret.g = var1; ret.b = V; break;
        case 5: ret.r = V; ret.g = var1; ret.b = var2; break;
        // H = 1 gives sector 6 with t = 0, the same red as sector 0.
        case 6: ret.r = V; ret.g = var3; ret.b = var1; break;
        // Just below zero the hue wraps round, so this repeats sector 5.
        case -1: ret.r = V; ret.g = var1; ret.b = var2; break;
        // Hues further out match no sector and keep the black set above.
        default: break;
    }
    if (!hdr) {
        ret.r = Maths::Clamp01(ret.r);
        ret.g = Maths::Clamp01(ret.g);
        ret.b = Maths::Clamp01(ret.b);
    }
    return ret;
}

// Picks the dominant channel; helper then starts from that channel's offset on a circle of six and
// adds the signed balance of the other two. For (0, 0.5, 1) blue dominates: V = 1, S = 1 and H =
// (4 + (0 - 0.5) / 1) / 6, about 0.583.
inline void Color::RGBToHSV(const Color& c, float& H, float& S, float& V) {
    auto helper = [&](float offset, float dominant, float one, float two) {
        V = dominant;
        if (V != 0.0f) {
            float small = one > two ? two : one;
            float diff = V - small;
            if (diff != 0.0f) {
                S = diff / V;
                H = offset + (one - two) / diff;
            } else {
                // Reached when all channels are equal. The ties below send a gray to the red case
                // with offset 0, so H ends up 0.
                S = 0.0f;
                H = offset + (one - two);
            }
            H /= 6.0f;
            // Red with more blue than green gives a negative hue: (1, 0, 0.5) gives -0.083,
            // wrapped to about 0.917.
            if (H < 0.0f) H += 1.0f;
        } else {
            S = 0.0f;
            H = 0.0f;
        }
    };
    // Strict comparisons settle ties: blue equal to green goes to the green case, and green equal
    // to red goes to the red case.
    if (c.b > c.g && c.b > c.r) helper(4.0f, c.b, c.r, c.g);
    else if (c.g > c.r) helper(2.0f, c.g, c.b, c.r);
    else helper(0.0f, c.r, c.g, c.b);
}

}  // namespace platform
