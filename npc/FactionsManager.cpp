/*
 * Answers how two factions feel about each other and moves the player's standing when he commits
 * crimes. Queries that involve the player read his standing table, the others the NPC table, both
 * held by m_RelationManager. Crimes and cooling go through ChangePlayerRelations, which notifies
 * the listeners: attacks arrive by way of PlayerAttackHuman and CommitedACrime, and SlowUpdate
 * later warms the police standing again. Awake has to run before Instance is used.
 */
#include "npc/FactionsManager.h"

#include <cmath>

#include "foundation/BaseProfile.h"
#include "foundation/PoolManager.h"
#include "platform/core/Exception.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace Game::Factions {

platform::Ref<FactionsManager> FactionsManager::instance;

FactionsManager::FactionsManager() : slowUpdateProc([this] { SlowUpdate(); }, 1.0f) {}

// A copy gets a throttle of its own: the original's would call back into the original.
FactionsManager::FactionsManager(const FactionsManager& o)
    : platform::GameBehaviour(o),
      m_RelationManager(o.m_RelationManager),
      m_RelationChangeEvent(o.m_RelationChangeEvent),
      lastCrimeTime(o.lastCrimeTime),
      slowUpdateProc([this] { SlowUpdate(); }, 1.0f) {}

FactionsManager* FactionsManager::Instance() {
    if (!instance) throw platform::Exception("FactionsManager is not initialized");
    return instance.get();
}

void FactionsManager::Awake() {
    instance = this;
    // The tables start from the designer's values, then the stored standings apply.
    m_RelationManager.OnEnable();
    LoadPlayerRelations();
}

void FactionsManager::OnDestroy() {
    m_RelationManager.OnDisable();
    // A manager that woke later may have taken the slot, so just the registered one clears it.
    if (instance.get() == this) instance = nullptr;
}

void FactionsManager::FixedUpdate() { slowUpdateProc.ProceedOnFixedUpdate(); }

void FactionsManager::SlowUpdate() {
    // From -3 it takes six checks of +0.5 to reach 0, where the cooling stops. The friends of the
    // police get the same steps, whatever their own standing is.
    if (platform::Time::time() > lastCrimeTime + PolliceAttentionTime && GetPlayerRelationsValue(Faction::Police) < 0.0f) {
        ChangePlayerRelations(Faction::Police, PoliceRelationWarmingValue);
        ChangeFriendlyFactionsRelation(Faction::Police, PoliceRelationWarmingValue);
    }
}

Relations FactionsManager::GetRelations(Faction entityFaction, Faction targetFaction) {
    // The order matters: NoneFaction is Neutral even to itself, and two Player entities are
    // Friendly before the player's table is asked. The player's standing with a faction serves
    // both directions.
    if (entityFaction == Faction::NoneFaction || targetFaction == Faction::NoneFaction) return Relations::Neutral;
    if (entityFaction == targetFaction) return Relations::Friendly;
    if (entityFaction == Faction::Player) return GetPlayerRelations(targetFaction);
    if (targetFaction == Faction::Player) return GetPlayerRelations(entityFaction);
    return GetNPCRelations(entityFaction, targetFaction);
}

Relations FactionsManager::GetPlayerRelations(Faction faction) { return m_RelationManager.GetPlayerRelations(faction).CurrentRelations(); }

float FactionsManager::GetPlayerRelationsValue(Faction faction) { return m_RelationManager.GetPlayerRelations(faction).RelationValue; }

float FactionsManager::GetPlayerRelationNormalized(Faction faction) {
    return GetPlayerRelationsValue(faction) / PlayerRelations::FriendlyRelationsTreshold;
}

int FactionsManager::WantedStars(float policeValue) {
    // Fractions are cut: with a weight of 2, a standing of -5 gives 2.5 and so two stars.
    return static_cast<int>(std::trunc(std::fabs(policeValue) / PlayerRelations::OneStarWeight));
}

int FactionsManager::WantedStars() { return WantedStars(GetPlayerRelationsValue(Faction::Police)); }

Relations FactionsManager::GetNPCRelations(Faction first, Faction second) { return m_RelationManager.GetNpcRelations(first, second); }

void FactionsManager::RelationChanged() {
    // Runs once per changed faction: a crime, when the police have two friends, notifies three
    // times.
    RelationChangeEvent.Invoke();
    if (Events::GameEvent* e = m_RelationChangeEvent.get()) e->Raise();
}

void FactionsManager::ChangePlayerRelations(Faction faction, float value) {
    m_RelationManager.GetPlayerRelations(faction).ChangeRelationValue(value);
    RelationChanged();
}

void FactionsManager::ChangePlayerRelations(Faction faction, Relations relation) {
    m_RelationManager.GetPlayerRelations(faction).set_CurrentRelations(relation);
    RelationChanged();
}

template <class F>
void FactionsManager::ForFriendsOf(Faction rootFaction, F&& change) {
    // By index: a change may add a missing pair to the table through a listener's query.
    for (int i = 0; i < m_RelationManager.CountNPCRelations(); ++i) {
        // A copy, since a table that grows during the change could leave a reference dangling.
        // Self pairs are skipped, or the root itself would change a second time. With root Police,
        // a Friendly pair of Police and Civilian changes the player's standing with Civilian;
        // friends of friends are not followed.
        const NpcRelations r = m_RelationManager.GetNPCRelation(i);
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
    // At -9 a crime lowers the standing to -10; there the next one changes nothing but still
    // renews lastCrimeTime, so the 20 s wait starts over.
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
    // A victim who is no friend of the police is not remembered and is judged again at the next
    // hit.
    if (GetNPCRelations(victim->Faction, Faction::Police) != Relations::Friendly) return;
    std::erase_if(victimsList, [](const platform::Ref<HitEntity>& v) { return !v; });
    victimsList.emplace_back(victim);
    CommitedACrime();
    // The same object may come back from the pool as another person, who must count as a new
    // victim.
    if (PoolManager* pool = PoolManager::InstanceOrNull())
        pool->AddBeforeReturnEvent(victim->gameObject(), PoolEventProcessor::PoolEvent::Bind(this, &FactionsManager::ForgetVictim));
}

void FactionsManager::ForgetVictim(platform::GameObject* pooled) {
    // References whose object is gone are dropped too; testing them first keeps the dereference
    // valid.
    std::erase_if(victimsList, [pooled](const platform::Ref<HitEntity>& v) { return !v || v->gameObject() == pooled; });
}

void FactionsManager::SavePlayerRelations() {
    std::vector<int> factions;
    std::vector<float> values;
    m_RelationManager.SavePlayerRelations(factions, values);
    BaseProfile::StoreArray<int>(factions, PlayerRelationsFactionsArrayName);
    BaseProfile::StoreArray<float>(values, PlayerRelationsValuesArrayName);
}

void FactionsManager::LoadPlayerRelations() {
    std::optional<std::vector<int>> factions = BaseProfile::ResolveArray<int>(PlayerRelationsFactionsArrayName);
    // With nothing stored, the designer's values loaded in Awake stay in force.
    if (!factions || factions->empty()) return;
    std::optional<std::vector<float>> values = BaseProfile::ResolveArray<float>(PlayerRelationsValuesArrayName);
    m_RelationManager.LoadPlayerRalationVariables(*factions, values ? *values : std::vector<float>{});
}

void FactionsManager::ClearPlayerRelations() {
    BaseProfile::ClearArray<int>(PlayerRelationsFactionsArrayName);
    BaseProfile::ClearArray<float>(PlayerRelationsValuesArrayName);
}

}  // namespace Game::Factions
