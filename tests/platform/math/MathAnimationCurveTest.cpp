/*
 * Checks AnimationCurve, which keeps its keys sorted by time and interpolates between neighbours
 * with cubic Hermite segments shaped by their tangents. Times outside the keys give the value of
 * the nearest end key. The tests cover the ready-made curves, evaluation against values worked out
 * by hand, and editing, where the returned index tells the caller where a key ended up after
 * sorting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/math/AnimationCurve.h"

using platform::AnimationCurve;
using platform::Keyframe;

// Without keys the curve reads 0; a single key gives its value at any time.
TEST(MathAnimationCurveTest, EmptyAndSingle) {
    AnimationCurve c;
    EXPECT_EQ(c.length(), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 0.0f);
    c.AddKey(1.0f, 5.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(-10.0f), 5.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(10.0f), 5.0f);
}

TEST(MathAnimationCurveTest, LinearEvaluatesAtAndBetweenKeys) {
    AnimationCurve c = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 10.0f);
    ASSERT_EQ(c.length(), 2);
    EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(2.0f), 10.0f);
    EXPECT_NEAR(c.Evaluate(0.5f), 2.5f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(1.0f), 5.0f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(1.5f), 7.5f, 1e-5f);
    // Clamped outside the range.
    EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(3.0f), 10.0f);
    // NaN passes through and is not clamped to one of the end values.
    EXPECT_TRUE(std::isnan(c.Evaluate(std::numeric_limits<float>::quiet_NaN())));
}

TEST(MathAnimationCurveTest, SmoothKeysPassThroughEveryKey) {
    AnimationCurve c;
    const float times[] = {0.0f, 0.5f, 1.25f, 2.0f, 3.0f};
    const float values[] = {1.0f, 3.0f, -2.0f, 0.0f, 4.0f};
    for (int i = 0; i < 5; ++i) c.AddKey(times[i], values[i]);
    // Runs as a second pass, since a smoothed tangent depends on the neighbours and those must all
    // be present first.
    for (int i = 0; i < 5; ++i) c.SmoothTangents(i, 0.0f);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(c.Evaluate(times[i]), values[i], 1e-5f) << i;
    // Continuous across a key.
    EXPECT_NEAR(c.Evaluate(1.25f - 1e-4f), c.Evaluate(1.25f + 1e-4f), 1e-2f);
}

TEST(MathAnimationCurveTest, EaseInOutAndConstant) {
    AnimationCurve e = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(e.Evaluate(0.5f), 0.5f, 1e-6f);
    // 3t^2 - 2t^3 at 0.25 is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(e.Evaluate(0.25f), 0.15625f, 1e-6f);  // smoothstep
    EXPECT_NEAR(e.Evaluate(0.75f), 0.84375f, 1e-6f);
    AnimationCurve k = AnimationCurve::Constant(0.0f, 5.0f, 3.0f);
    // The range runs past both end keys, at 0 and 5, to cover the clamped parts too.
    for (float t = -1.0f; t <= 6.0f; t += 0.5f) EXPECT_FLOAT_EQ(k.Evaluate(t), 3.0f);
}

TEST(MathAnimationCurveTest, HermiteWithTangents) {
    // Value 0 -> 0 over [0, 1], slope 1 out of the first key and 1 into the second:
    // h(t) = t^3 - 2t^2 + t + t^3 - t^2 = 2t^3 - 3t^2 + t.
    AnimationCurve c({Keyframe(0.0f, 0.0f, 0.0f, 1.0f), Keyframe(1.0f, 0.0f, 1.0f, 0.0f)});
    for (float t = 0.0f; t <= 1.0f; t += 0.125f) EXPECT_NEAR(c.Evaluate(t), 2 * t * t * t - 3 * t * t + t, 1e-6f);
    // Tangents scale with the segment duration.
    AnimationCurve d({Keyframe(0.0f, 0.0f, 0.0f, 1.0f), Keyframe(2.0f, 0.0f, 1.0f, 0.0f)});
    EXPECT_NEAR(d.Evaluate(1.0f), 2.0f * (2 * 0.125f - 3 * 0.25f + 0.5f), 1e-6f);
    // An infinite tangent steps.
    float inf = std::numeric_limits<float>::infinity();
    AnimationCurve s({Keyframe(0.0f, 1.0f, 0.0f, inf), Keyframe(1.0f, 2.0f, inf, 0.0f)});
    // The first value holds right up to the next key's time, and the new value starts exactly on
    // it.
    EXPECT_FLOAT_EQ(s.Evaluate(0.99f), 1.0f);
    EXPECT_FLOAT_EQ(s.Evaluate(1.0f), 2.0f);
}

TEST(MathAnimationCurveTest, KeysStaySorted) {
    AnimationCurve c({Keyframe(2.0f, 20.0f), Keyframe(0.0f, 0.0f)});  // unsorted input
    EXPECT_FLOAT_EQ(c[0].time, 0.0f);
    EXPECT_EQ(c.AddKey(Keyframe(1.0f, 10.0f)), 1);
    // A refused key changes nothing: the length and the value at 1 checked below still hold.
    EXPECT_EQ(c.AddKey(Keyframe(1.0f, 99.0f)), -1);  // time taken
    EXPECT_EQ(c.AddKey(3.0f, 30.0f), 3);
    EXPECT_EQ(c.length(), 4);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 10.0f);
    // Smooth tangents from AddKey(time, value): slope of the neighbours.
    EXPECT_FLOAT_EQ(c[3].inTangent, 10.0f);
    // The key at 0 moves to 2.5, leaving 1, 2, 2.5, 3, so its new index is 2. Indices held from
    // before a move may be stale.
    int moved = c.MoveKey(0, Keyframe(2.5f, 25.0f));
    EXPECT_EQ(moved, 2);
    EXPECT_FLOAT_EQ(c[0].time, 1.0f);
    EXPECT_FLOAT_EQ(c[2].time, 2.5f);
    // Moving onto an occupied time keeps the old time.
    moved = c.MoveKey(0, Keyframe(3.0f, -1.0f));
    // Time 3 is taken, so the key stays at 1 but still takes the new value.
    EXPECT_FLOAT_EQ(c[moved].time, 1.0f);
    EXPECT_FLOAT_EQ(c[moved].value, -1.0f);
    c.RemoveKey(0);
    EXPECT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c[0].time, 2.0f);
    EXPECT_THROW(c.RemoveKey(7), std::out_of_range);
    c.SmoothTangents(1, 0.0f);
    // Replaces all the keys and sorts the new ones, so the key at 4 comes first.
    c.set_keys({Keyframe(5.0f, 1.0f), Keyframe(4.0f, 0.0f)});
    EXPECT_FLOAT_EQ(c.keys()[0].time, 4.0f);
}
