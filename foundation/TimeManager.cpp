/*
 * Compares a stored start time with the current clock to answer cooldown and day-change questions.
 */
#include "foundation/TimeManager.h"

#include "platform/core/DateTime.h"

using platform::DateTime;

namespace {
int64_t NowFileTime() { return DateTime::UtcNow().ToFileTimeUtc(); }
}  // namespace

bool TimeManager::OnCoolDown(int64_t cdStartTime, int64_t cooldown) {
    // Cooldowns come in seconds and are scaled to ticks: 30 becomes 300,000,000. At the exact end
    // the cooldown is already over.
    return NowFileTime() < cdStartTime + cooldown * DateTime::TicksPerSecond;
}

int TimeManager::RemainingCooldawn(int64_t cdStartTime, int64_t cooldown) {
    return static_cast<int>((cdStartTime + cooldown * DateTime::TicksPerSecond - NowFileTime()) / DateTime::TicksPerSecond);
}

bool TimeManager::AnotherDay(int64_t cdStartTime) {
    // Calendar dates are compared, not elapsed hours: from 23:59 to 00:01 counts as another day.
    DateTime today = DateTime::Now().Date();
    DateTime startDay = DateTime::FromFileTimeUtc(cdStartTime).ToLocalTime().Date();
    return today > startDay;
}
