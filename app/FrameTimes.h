#pragma once
// The wall time of each played frame, for the run's summary: median, 99th percentile and slowest.
// Kept as a fixed histogram, so recording a frame never touches the heap (the summary's own figures
// must not disturb the frame they describe).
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

}  // namespace game_app
