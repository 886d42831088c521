/*
 * Feeds short series of samples to the smoothing filters and compares the result with weighted
 * means worked out by hand. The history is kept newest first, each older entry weighs the
 * coefficient times the one before it, and the oldest stored entry has no weight. The filters are
 * plain objects, so no engine or frame is needed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera/InputFilter.h"

using platform::Vector2;
using platform::Vector3;

namespace {

// Up to the eighth sample, one of the starting zeros still has weight and pulls the mean below 1;
// the ninth pushes it into the unweighted last place.
TEST(InputFilterTest, ConstantInputReachesItExactlyAfterNineOfTenSamples) {
    InputFilter f(10, 0.6f);
    for (int i = 1; i <= 8; ++i) {
        f.AddSample(Vector2(1.0f, 0.0f));
        EXPECT_LT(f.GetValue().x, 1.0f) << "after " << i;
    }
    f.AddSample(Vector2(1.0f, 0.0f));
    EXPECT_EQ(f.GetValue().x, 1.0f);
}

// The unfilled history counts as zeros. With coefficient 1 the nine weights add up to 9, so a
// first sample of 2 gives 2/9, about 0.22.
TEST(InputFilterTest, FirstSampleIsScaledByTheWeightsOverTheNewestNineEntries) {
    struct Case {
        float coef;
    };
    for (Case c : {Case{0.6f}, Case{0.5f}, Case{1.0f}}) {
        InputFilter f(10, c.coef);
        f.AddSample(Vector2(2.0f, -4.0f));
        float wsum = 0.0f;
        for (int i = 0; i < 9; ++i) wsum += std::pow(c.coef, static_cast<float>(i));
        EXPECT_NEAR(f.GetValue().x, 2.0f / wsum, 1e-6f) << c.coef;
        EXPECT_NEAR(f.GetValue().y, -4.0f / wsum, 1e-6f) << c.coef;
    }
}

TEST(InputFilterTest, OldestStoredEntryCarriesNoWeight) {
    InputFilter f(3, 0.5f);
    f.AddSample(Vector2(100.0f, 0.0f));
    f.AddSample(Vector2(1.0f, 0.0f));
    f.AddSample(Vector2(1.0f, 0.0f));
    ASSERT_EQ(f.GetSamples()[2].x, 100.0f);  // still stored, but outside the weights
    EXPECT_FLOAT_EQ(f.GetValue().x, 1.0f);
    // Newest first: weights 1 and 0.5 over (3, 1).
    f.AddSample(Vector2(3.0f, 0.0f));
    EXPECT_FLOAT_EQ(f.GetValue().x, (3.0f + 0.5f) / 1.5f);
}

TEST(InputFilterTest, FiltersShorterThanTwoSamplesArePlainAveragesNotNaN) {
    // Leaving out the oldest entry of a single one would leave a weight sum of zero to divide by,
    // so short and negative lengths need their own path.
    for (int n : {1, 0, -3}) {
        InputFilter f(n, 0.6f);
        f.AddSample(Vector2(0.5f, -2.0f));
        EXPECT_FLOAT_EQ(f.GetValue().x, 0.5f) << n;
        EXPECT_FLOAT_EQ(f.GetValue().y, -2.0f) << n;
        PositionFilter p(n, 0.6f);
        p.AddSample(Vector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(p.GetValue(), Vector3(1.0f, 2.0f, 3.0f)) << n;
        EXPECT_FALSE(std::isnan(p.GetValue().x)) << n;
    }
}

TEST(InputFilterTest, ResetFillsTheHistoryAndOnlyThePositionFilterTakesTheValueAtOnce) {
    InputFilter f(10, 1.0f);
    f.AddSample(Vector2(9.0f, 0.0f));
    Vector2 before = f.GetValue();
    // Only the history changes here; the old 9/9 = 1 stays as the value until the next sample.
    f.Reset(Vector2(1.0f, 1.0f));
    EXPECT_EQ(f.GetValue(), before);
    for (const Vector2& s : f.GetSamples()) EXPECT_EQ(s, Vector2(1.0f, 1.0f));
    f.AddSample(Vector2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(f.GetValue().x, 1.0f);

    PositionFilter p(10, 0.5f);
    p.Reset(Vector3(0.0f, 5.0f, 0.0f));
    EXPECT_FLOAT_EQ(p.GetValue().y, 5.0f);
    EXPECT_EQ(p.GetSamples().size(), 10u);
}

TEST(InputFilterTest, ARestartedFilterFollowsTheSameSamplesAsAFreshOne) {
    // From a longer history with another weight, down to a shorter one, and up again.
    detail::WeightedSamples<Vector2> used(4, 0.3f);
    for (int i = 0; i < 6; ++i) used.AddSample(Vector2(5.0f * static_cast<float>(i), -1.0f));
    for (int n : {3, 10}) {
        used.Restart(n, 0.7f);
        detail::WeightedSamples<Vector2> fresh(n, 0.7f);
        // Both run the same arithmetic, so exact equality is fair.
        EXPECT_EQ(used.GetValue().x, fresh.GetValue().x);
        ASSERT_EQ(used.GetSamples().size(), fresh.GetSamples().size()) << n;
        for (int i = 0; i < 12; ++i) {
            const Vector2 s(static_cast<float>(i * i), 2.0f - static_cast<float>(i));
            used.AddSample(s);
            fresh.AddSample(s);
            EXPECT_EQ(used.GetValue().x, fresh.GetValue().x) << n << " sample " << i;
            EXPECT_EQ(used.GetValue().y, fresh.GetValue().y) << n << " sample " << i;
        }
        // Fills the history with nines, so anything that survives the next restart would show.
        for (int i = 0; i < 12; ++i) used.AddSample(Vector2(9.0f, 9.0f));
    }
}

}  // namespace
