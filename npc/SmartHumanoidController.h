#pragma once
// The combat controller of NPC people.
#include "npc/BaseNPC.h"

class SmartHumanoidController : public BaseControllerNPC {
public:
    static constexpr float BackToTargetSearchingTime = 0.5f;

    // Every non-Friendly entity seen is a target; otherwise only Hostile ones.
    bool IsManiac = false;
    // Grace before the hand-back search starts.
    float BackToTargetSearching = 0.0f;

    void Init(BaseNPC* npc) override;
    void DeInit() override;

    // Arms the hand-back to the quiet controller after a fight; once per attachment.
    void InitBackToDummyLogic();
    void ResetSearchTimer() { BackToTargetSearching = BackToTargetSearchingTime; }
    bool IsBackToDummyArmed() const { return changeOnDummy; }

private:
    bool changeOnDummy = false;
};
