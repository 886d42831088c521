#pragma once
// Facts about the machine the game runs on.
namespace platform {

class SystemInfo {
public:
    // Physical memory in megabytes (a set size when one was given).
    static int systemMemorySize();
    static int processorCount();
    // Stands in for the machine's memory (tests of low-memory paths); a negative size reads the machine again.
    static void SetSystemMemorySize(int megabytes);
};

}  // namespace platform
