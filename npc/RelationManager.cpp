/*
 * Keeps how NPC factions stand toward the player and toward each other. Two live tables start as
 * copies of the default tables; lookups work on the live ones and add a missing entry on first
 * request. Player standings can be written out as two parallel arrays and read back over the
 * defaults, while standings between NPC factions have no such path here. The DescribeType
 * functions give the string names of the fields.
 */
#include "npc/RelationManager.h"

#include <algorithm>

#include "platform/core/Serializer.h"

namespace Game::Factions {

platform::TypeInfo& DescribeType(platform::TypeTag<PlayerRelations>) {
    return platform::TypeBuilder<PlayerRelations>("Game.Factions.PlayerRelations")
        .Field("NpcFaction", &PlayerRelations::NpcFaction)
        .Field("RelationValue", &PlayerRelations::RelationValue)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<NpcRelations>) {
    return platform::TypeBuilder<NpcRelations>("Game.Factions.NpcRelations")
        .Field("FirstFaction", &NpcRelations::FirstFaction)
        .Field("SecondFaction", &NpcRelations::SecondFaction)
        .Field("TheirRelations", &NpcRelations::TheirRelations)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<PlayerRelationsList>) {
    return platform::TypeBuilder<PlayerRelationsList>("Game.Factions.PlayerRelationsList")
        .Field("m_Details", &PlayerRelationsList::m_Details)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<NpcRelationsList>) {
    return platform::TypeBuilder<NpcRelationsList>("Game.Factions.NpcRelationsList").Field("m_Details", &NpcRelationsList::m_Details).Info();
}

// Only the default tables are described: the live ones are refilled from them in OnEnable, and the
// ignored list is set in code.
platform::TypeInfo& DescribeType(platform::TypeTag<RelationManager>) {
    return platform::TypeBuilder<RelationManager>("Game.Factions.RelationManager")
        .Field("m_DefaultPlayerRaltions", &RelationManager::m_DefaultPlayerRaltions)
        .Field("m_DefaultNPCRelations", &RelationManager::m_DefaultNPCRelations)
        .Info();
}

// The value written reads back as the same relation, since CurrentRelations includes both
// thresholds. The finer standing is lost: -25 set to Hostile becomes -10.
void PlayerRelations::set_CurrentRelations(Relations relation) {
    switch (relation) {
        case Relations::Friendly: RelationValue = FriendlyRelationsTreshold; break;
        case Relations::Neutral: RelationValue = 0.0f; break;
        case Relations::Hostile: RelationValue = HostileRelationsTreshold; break;
    }
}

void RelationManager::OnEnable() {
    LoadDefaultPlayerRelationValues();
    LoadDefaultNPCRelationValues();
}

void RelationManager::OnDisable() { OnEnable(); }

PlayerRelations& RelationManager::GetPlayerRelations(Faction faction) {
    std::vector<PlayerRelations>& live = m_PlayerRelationsListVariable.Items();
    for (PlayerRelations& r : live)
        if (r.NpcFaction == faction) return r;
    // This may reallocate the table, so a reference obtained earlier must not be kept across a
    // call that can add a faction.
    live.push_back(PlayerRelations{faction, 0.0f});
    return live.back();
}

Relations RelationManager::GetNpcRelations(Faction first, Faction second) {
    std::vector<NpcRelations>& live = m_NPCRelationsListVariable.Items();
    for (const NpcRelations& r : live)
        if ((r.FirstFaction == first && r.SecondFaction == second) || (r.FirstFaction == second && r.SecondFaction == first))
            return r.TheirRelations;
    // Stored in the order asked; a later call with the two swapped finds this record and adds no
    // second one.
    live.push_back(NpcRelations{first, second, Relations::Neutral});
    return Relations::Neutral;
}

bool RelationManager::IsIgnored(Faction faction) const {
    return std::find(ignoredFactionsToSave.begin(), ignoredFactionsToSave.end(), faction) != ignoredFactionsToSave.end();
}

// Both arrays grow in step, so equal indexes belong together. Nothing is cleared first: pass empty
// vectors to get this table alone.
void RelationManager::SavePlayerRelations(std::vector<int>& factions, std::vector<float>& values) const {
    for (const PlayerRelations& r : m_PlayerRelationsListVariable.Items()) {
        if (IsIgnored(r.NpcFaction)) continue;
        factions.push_back(static_cast<int>(r.NpcFaction));
        values.push_back(r.RelationValue);
    }
}

void RelationManager::LoadPlayerRalationVariables(const std::vector<int>& factions, const std::vector<float>& values) {
    if (factions.empty()) return;
    // Defaults go in first, so a faction that is ignored or absent from the arrays ends at its
    // default, not at its standing from before the load.
    LoadDefaultPlayerRelationValues();
    // The two arrays are written together; should they ever differ, the pairs both hold count.
    const size_t n = std::min(factions.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        const Faction f = static_cast<Faction>(factions[i]);
        if (IsIgnored(f)) continue;
        // The lookup creates a record for a faction the defaults lack; for one stored twice the
        // later value wins.
        GetPlayerRelations(f).RelationValue = values[i];
    }
}

// Copies the whole list, so later changes to live records leave the defaults untouched, and
// records added since the last load disappear.
void RelationManager::LoadDefaultPlayerRelationValues() { m_PlayerRelationsListVariable.Items() = m_DefaultPlayerRaltions.Items(); }

void RelationManager::LoadDefaultNPCRelationValues() { m_NPCRelationsListVariable.Items() = m_DefaultNPCRelations.Items(); }

}  // namespace Game::Factions
