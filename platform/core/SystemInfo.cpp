/*
 * Reports memory and processor count from the system, with an optional override for memory.
 */
#include "platform/core/SystemInfo.h"

#include <unistd.h>

#include <thread>

namespace platform {

namespace {
// Negative means no override; 0 is a valid set size.
int g_memoryOverride = -1;
}

int SystemInfo::systemMemorySize() {
    if (g_memoryOverride >= 0) return g_memoryOverride;
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Multiplying in long long first avoids overflow where long is 32 bits: 4194304 pages of 4096
    // bytes give 16384.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int SystemInfo::processorCount() {
    unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 1;
}

void SystemInfo::SetSystemMemorySize(int megabytes) { g_memoryOverride = megabytes; }

}  // namespace platform
