/*
 * Checks the float Color, its conversions to linear light and to hue, saturation and value, and
 * the byte-based Color32. Color arithmetic leaves channels free to go outside 0 to 1, while the
 * conversion to Color32 has to clamp and round them. The expected numbers pin down where each
 * operation clamps, rounds, truncates or wraps.
 */
#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/math/Color.h"

using platform::Color;
using platform::Color32;
using platform::Vector4;

TEST(MathColorTest, Statics) {
    EXPECT_TRUE(Color::red() == Color(1, 0, 0, 1));
    EXPECT_TRUE(Color::black() == Color(0, 0, 0, 1));
    EXPECT_TRUE(Color::clear() == Color(0, 0, 0, 0));
    EXPECT_TRUE(Color::gray() == Color::grey());
    // This yellow is not pure: its green lies a little below 1.
    EXPECT_NEAR(Color::yellow().g, 0.92156863f, 1e-7f);
    EXPECT_FLOAT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1.0f);
}

TEST(MathColorTest, Arithmetic) {
    Color a(0.2f, 0.4f, 0.6f, 1.0f), b(0.5f, 0.5f, 0.5f, 0.5f);
    // Sums are not clamped, so 1.1 and an alpha of 1.5 remain.
    EXPECT_TRUE(a + b == Color(0.7f, 0.9f, 1.1f, 1.5f));
    EXPECT_TRUE(a - b == Color(-0.3f, -0.1f, 0.1f, 0.5f));
    EXPECT_TRUE(a * b == Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_TRUE(a * 2.0f == Color(0.4f, 0.8f, 1.2f, 2.0f));
    EXPECT_TRUE(a / 2.0f == Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 0.5f) == Color(0.5f, 0.5f, 0.5f, 1.0f));
    // Lerp clamps its position to 1, so 3 gives the end colour and does not overshoot.
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 3.0f) == Color::white());
    EXPECT_FLOAT_EQ(Color(1, 1, 1).grayscale(), 1.0f);
    EXPECT_NEAR(Color(1, 0, 0).grayscale(), 0.299f, 1e-6f);
    // Alpha is left out; otherwise the answer would be 5.
    EXPECT_FLOAT_EQ(Color(0.2f, 0.9f, 0.4f, 5.0f).maxColorComponent(), 0.9f);
    Vector4 v = Color(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(v.Equals({0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(a[1], 0.4f);
    EXPECT_EQ(Color::red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
}

TEST(MathColorTest, GammaLinear) {
    Color c(0.5f, 0.0f, 1.0f, 0.3f);
    Color lin = c.linear();
    // The sRGB curve: ((0.5 + 0.055) / 1.055)^2.4 is about 0.214. Its end points 0 and 1 map to
    // themselves.
    EXPECT_NEAR(lin.r, 0.214041f, 1e-5f);
    EXPECT_FLOAT_EQ(lin.b, 1.0f);
    EXPECT_FLOAT_EQ(lin.a, 0.3f);  // alpha untouched
    EXPECT_TRUE(lin.gamma() == c);
}

TEST(MathColorTest, HSV) {
    // Hue is a fraction of the full circle, so red, green and blue lie a third apart.
    EXPECT_TRUE(Color::HSVToRGB(0.0f, 1.0f, 1.0f) == Color::red());
    EXPECT_TRUE(Color::HSVToRGB(1.0f / 3.0f, 1.0f, 1.0f) == Color::green());
    EXPECT_TRUE(Color::HSVToRGB(2.0f / 3.0f, 1.0f, 1.0f) == Color::blue());
    // With no saturation the hue has no effect and the value alone gives the grey.
    EXPECT_TRUE(Color::HSVToRGB(0.5f, 0.0f, 0.25f) == Color(0.25f, 0.25f, 0.25f));
    EXPECT_TRUE(Color::HSVToRGB(0.0f, 1.0f, 2.0f, false) == Color::red());  // clamped
    // The last argument lets the value go above 1.
    EXPECT_FLOAT_EQ(Color::HSVToRGB(0.0f, 1.0f, 2.0f, true).r, 2.0f);
    // Stops short of 1 because hue 1 is the same red as hue 0 and could not be told apart on the
    // way back.
    for (float h = 0.0f; h < 1.0f; h += 0.07f) {
        Color c = Color::HSVToRGB(h, 0.6f, 0.8f);
        float H, S, V;
        Color::RGBToHSV(c, H, S, V);
        EXPECT_NEAR(H, h, 1e-4f);
        EXPECT_NEAR(S, 0.6f, 1e-5f);
        EXPECT_NEAR(V, 0.8f, 1e-5f);
    }
    float H, S, V;
    // Black has no hue or saturation of its own; both must come back as 0, not as the result of
    // dividing by zero.
    Color::RGBToHSV(Color::black(), H, S, V);
    EXPECT_EQ(H, 0.0f);
    EXPECT_EQ(S, 0.0f);
    EXPECT_EQ(V, 0.0f);
}

TEST(MathColorTest, Color32) {
    // Channels are clamped to 0 to 1 before scaling by 255, so -1 gives 0 and 2 gives 255.
    Color32 c = Color(1.0f, 0.5f, -1.0f, 2.0f);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 128);  // 127.5 rounds to even
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 255);
    // Going back divides by 255: 51 / 255 = 0.2.
    Color back = Color32(255, 0, 51, 255);
    EXPECT_TRUE(back == Color(1.0f, 0.0f, 0.2f, 1.0f));
    Color32 l = Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f);
    // Half of 255 is 127.5. Lerp drops the fraction, while the conversion from Color above rounds
    // it to 128.
    EXPECT_EQ(l.r, 127);  // truncated
    EXPECT_EQ(l.g, 50);
    EXPECT_EQ(l.b, 5);
    EXPECT_TRUE(Color32::Lerp(Color32(0, 0, 0, 0), Color32(10, 10, 10, 10), 5.0f) == Color32(10, 10, 10, 10));
    EXPECT_EQ(Color32(1, 2, 3, 4).ToString(), "RGBA(1, 2, 3, 4)");
    // NaN has no place in a byte and is turned into 0.
    EXPECT_EQ(Color32(Color(std::nanf(""), 0, 0, 0)).r, 0);
    // Nothing is clamped here: 255 * 2 = 510, and 510 - 256 = 254 is what fits in the byte.
    EXPECT_EQ(Color32::LerpUnclamped(Color32(0, 0, 0, 0), Color32(255, 0, 0, 0), 2.0f).r, 254);  // wraps as (byte)510
}
