#pragma once
// Named stopwatches for developer timing.
#include <string>
#include <vector>

namespace CameraFramework {

class Profiler {
public:
    // Restarts the key's stopwatch (made on first use).
    static void Start(const std::string& key);
    static void Stop(const std::string& key);
    // One line per key: key + " " + ms + " [ms] | " + us + " [us]".
    static std::vector<std::string> GetResults();
    static void Clear();
};

}  // namespace CameraFramework
