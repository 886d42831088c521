#pragma once
// Runs a piece of work every N seconds from its owner's physics step instead of on every step.
#include <functional>

#include "platform/scene/Time.h"

class SlowUpdateProc {
public:
    using SlowUpdateDelegate = std::function<void()>;

    SlowUpdateProc(SlowUpdateDelegate callback, float period);

    // The owner calls this once from every physics step (or frame). Inline: hundreds of owners call
    // it every step, and nearly every call only counts down.
    void ProceedOnFixedUpdate() {
        if (updateCurrentTime <= 0.0f) Fire();
        updateCurrentTime -= platform::Time::deltaTime();
    }

    // Seconds since the last firing, counting that firing's overshoot.
    float DeltaTime() const { return updateTime - updateCurrentTime; }
    float UpdateTime() const { return updateTime; }
    // Takes effect when the next firing adds the period; the running countdown is kept.
    void set_UpdateTime(float value) { updateTime = value; }

private:
    void Fire();

    SlowUpdateDelegate slowUpdate;
    float updateTime;
    // May go negative: the overshoot keeps the average period exact.
    float updateCurrentTime = 0.0f;
};
