#include "npc/FactionsManager.h"

#include "foundation/BaseProfile.h"
#include "foundation/PoolManager.h"
#include "platform/core/Exception.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace Game::Factions {

platform::Ref<FactionsManager> FactionsManager::instance;

FactionsManager* FactionsManager::Instance() {
    if (!instance) throw platform::Exception("FactionsManager is not initialized");
    return instance.get();
}

void FactionsManager::Awake() { instance = this; }

void FactionsManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

PlayerRelations& FactionsManager::PlayerRecord(Faction faction) {
    for (auto& r : PlayerTable)
        if (r.NpcFaction == faction) return r;
    PlayerTable.push_back(PlayerRelations{faction, 0.0f});
    return PlayerTable.back();
}

Relations FactionsManager::GetRelations(Faction entityFaction, Faction targetFaction) {
    if (entityFaction == Faction::NoneFaction || targetFaction == Faction::NoneFaction) return Relations::Neutral;
    if (entityFaction == targetFaction) return Relations::Friendly;
    if (entityFaction == Faction::Player) return GetPlayerRelations(targetFaction);
    if (targetFaction == Faction::Player) return GetPlayerRelations(entityFaction);
    return GetNPCRelations(entityFaction, targetFaction);
}

Relations FactionsManager::GetPlayerRelations(Faction faction) { return PlayerRecord(faction).CurrentRelations(); }

float FactionsManager::GetPlayerRelationsValue(Faction faction) { return PlayerRecord(faction).RelationValue; }

Relations FactionsManager::GetNPCRelations(Faction first, Faction second) {
    for (const auto& r : NpcTable)
        if ((r.FirstFaction == first && r.SecondFaction == second) || (r.FirstFaction == second && r.SecondFaction == first))
            return r.TheirRelations;
    NpcTable.push_back(NpcRelations{first, second, Relations::Neutral});
    return Relations::Neutral;
}

void FactionsManager::ChangePlayerRelations(Faction faction, float value) {
    PlayerRecord(faction).ChangeRelationValue(value);
    RelationChangeEvent();
}

void FactionsManager::ChangePlayerRelations(Faction faction, Relations relation) {
    float value = 0.0f;
    if (relation == Relations::Friendly) value = PlayerRelations::FriendlyRelationsTreshold;
    if (relation == Relations::Hostile) value = PlayerRelations::HostileRelationsTreshold;
    PlayerRecord(faction).RelationValue = value;
    RelationChangeEvent();
}

template <class F>
void FactionsManager::ForFriendsOf(Faction rootFaction, F&& change) {
    // By index: a change may add a missing pair to the table through a listener's query.
    for (size_t i = 0; i < NpcTable.size(); ++i) {
        const NpcRelations r = NpcTable[i];
        if (r.TheirRelations != Relations::Friendly || r.FirstFaction == r.SecondFaction) continue;
        Faction other;
        if (r.FirstFaction == rootFaction) other = r.SecondFaction;
        else if (r.SecondFaction == rootFaction) other = r.FirstFaction;
        else continue;
        if (other != Faction::NoneFaction) change(other);
    }
}

void FactionsManager::ChangeFriendlyFactionsRelation(Faction rootFaction, float amount) {
    ForFriendsOf(rootFaction, [&](Faction f) { ChangePlayerRelations(f, amount); });
}

void FactionsManager::ChangeFriendlyFactionsRelation(Faction rootFaction, Relations relation) {
    ForFriendsOf(rootFaction, [&](Faction f) { ChangePlayerRelations(f, relation); });
}

void FactionsManager::CommitedACrime() {
    if (GetPlayerRelationsValue(Faction::Police) > PlayerRelations::HostileRelationsTreshold) {
        ChangePlayerRelations(Faction::Police, -1.0f);
        ChangeFriendlyFactionsRelation(Faction::Police, -1.0f);
    }
    lastCrimeTime = platform::Time::time();
}

bool FactionsManager::IsRememberedVictim(const HitEntity* victim) const {
    for (const auto& v : victimsList)
        if (v.get() == victim) return true;
    return false;
}

void FactionsManager::PlayerAttackHuman(HitEntity* victim) {
    if (!victim || IsRememberedVictim(victim)) return;
    if (GetNPCRelations(victim->Faction, Faction::Police) != Relations::Friendly) return;
    std::erase_if(victimsList, [](const platform::Ref<HitEntity>& v) { return !v; });
    victimsList.emplace_back(victim);
    CommitedACrime();
    if (PoolManager* pool = PoolManager::InstanceOrNull())
        pool->AddBeforeReturnEvent(victim->gameObject(), PoolEventProcessor::PoolEvent::Bind(this, &FactionsManager::ForgetVictim));
}

void FactionsManager::ForgetVictim(platform::GameObject* pooled) {
    std::erase_if(victimsList, [pooled](const platform::Ref<HitEntity>& v) { return !v || v->gameObject() == pooled; });
}

void FactionsManager::ClearPlayerRelations() {
    BaseProfile::ClearArray<int>(PlayerRelationsFactionsArrayName);
    BaseProfile::ClearArray<float>(PlayerRelationsValuesArrayName);
}

}  // namespace Game::Factions
