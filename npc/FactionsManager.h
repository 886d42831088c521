#pragma once
// Friend or foe for any two factions, and the player's standing with each NPC faction: crimes lower
// the police standing, which cools back 20 s after the last one; the standings are stored on rewards.
#include <vector>

#include "foundation/SlowUpdateProc.h"
#include "npc/Faction.h"
#include "npc/GameEvent.h"
#include "npc/RelationManager.h"
#include "platform/core/Delegate.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

namespace Game::Factions {

class FactionsManager : public platform::GameBehaviour {
public:
    static constexpr const char* PlayerRelationsFactionsArrayName = "PlayerRelationsFactions";
    static constexpr const char* PlayerRelationsValuesArrayName = "PlayerRelationsValues";
    static constexpr float PolliceAttentionTime = 20.0f;
    static constexpr float PoliceRelationWarmingValue = 0.5f;

    FactionsManager();
    FactionsManager(const FactionsManager& other);

    // Raises "FactionsManager is not initialized" when none has registered.
    static FactionsManager* Instance();
    static FactionsManager* InstanceOrNull() { return instance.get(); }

    // The tables (scene data): the designer defaults and their live copies.
    RelationManager m_RelationManager;
    // Raised after every change of a player standing; may be empty.
    platform::Ref<Events::GameEvent> m_RelationChangeEvent;
    // Game time of the last crime.
    float lastCrimeTime = 0.0f;

    // The live tables.
    std::vector<PlayerRelations>& PlayerTable() { return m_RelationManager.m_PlayerRelationsListVariable.Items(); }
    std::vector<NpcRelations>& NpcTable() { return m_RelationManager.m_NPCRelationsListVariable.Items(); }

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    Relations GetRelations(Faction entityFaction, Faction targetFaction);
    Relations GetPlayerRelations(Faction faction);
    Relations GetNPCRelations(Faction first, Faction second);
    float GetPlayerRelationsValue(Faction faction);
    // The standing over 10 with its sign: -1 at the hostile threshold, +1 at the friendly one.
    float GetPlayerRelationNormalized(Faction faction);
    // Wanted stars: one per two points the police standing is off zero.
    int WantedStars();
    static int WantedStars(float policeValue);

    // Told after every change of the player's standing (code listeners; the scene's go through
    // m_RelationChangeEvent).
    platform::Event<> RelationChangeEvent;
    // Adds to the player's standing toward the faction (no clamp).
    void ChangePlayerRelations(Faction faction, float value);
    // Sets the standing to the value that reads as the relation: 10, 0 or -10.
    void ChangePlayerRelations(Faction faction, Relations relation);
    // The same change for every faction the NPC table lists as Friendly with rootFaction, once per pair.
    void ChangeFriendlyFactionsRelation(Faction rootFaction, float amount);
    void ChangeFriendlyFactionsRelation(Faction rootFaction, Relations relation);

    // A crime: the police standing drops by 1 (with its friends) unless already Hostile.
    void CommitedACrime();
    // The player hurt a person: the first hit on each living police-friendly person is a crime.
    void PlayerAttackHuman(HitEntity* victim);
    bool IsRememberedVictim(const HitEntity* victim) const;

    // Stores every standing but the ignored ones (police, civilians).
    void SavePlayerRelations();
    void LoadPlayerRelations();
    // Deletes both stored standings arrays (new game and partial reset).
    static void ClearPlayerRelations();

private:
    void ForgetVictim(platform::GameObject* pooled);
    void RelationChanged();
    // The 1 s cooling of the police standing.
    void SlowUpdate();
    template <class F>
    void ForFriendsOf(Faction rootFaction, F&& change);

    // Victims already counted, until their object goes back to its pool.
    std::vector<platform::Ref<HitEntity>> victimsList;
    SlowUpdateProc slowUpdateProc;
    static platform::Ref<FactionsManager> instance;
};

}  // namespace Game::Factions
