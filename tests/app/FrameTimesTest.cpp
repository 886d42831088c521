// The run summary's frame times: percentiles from the histogram, to a bin's width.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/FrameTimes.h"

namespace {

using game_app::FrameTimes;

TEST(FrameTimesTest, NothingRecordedReadsZero) {
    FrameTimes t;
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.Percentile(0.5), 0.0);
    EXPECT_EQ(t.slowest(), 0.0);
}

TEST(FrameTimesTest, PercentilesFollowTheFramesRank) {
    // 98 frames of 10 ms, one of 30 ms and one of 40 ms: the median and the 98th are 10 ms, the
    // 99th is the 30 ms frame and the slowest 40 ms.
    FrameTimes t;
    for (int i = 0; i < 98; ++i) t.Add(10.0);
    t.Add(40.0);
    t.Add(30.0);
    struct Case {
        double p, ms;
    } cases[] = {{0.0, 10.0}, {0.5, 10.0}, {0.98, 10.0}, {0.99, 30.0}, {1.0, 40.0}};
    for (const Case& c : cases) EXPECT_NEAR(t.Percentile(c.p), c.ms, FrameTimes::kBinMs) << "p " << c.p;
    EXPECT_EQ(t.count(), 100);
    EXPECT_DOUBLE_EQ(t.slowest(), 40.0);
}

TEST(FrameTimesTest, TheMedianOfAnEvenCountIsTheLowerMiddleFrame) {
    FrameTimes t;
    for (double ms : {4.0, 1.0, 3.0, 2.0}) t.Add(ms);
    EXPECT_NEAR(t.Percentile(0.5), 2.0, FrameTimes::kBinMs);
}

TEST(FrameTimesTest, AFrameBeyondTheLastBinIsCountedAndKeptAsTheSlowest) {
    FrameTimes t;
    t.Add(1.0);
    t.Add(900.0);
    EXPECT_EQ(t.count(), 2);
    EXPECT_DOUBLE_EQ(t.slowest(), 900.0);
    // The open-ended last bin reads as its own middle, never more than the slowest frame.
    EXPECT_NEAR(t.Percentile(1.0), FrameTimes::kBins * FrameTimes::kBinMs, FrameTimes::kBinMs);
}

TEST(FrameTimesTest, ANegativeOrNotANumberTimeIsIgnored) {
    FrameTimes t;
    t.Add(-1.0);
    t.Add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(t.count(), 0);
    t.Add(0.0);
    EXPECT_EQ(t.count(), 1);
    EXPECT_NEAR(t.Percentile(0.5), 0.0, FrameTimes::kBinMs);
}

}  // namespace
