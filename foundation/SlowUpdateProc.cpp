#include "foundation/SlowUpdateProc.h"

#include <utility>

SlowUpdateProc::SlowUpdateProc(SlowUpdateDelegate callback, float period)
    : slowUpdate(std::move(callback)), updateTime(period) {}

void SlowUpdateProc::Fire() {
    // A throwing callback leaves the countdown as it was, so it fires again next step.
    if (slowUpdate) slowUpdate();
    updateCurrentTime += updateTime;
}
