// The run summary's frame times: percentiles from the histogram, to a bin's width.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "app/FrameTimes.h"

namespace {

using game_app::FrameCosts;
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

TEST(FrameCostsTest, AllocationsOfFramesInWhichAPoolCopiedAreKeptApart) {
    struct Case {
        const char* what;
        std::vector<std::pair<long, bool>> frames;  // allocations, a pool copied
        double perFrame;
        long copying, copyingFrames, lastAllocating;
    } cases[] = {
        {"nothing recorded", {}, 0.0, 0, 0, 0},
        {"steady frames only", {{0, false}, {3, false}, {1, false}, {0, false}}, 1.0, 0, 0, 3},
        {"copies apart", {{0, false}, {2, false}, {200, true}, {0, false}, {90, true}}, 2.0 / 3.0, 290, 2, 2},
        {"only copying frames", {{5, true}}, 0.0, 5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameCosts costs;
        for (const auto& [allocations, copied] : c.frames) costs.Add(allocations, copied, 1.0, 1.0);
        EXPECT_EQ(costs.frames(), static_cast<long>(c.frames.size()));
        EXPECT_DOUBLE_EQ(costs.AllocationsPerFrame(), c.perFrame);
        EXPECT_EQ(costs.copyingAllocations(), c.copying);
        EXPECT_EQ(costs.copyingFrames(), c.copyingFrames);
        EXPECT_EQ(costs.lastAllocatingFrame(), c.lastAllocating);
    }
}

TEST(FrameCostsTest, ProcessorTimeIsTheGamesThreadsAndTheOthersPerFrame) {
    FrameCosts costs;
    EXPECT_EQ(costs.ThreadCpuMs(), 0.0);
    EXPECT_EQ(costs.OtherThreadsCpuMs(), 0.0);
    costs.Add(0, false, 2.0, 10.0);  // 8 ms on the driver's threads
    costs.Add(0, true, 4.0, 4.0);    // none
    // Clocks read one after the other may put the process a hair under the thread: never below nothing.
    costs.Add(0, false, 3.0, 2.9);
    EXPECT_DOUBLE_EQ(costs.ThreadCpuMs(), 3.0);
    EXPECT_NEAR(costs.OtherThreadsCpuMs(), 8.0 / 3.0, 1e-12);
}

}  // namespace
