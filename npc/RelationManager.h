#pragma once
// The relation tables: the designer's defaults and the live copies the game reads and changes.
#include <vector>

#include "foundation/BaseListScriptable.h"
#include "npc/Faction.h"
#include "platform/core/TypeInfo.h"

namespace Game::Factions {

// The player's standing toward one NPC faction; negative is worse.
class PlayerRelations {
public:
    static constexpr float HostileRelationsTreshold = -10.0f;
    static constexpr float FriendlyRelationsTreshold = 10.0f;
    static constexpr float OneStarWeight = 2.0f;

    Faction NpcFaction = Faction::NoneFaction;
    float RelationValue = 0.0f;

    // -10 itself is Hostile, 10 itself Friendly.
    Relations CurrentRelations() const {
        if (RelationValue <= HostileRelationsTreshold) return Relations::Hostile;
        if (RelationValue >= FriendlyRelationsTreshold) return Relations::Friendly;
        return Relations::Neutral;
    }
    void set_CurrentRelations(Relations relation);
    void ChangeRelationValue(float value) { RelationValue += value; }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<PlayerRelations>);
};

// How two NPC factions stand; (A, B) answers both A to B and B to A.
class NpcRelations {
public:
    Faction FirstFaction = Faction::NoneFaction;
    Faction SecondFaction = Faction::NoneFaction;
    Relations TheirRelations = Relations::Neutral;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<NpcRelations>);
};

class PlayerRelationsList : public BaseListScriptable<PlayerRelations> {
public:
    std::vector<PlayerRelations>& Items() { return m_Details; }
    const std::vector<PlayerRelations>& Items() const { return m_Details; }
    friend platform::TypeInfo& DescribeType(platform::TypeTag<PlayerRelationsList>);
};

class NpcRelationsList : public BaseListScriptable<NpcRelations> {
public:
    std::vector<NpcRelations>& Items() { return m_Details; }
    const std::vector<NpcRelations>& Items() const { return m_Details; }
    friend platform::TypeInfo& DescribeType(platform::TypeTag<NpcRelationsList>);
};

class RelationManager {
public:
    PlayerRelationsList m_DefaultPlayerRaltions;
    PlayerRelationsList m_PlayerRelationsListVariable;
    NpcRelationsList m_DefaultNPCRelations;
    NpcRelationsList m_NPCRelationsListVariable;

    // Asset load and unload: both live tables start again from the defaults.
    void OnEnable();
    void OnDisable();

    // The live record of the faction; appended with value 0 when missing, so a read never fails.
    PlayerRelations& GetPlayerRelations(Faction faction);
    PlayerRelations& GetPlayerRelation(int index) { return m_PlayerRelationsListVariable[index]; }
    int CountPlayerRelations() const { return m_PlayerRelationsListVariable.Count(); }
    // Either order matches; a missing pair is appended as Neutral.
    Relations GetNpcRelations(Faction first, Faction second);
    NpcRelations& GetNPCRelation(int index) { return m_NPCRelationsListVariable[index]; }
    int CountNPCRelations() const { return m_NPCRelationsListVariable.Count(); }

    // Standings never stored nor loaded.
    const std::vector<Faction>& IgnoredFactionToSave() const { return ignoredFactionsToSave; }
    bool IsIgnored(Faction faction) const;

    // Appends, in table order, every live standing that is not ignored.
    void SavePlayerRelations(std::vector<int>& factions, std::vector<float>& values) const;
    // Nothing when there are no factions; otherwise the defaults, then each stored standing.
    void LoadPlayerRalationVariables(const std::vector<int>& factions, const std::vector<float>& values);
    void LoadDefaultPlayerRelationValues();
    void LoadDefaultNPCRelationValues();

    friend platform::TypeInfo& DescribeType(platform::TypeTag<RelationManager>);

private:
    std::vector<Faction> ignoredFactionsToSave{Faction::Police, Faction::Civilian};
};

}  // namespace Game::Factions
