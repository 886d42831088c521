#pragma once
// Real-time cooldowns. Times are file times: 100-nanosecond units since 1601-01-01 UTC.
#include <cstdint>

class TimeManager {
public:
    static bool OnCoolDown(int64_t cdStartTime, int64_t cooldown);
    // Whole seconds left (towards zero); negative once the cooldown has passed by a second or more.
    static int RemainingCooldawn(int64_t cdStartTime, int64_t cooldown);
    // Today's local date is later than the local date of the start.
    static bool AnotherDay(int64_t cdStartTime);
};
