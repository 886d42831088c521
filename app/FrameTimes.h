#pragma once
// The wall time of each played frame, for the run's summary: median, 99th percentile and slowest;
// and what the frames cost besides. Kept in fixed storage, so recording a frame never touches the
// heap (the summary's own figures must not disturb the frame they describe).
#include <array>
#include <cstdint>

namespace game_app {

class FrameTimes {
public:
    // Bins of 0.05 ms up to 250 ms; a slower frame is counted in the last bin and as the slowest.
    static constexpr double kBinMs = 0.05;
    static constexpr int kBins = 5000;

    void Add(double milliseconds);
    long count() const { return count_; }
    // The frame time (ms) below which the share `p` (0 to 1) of the frames lie, to a bin's width;
    // 0 when nothing was recorded.
    double Percentile(double p) const;
    double slowest() const { return slowest_; }

private:
    std::array<std::uint32_t, kBins> bins_{};
    long count_ = 0;
    double slowest_ = 0.0;
};

// Heap allocations and processor time of the played frames. A frame in which a pool made a copy is
// counted apart: pools fill one copy at a time, by design. Processor time is the game's thread's and
// the other threads' (a software GL driver rasterises on threads of its own).
class FrameCosts {
public:
    void Add(long allocations, bool poolCopied, double threadCpuMs, double processCpuMs);
    long frames() const { return frames_; }
    long copyingFrames() const { return copyingFrames_; }
    // Per frame without a pool copy; 0 when there was none.
    double AllocationsPerFrame() const;
    long copyingAllocations() const { return copyingAllocations_; }
    // The last frame (1-based, of all recorded) that allocated without a pool copy; 0 for none.
    long lastAllocatingFrame() const { return lastAllocating_; }
    // Per frame, every frame; 0 when nothing was recorded.
    double ThreadCpuMs() const;
    double OtherThreadsCpuMs() const;

private:
    long frames_ = 0, copyingFrames_ = 0;
    long allocations_ = 0, copyingAllocations_ = 0, lastAllocating_ = 0;
    double threadCpuMs_ = 0.0, otherCpuMs_ = 0.0;
};

}  // namespace game_app
