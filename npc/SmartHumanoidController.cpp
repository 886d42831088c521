#include "npc/SmartHumanoidController.h"

#include <algorithm>

#include "npc/BaseStatusNPC.h"
#include "npc/FactionsManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/PlayerManager.h"

namespace {
using List = std::vector<platform::Ref<HitEntity>>;
bool Contains(const List& list, const HitEntity* e) {
    return std::any_of(list.begin(), list.end(), [e](const platform::Ref<HitEntity>& r) { return r.get() == e; });
}
void Remove(List& list, const HitEntity* e) {
    std::erase_if(list, [e](const platform::Ref<HitEntity>& r) { return !r || r.get() == e; });
}
}  // namespace

void SmartHumanoidController::Init(BaseNPC* npc) { BaseControllerNPC::Init(npc); }

void SmartHumanoidController::DeInit() {
    if (changeOnDummy) {
        BaseNPC* npc = CurrentControlledNpc.get();
        if (BaseStatusNPC* status = npc ? npc->StatusNpc.get() : nullptr)
            status->OnHitEvent.Remove(HitEntity::HealthChagedEvent::Handler::Bind(this, &SmartHumanoidController::ResetSearchTimerOnHit));
        BackToTargetSearching = 0.0f;
        changeOnDummy = false;
    }
    personalTargets.clear();
    targetInSightSensor.clear();
    secondaryTargetInSightSensor.clear();
    BaseControllerNPC::DeInit();
}

Faction SmartHumanoidController::OwnFaction() const {
    BaseNPC* npc = CurrentControlledNpc.get();
    BaseStatusNPC* status = npc ? npc->StatusNpc.get() : nullptr;
    return status ? status->Faction : Faction::NoneFaction;
}

void SmartHumanoidController::AddTarget(HitEntity* target, bool toSecondary) {
    BaseNPC* npc = CurrentControlledNpc.get();
    if (!IsInited() || !npc || !target) return;
    if (Game::Factions::FactionsManager::Instance()->GetRelations(OwnFaction(), target->Faction) == Relations::Friendly) return;
    if (target == npc->StatusNpc.get() || target->transform()->IsChildOf(npc->transform())) return;
    List& list = toSecondary ? secondaryTargetInSightSensor : targetInSightSensor;
    if (!Contains(list, target)) list.emplace_back(target);
}

void SmartHumanoidController::AddPersonalTarget(HitEntity* target) {
    if (!IsInited() || !target) return;
    if (Game::Factions::FactionsManager::Instance()->GetRelations(OwnFaction(), target->Faction) == Relations::Friendly) return;
    if (!Contains(personalTargets, target)) personalTargets.emplace_back(target);
    AddTarget(target, false);
}

void SmartHumanoidController::RemoveTarget(HitEntity* target, bool fromSightLine) {
    if (!IsInited()) return;
    if (fromSightLine) {
        PlayerManager* pm = PlayerManager::Instance();
        if (pm && target && pm->Player && target == static_cast<HitEntity*>(pm->Player.get())) return;
    }
    // A fleeing NPC keeps its sight list (with the combat AI's flight).
    Remove(targetInSightSensor, target);
    Remove(secondaryTargetInSightSensor, target);
}

void SmartHumanoidController::InitBackToDummyLogic() {
    if (!IsInited() || changeOnDummy) return;
    changeOnDummy = true;
    ResetSearchTimer();
    BaseNPC* npc = CurrentControlledNpc.get();
    if (BaseStatusNPC* status = npc ? npc->StatusNpc.get() : nullptr)
        status->OnHitEvent.AddUnique(HitEntity::HealthChagedEvent::Handler::Bind(this, &SmartHumanoidController::ResetSearchTimerOnHit));
}

bool SmartHumanoidController::HasPersonalTarget(const HitEntity* t) const { return Contains(personalTargets, t); }
bool SmartHumanoidController::HasTarget(const HitEntity* t) const { return Contains(targetInSightSensor, t); }
bool SmartHumanoidController::HasSecondaryTarget(const HitEntity* t) const { return Contains(secondaryTargetInSightSensor, t); }
