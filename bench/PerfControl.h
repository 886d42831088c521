#pragma once
// Lets `perf record --control fifo:CTL,ACK -D -1` profile only the frames a benchmark times: with
// HERO_PERF_CTL=CTL and HERO_PERF_ACK=ACK set, Enable() and Disable() switch perf's sampling.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline void PerfCommand(const char* command) {
    const char* ctl = std::getenv("HERO_PERF_CTL");
    const char* ack = std::getenv("HERO_PERF_ACK");
    if (!ctl || !ack) return;
    if (FILE* f = std::fopen(ctl, "w")) {
        std::fputs(command, f);
        std::fclose(f);
    }
    if (FILE* f = std::fopen(ack, "r")) {
        char reply[8] = {};
        if (!std::fgets(reply, sizeof reply, f)) reply[0] = '\0';
        std::fclose(f);
    }
}

inline void PerfEnable() { PerfCommand("enable\n"); }
inline void PerfDisable() { PerfCommand("disable\n"); }

}  // namespace bench
