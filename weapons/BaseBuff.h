#pragma once
// A stackable combat effect that runs for a set time and drives an optional visual. A kind applies
// its stacks in `AddStackEffect` and takes them all back in `ClearStacksEffects`.
#include <cstdint>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "weapons/BaseFX.h"

class BaseBuff : public platform::GameBehaviour {
public:
    bool DebugLog = false;
    int32_t MaxStacks = 1;
    float EffectDuration = 5.0f;  // 0: no automatic stop
    // True: each start adds the duration to the running stop time; false: each start restarts it.
    bool StackableDuration = false;
    platform::Ref<BaseFX> VFX;
    float activationTime = 0.0f;
    bool effectIsActive = false;
    float timeToStop = 0.0f;
    int32_t currStacks = 0;

    bool IsActive() const { return effectIsActive; }
    void Start() override;
    void FixedUpdate() override;
    virtual void StartEffect();
    virtual void StopEffect();
    virtual void AddStackEffect() {}
    virtual void ClearStacksEffects() {}
};
