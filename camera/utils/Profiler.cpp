/*
 * Times named segments with a steady clock, which adjustments of the system time do not disturb.
 * Start, Stop, GetResults and Clear share one map without locking, so they must not run
 * concurrently.
 */
#include "camera/utils/Profiler.h"

#include <chrono>
#include <map>

namespace CameraFramework {
namespace {

struct Stopwatch {
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::duration elapsed{};
    bool running = false;
};

std::map<std::string, Stopwatch>& Segments() {
    static std::map<std::string, Stopwatch> segments;
    return segments;
}

}  // namespace

void Profiler::Start(const std::string& key) {
    Stopwatch& s = Segments()[key];
    s.elapsed = {};
    s.started = std::chrono::steady_clock::now();
    s.running = true;
}

void Profiler::Stop(const std::string& key) {
    // Looks up without inserting, so stopping an unknown key adds no line to the results; a second
    // Stop is ignored too.
    auto it = Segments().find(key);
    if (it == Segments().end() || !it->second.running) return;
    it->second.elapsed += std::chrono::steady_clock::now() - it->second.started;
    it->second.running = false;
}

std::vector<std::string> Profiler::GetResults() {
    std::vector<std::string> lines;
    for (const auto& [key, s] : Segments()) {
        // Milliseconds are cut, not rounded: 12999 us prints as 12 [ms]. A segment still running
        // shows 0, as elapsed is filled by Stop.
        long long us = std::chrono::duration_cast<std::chrono::microseconds>(s.elapsed).count();
        lines.push_back(key + " " + std::to_string(us / 1000) + " [ms] | " + std::to_string(us) + " [us]");
    }
    return lines;
}

void Profiler::Clear() { Segments().clear(); }

}  // namespace CameraFramework
