#include "foundation/SlowUpdateProc.h"

#include <utility>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

SlowUpdateProc::SlowUpdateProc(SlowUpdateDelegate callback, float period)
    : slowUpdate(std::move(callback)), updateTime(period) {}

void SlowUpdateProc::ProceedOnFixedUpdate() {
    if (updateCurrentTime <= 0.0f) {
        // A throwing callback leaves the countdown as it was, so it fires again next step.
        if (slowUpdate) slowUpdate();
        updateCurrentTime += updateTime;
    }
    updateCurrentTime -= platform::Time::deltaTime();
}
