#pragma once
// What a mission or an achievement pays: experience, money or gems, one catalogue item and
// changes of the player's standing with factions. Each part paid is told in the message log.
#include <string>
#include <vector>

#include "npc/Faction.h"
#include "platform/core/TypeInfo.h"

namespace Game::GlobalComponent::Qwest {

class FactionRelationReward {
public:
    ::Faction Faction = ::Faction::NoneFaction;
    // Added to the player's standing; positive is better.
    float ChangeRelationValue = 0.0f;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<FactionRelationReward>);
};

class UniversalReward {
public:
    int ExperienceReward = 0;
    // Money, or gems when RewardInGems.
    int MoneyReward = 0;
    bool RewardInGems = false;
    // A catalogue item; an ID the item registry does not know pays nothing.
    int ItemRewardID = 0;
    std::vector<FactionRelationReward> RelationRewards;

    void GiveReward() const;
    bool IsHaveReward() const;

    // The amount with the VIP bonus as the log shows it: "500", or "500 + 50" above VIP level 0.
    static std::string WithVipBonus(int amount, float vipMult, int vipLevel);

    friend platform::TypeInfo& DescribeType(platform::TypeTag<UniversalReward>);
};

}  // namespace Game::GlobalComponent::Qwest
