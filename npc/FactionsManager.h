#pragma once
// Friend or foe for any two factions, and the player's standing with each NPC faction.
#include <vector>

#include "npc/Faction.h"
#include "player/HitEntity.h"
#include "platform/core/Delegate.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Factions {

class PlayerRelations {
public:
    static constexpr float HostileRelationsTreshold = -10.0f;
    static constexpr float FriendlyRelationsTreshold = 10.0f;
    static constexpr float OneStarWeight = 2.0f;

    Faction NpcFaction = Faction::NoneFaction;
    float RelationValue = 0.0f;

    Relations CurrentRelations() const {
        if (RelationValue <= HostileRelationsTreshold) return Relations::Hostile;
        if (RelationValue >= FriendlyRelationsTreshold) return Relations::Friendly;
        return Relations::Neutral;
    }
    void ChangeRelationValue(float value) { RelationValue += value; }
};

class NpcRelations {
public:
    Faction FirstFaction = Faction::NoneFaction;
    Faction SecondFaction = Faction::NoneFaction;
    Relations TheirRelations = Relations::Neutral;
};

class FactionsManager : public platform::GameBehaviour {
public:
    static constexpr const char* PlayerRelationsFactionsArrayName = "PlayerRelationsFactions";
    static constexpr const char* PlayerRelationsValuesArrayName = "PlayerRelationsValues";

    // Raises "FactionsManager is not initialized" when none has registered.
    static FactionsManager* Instance();

    // The live tables (the relation asset's copies of the designer defaults).
    std::vector<PlayerRelations> PlayerTable;
    std::vector<NpcRelations> NpcTable;

    void Awake() override;
    void OnDestroy() override;

    Relations GetRelations(Faction entityFaction, Faction targetFaction);
    Relations GetPlayerRelations(Faction faction);
    Relations GetNPCRelations(Faction first, Faction second);
    float GetPlayerRelationsValue(Faction faction);

    // Told after every change of the player's standing.
    platform::Event<> RelationChangeEvent;
    // Adds to the player's standing toward the faction (no clamp).
    void ChangePlayerRelations(Faction faction, float value);
    // Sets the standing to the value that reads as the relation: 10, 0 or -10.
    void ChangePlayerRelations(Faction faction, Relations relation);
    // The same change for every faction the NPC table lists as Friendly with rootFaction, once per pair.
    void ChangeFriendlyFactionsRelation(Faction rootFaction, float amount);
    void ChangeFriendlyFactionsRelation(Faction rootFaction, Relations relation);

    // Deletes both stored standings arrays (new game and partial reset).
    static void ClearPlayerRelations();

    // Game time of the last crime.
    float lastCrimeTime = 0.0f;
    // A crime: the police standing drops by 1 (with its friends) unless already Hostile.
    void CommitedACrime();
    // The player hurt a person: the first hit on each living police-friendly person is a crime.
    void PlayerAttackHuman(HitEntity* victim);
    bool IsRememberedVictim(const HitEntity* victim) const;

private:
    void ForgetVictim(platform::GameObject* pooled);
    // Victims already counted, until their object goes back to its pool.
    std::vector<platform::Ref<HitEntity>> victimsList;
    // Missing records are added (value 0, Neutral) instead of failing.
    PlayerRelations& PlayerRecord(Faction faction);
    template <class F>
    void ForFriendsOf(Faction rootFaction, F&& change);
    static platform::Ref<FactionsManager> instance;
};

}  // namespace Game::Factions
