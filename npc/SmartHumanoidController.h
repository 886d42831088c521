#pragma once
// The combat controller of NPC people. Here so far: its target lists and the hand-back arming; the
// target choice, movement and weapons come with the combat AI.
#include <vector>

#include "npc/BaseNPC.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class SmartHumanoidController : public BaseControllerNPC {
public:
    static constexpr float BackToTargetSearchingTime = 0.5f;

    // Every non-Friendly entity seen is a target; otherwise only Hostile ones.
    bool IsManiac = false;
    // Grace before the hand-back search starts.
    float BackToTargetSearching = 0.0f;

    void Init(BaseNPC* npc) override;
    void DeInit() override;

    // A target seen or given: not a friend of the NPC, not the NPC itself; once per list.
    void AddTarget(HitEntity* target, bool toSecondary);
    // An attacker the NPC keeps fighting.
    void AddPersonalTarget(HitEntity* target);
    // The player is never dropped by the sight trigger; a fleeing NPC keeps its sight list.
    void RemoveTarget(HitEntity* target, bool fromSightLine);

    // Arms the hand-back to the quiet controller after a fight; once per attachment.
    void InitBackToDummyLogic();
    void ResetSearchTimer() { BackToTargetSearching = BackToTargetSearchingTime; }
    bool IsBackToDummyArmed() const { return changeOnDummy; }

    bool HasPersonalTarget(const HitEntity* target) const;
    bool HasTarget(const HitEntity* target) const;
    bool HasSecondaryTarget(const HitEntity* target) const;

private:
    Faction OwnFaction() const;
    void ResetSearchTimerOnHit(HitEntity*) { ResetSearchTimer(); }

    bool changeOnDummy = false;
    std::vector<platform::Ref<HitEntity>> personalTargets;
    std::vector<platform::Ref<HitEntity>> targetInSightSensor;
    std::vector<platform::Ref<HitEntity>> secondaryTargetInSightSensor;
};
