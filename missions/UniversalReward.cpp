/*
 * Pays a reward out and tells whether there is one to pay. GiveReward goes through money or gems,
 * then experience, then the catalogue item, then faction standing, and hands each part to the
 * manager that keeps it. The helpers above it supply what the log lines need: the VIP percentage,
 * the bonus text and whether the player is a transformer. IsHaveReward asks the same questions
 * without paying anything.
 */
#include "missions/UniversalReward.h"

#include <charconv>

#include "economy/GameItem.h"
#include "economy/ItemsManager.h"
#include "economy/ShopManager.h"
#include "frontend/InGameLogManager.h"
#include "missions/QwestCompletePanel.h"
#include "npc/FactionsManager.h"
#include "platform/core/Serializer.h"
#include "player/LevelManager.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "weapons/AmmoManager.h"
#include "weapons/Weapon.h"

namespace Game::GlobalComponent::Qwest {

platform::TypeInfo& DescribeType(platform::TypeTag<FactionRelationReward>) {
    return platform::TypeBuilder<FactionRelationReward>("Game.GlobalComponent.Qwest.FactionRelationReward")
        .Field("Faction", &FactionRelationReward::Faction)
        .Field("ChangeRelationValue", &FactionRelationReward::ChangeRelationValue)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<UniversalReward>) {
    return platform::TypeBuilder<UniversalReward>("Game.GlobalComponent.Qwest.UniversalReward")
        .Field("ExperienceReward", &UniversalReward::ExperienceReward)
        .Field("MoneyReward", &UniversalReward::MoneyReward)
        .Field("RewardInGems", &UniversalReward::RewardInGems)
        .Field("ItemRewardID", &UniversalReward::ItemRewardID)
        .Field("RelationRewards", &UniversalReward::RelationRewards)
        .Info();
}

namespace {

// With no log in the scene the message is dropped and the payment goes on.
void Log(MessageType type, const std::string& text) {
    if (InGameLogManager* log = InGameLogManager::InstanceOrNull()) log->RegisterNewMessage(type, text);
}

bool PlayerIsTransformer() {
    PlayerManager* pm = PlayerManager::Instance();
    const ::Player* player = pm ? pm->Player.get() : nullptr;
    return player && player->IsTransformer;
}

// A percentage, since WithVipBonus divides by 100. Without the info manager it is 0, which a VIP
// player would read as "500 + 0".
float VipMult(PlayerInfoType type) {
    PlayerInfoManager* info = PlayerInfoManager::Instance();
    return info ? info->GetVipMult(type) : 0.0f;
}

}  // namespace

// Makes text only; nothing is paid here. For 250 with a multiplier of 5 at level 1 the bonus is 5
// * 250 / 100 = 12.5, giving "250 + 12.5"; at level 0 or below the text is just "250".
std::string UniversalReward::WithVipBonus(int amount, float vipMult, int vipLevel) {
    std::string text = std::to_string(amount);
    if (vipLevel <= 0) return text;
    // The shortest text that reads back as the float: 50 for 50, 12.5 for 12.5.
    const float bonus = vipMult * static_cast<float>(amount) / 100.0f;
    // Room enough for the shortest form of any float. to_chars writes no terminating zero, so the
    // string is cut at the end pointer it returns.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), bonus);
    return text + " + " + std::string(buffer, ec == std::errc() ? end : buffer);
}

// Keeps no record of having paid, so each call pays again. The VIP level and the transformer state
// are read once, before anything changes, and serve both the money and the experience text.
void UniversalReward::GiveReward() const {
    PlayerInfoManager* info = PlayerInfoManager::Instance();
    const int vip = PlayerInfoManager::VipLevel();
    const bool transformer = PlayerIsTransformer();
    if (MoneyReward > 0) {
        const std::string text = WithVipBonus(MoneyReward, VipMult(PlayerInfoType::Money), vip);
        // Gems win over the transformer test; a transformer's money is logged under the experience
        // type, anyone else's under money.
        Log(RewardInGems ? MessageType::Gems : transformer ? MessageType::Experience : MessageType::Money, text);
        if (RewardInGems) {
            // Gems are written as a new total, 20 held and 5 paid making 25, while money is passed
            // on as a change. Both pass the plain amount, not the bonus shown in the text.
            if (info) info->SetInfoValue(PlayerInfoType::Gems, PlayerInfoManager::Gems() + MoneyReward);
        } else if (info) {
            info->ChangeInfoValue(PlayerInfoType::Money, MoneyReward, true);
        }
    }
    if (ExperienceReward > 0) {
        const std::string text = WithVipBonus(ExperienceReward, VipMult(PlayerInfoType::Experience), vip);
        // The bar starts from the experience before this reward.
        if (QwestCompletePanel* panel = QwestCompletePanel::InstanceOrNull()) panel->CompletePanelAnimation(ExperienceReward);
        if (transformer && !RewardInGems) Log(MessageType::Experience, text);
        if (LevelManager* levels = LevelManager::Instance()) levels->AddExperience(ExperienceReward, true);
        Log(MessageType::Experience, text);
    }
    Game::Items::ItemsManager* items = Game::Items::ItemsManager::Instance();
    if (Game::Items::GameItem* item = items ? items->GetItem(ItemRewardID) : nullptr) {
        Log(MessageType::Item, item->ShopVariables.Name);
        auto* weaponItem = dynamic_cast<Game::Items::GameItemWeapon*>(item);
        const ::Weapon* weapon = weaponItem ? weaponItem->Weapon.get() : nullptr;
        // Only a weapon can turn into ammunition: a second copy of an owned one pays rounds of its
        // ammo type. Other items go to Give even when already owned.
        if (weaponItem && Game::Shop::ShopManager::BoughtAlredy(item)) {
            if (weapon)
                if (AmmoManager* ammo = AmmoManager::Instance()) ammo->AddAmmo(weapon->AmmoType);
        } else {
            Game::Shop::ShopManager::Give(item, false);
        }
    }
    for (const FactionRelationReward& r : RelationRewards) {
        Game::Factions::FactionsManager* factions = Game::Factions::FactionsManager::Instance();
        factions->ChangePlayerRelations(r.Faction, r.ChangeRelationValue);
        factions->SavePlayerRelations();
    }
}

// Uses the same tests as GiveReward, so an unknown item ID or a negative amount does not count. A
// relation entry counts even when its change is 0.
bool UniversalReward::IsHaveReward() const {
    Game::Items::ItemsManager* items = Game::Items::ItemsManager::Instance();
    return MoneyReward > 0 || ExperienceReward > 0 || (items && items->GetItem(ItemRewardID)) || !RelationRewards.empty();
}

}  // namespace Game::GlobalComponent::Qwest
