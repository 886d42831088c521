/*
 * Counts stacks up to a cap under one shared stop time, and passes starts and stops on to the
 * visual, which runs its own timer with the durations copied at Start.
 */
#include "weapons/BaseBuff.h"

#include "platform/scene/Time.h"

using platform::Time;

void BaseBuff::Start() {
    if (BaseFX* fx = VFX.get()) {
        fx->EffectDuration = EffectDuration;
        fx->StackableDuration = StackableDuration;
    }
}

void BaseBuff::FixedUpdate() {
    if (effectIsActive && EffectDuration != 0.0f && timeToStop != 0.0f && Time::time() >= timeToStop) StopEffect();
}

void BaseBuff::StartEffect() {
    // At the cap a start adds no stack but still renews the time.
    if (currStacks < MaxStacks) {
        ++currStacks;
        AddStackEffect();
    }
    effectIsActive = true;
    // Zero means no stop time is set. With a duration of 5, starts at 10 and 12 end at 20 when
    // stackable, otherwise at 17.
    float t = timeToStop == 0.0f ? Time::time() : timeToStop;
    if (!StackableDuration) t = Time::time();
    timeToStop = t + EffectDuration;
    if (BaseFX* fx = VFX.get()) fx->StartEffect();
}

void BaseBuff::StopEffect() {
    currStacks = 0;
    ClearStacksEffects();
    effectIsActive = false;
    timeToStop = 0.0f;
    if (BaseFX* fx = VFX.get()) fx->StopEffect();
}
