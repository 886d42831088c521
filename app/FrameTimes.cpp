#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace game_app {

void FrameTimes::Add(double milliseconds) {
    if (!(milliseconds >= 0.0)) return;  // a clock gone backwards (or NaN) says nothing
    const int bin = static_cast<int>(std::min<double>(milliseconds / kBinMs, kBins - 1));
    ++bins_[static_cast<size_t>(bin)];
    ++count_;
    slowest_ = std::max(slowest_, milliseconds);
}

double FrameTimes::Percentile(double p) const {
    if (count_ == 0) return 0.0;
    // The rank of the frame asked for, 1-based: the median of 4 frames is the 2nd.
    const long rank = std::max<long>(1, static_cast<long>(std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(count_))));
    long seen = 0;
    for (int i = 0; i < kBins; ++i) {
        seen += bins_[static_cast<size_t>(i)];
        if (seen >= rank) {
            // The bin's middle, but never past the slowest frame seen (the last bin is open-ended).
            return std::min((i + 0.5) * kBinMs, slowest_);
        }
    }
    return slowest_;
}

void FrameCosts::Add(long allocations, bool poolCopied, double threadCpuMs, double processCpuMs) {
    ++frames_;
    if (poolCopied) {
        ++copyingFrames_;
        copyingAllocations_ += allocations;
    } else {
        allocations_ += allocations;
        if (allocations > 0) lastAllocating_ = frames_;
    }
    threadCpuMs_ += threadCpuMs;
    // The two clocks are read one after the other: the others' share is never taken below nothing.
    otherCpuMs_ += std::max(0.0, processCpuMs - threadCpuMs);
}

double FrameCosts::AllocationsPerFrame() const {
    const long steady = frames_ - copyingFrames_;
    return steady > 0 ? static_cast<double>(allocations_) / static_cast<double>(steady) : 0.0;
}

double FrameCosts::ThreadCpuMs() const { return frames_ > 0 ? threadCpuMs_ / static_cast<double>(frames_) : 0.0; }

double FrameCosts::OtherThreadsCpuMs() const { return frames_ > 0 ? otherCpuMs_ / static_cast<double>(frames_) : 0.0; }

}  // namespace game_app
