#pragma once
// Runs a piece of work every N seconds from its owner's physics step instead of on every step.
#include <functional>

class SlowUpdateProc {
public:
    using SlowUpdateDelegate = std::function<void()>;

    SlowUpdateProc(SlowUpdateDelegate callback, float period);

    // The owner calls this once from every physics step (or frame).
    void ProceedOnFixedUpdate();

    // Seconds since the last firing, counting that firing's overshoot.
    float DeltaTime() const { return updateTime - updateCurrentTime; }
    float UpdateTime() const { return updateTime; }
    // Takes effect when the next firing adds the period; the running countdown is kept.
    void set_UpdateTime(float value) { updateTime = value; }

private:
    SlowUpdateDelegate slowUpdate;
    float updateTime;
    // May go negative: the overshoot keeps the average period exact.
    float updateCurrentTime = 0.0f;
};
