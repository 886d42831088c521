/*
 * Keeps how many of each item have been bought, in one table for coins and one for gems, and
 * applies a purchase to them. Both tables are static and load on first use, guarded by biLoaded;
 * Give and SetBIValue write their changes back through SaveBI. Give also connects the counts with
 * equipping through StuffManager.
 */
#include "economy/ShopManager.h"

#include <string>

#include "economy/GameItem.h"
#include "economy/StuffManager.h"
#include "foundation/BaseProfile.h"

namespace Game::Shop {

ShopManager::BoughtTable ShopManager::BoughtItemsCoins;
ShopManager::BoughtTable ShopManager::BoughtItemsGems;
bool ShopManager::biLoaded = false;

void ShopManager::ClearBI(bool coinsOnly) {
    BaseProfile::ClearArray<int>(BIKeysArrayName);
    if (!coinsOnly) BaseProfile::ClearArray<int>(std::string(GemsPrefix) + BIKeysArrayName);
}

namespace {
// Pairs the two arrays by index. A key without a value counts as 0, and a repeated key keeps its
// last value: keys 5, 7, 5 with values 1, 2, 3 give 5 a count of 3 and 7 a count of 2.
void LoadTable(ShopManager::BoughtTable& table, const std::string& keysName, const std::string& valuesName) {
    std::vector<int> keys = BaseProfile::ResolveArray<int>(keysName).value_or(std::vector<int>{});
    std::vector<int> values = BaseProfile::ResolveArray<int>(valuesName).value_or(std::vector<int>{});
    for (size_t i = 0; i < keys.size(); ++i) {
        int value = i < values.size() ? values[i] : 0;
        bool found = false;
        for (auto& [id, count] : table)
            if (id == keys[i]) {
                count = value;
                found = true;
            }
        if (!found) table.emplace_back(keys[i], value);
    }
}
void SaveTable(const ShopManager::BoughtTable& table, const std::string& keysName, const std::string& valuesName) {
    std::vector<int> keys, values;
    for (const auto& [id, count] : table) {
        keys.push_back(id);
        values.push_back(count);
    }
    BaseProfile::StoreArray(keys, keysName);
    BaseProfile::StoreArray(values, valuesName);
}
}  // namespace

void ShopManager::LoadBI() {
    BoughtItemsCoins.clear();
    BoughtItemsGems.clear();
    LoadTable(BoughtItemsCoins, BIKeysArrayName, BIValuesArrayName);
    LoadTable(BoughtItemsGems, std::string(GemsPrefix) + BIKeysArrayName, std::string(GemsPrefix) + BIValuesArrayName);
    biLoaded = true;
}

// Writes both tables whole, whichever one changed.
void ShopManager::SaveBI() {
    SaveTable(BoughtItemsCoins, BIKeysArrayName, BIValuesArrayName);
    SaveTable(BoughtItemsGems, std::string(GemsPrefix) + BIKeysArrayName, std::string(GemsPrefix) + BIValuesArrayName);
}

int ShopManager::GetBIValue(int id, bool inGems) {
    if (!biLoaded) LoadBI();
    for (const auto& [key, count] : inGems ? BoughtItemsGems : BoughtItemsCoins)
        if (key == id) return count;
    return 0;
}

void ShopManager::SetBIValue(int id, int value) {
    if (!biLoaded) LoadBI();
    bool found = false;
    for (auto& [key, count] : BoughtItemsCoins)
        if (key == id) {
            count = value;
            found = true;
        }
    if (!found) BoughtItemsCoins.emplace_back(id, value);
    SaveBI();
}

void ShopManager::Give(Game::Items::GameItem* item, bool onBuy) {
    if (!item) return;
    if (!biLoaded) LoadBI();
    BoughtTable& table = item->ShopVariables.gemPrice ? BoughtItemsGems : BoughtItemsCoins;
    bool found = false;
    for (auto& [key, count] : table)
        if (key == item->ID) {
            // Leaves before equipping, OnBuy and saving, so a repeat changes nothing.
            if (item->ShopVariables.MaxAmount == 1) return;
            count += item->ShopVariables.PerStackAmount;
            found = true;
        }
    if (!found) table.emplace_back(item->ID, item->ShopVariables.PerStackAmount);
    // The search loop is over by now, which matters: equipping a pack calls Give again for its
    // contents, and that may append to the same table. Passing true keeps an already equipped
    // weapon on.
    if (item->ShopVariables.InstantEquip || Game::Items::StuffManager::CanEquipInstantly(item, onBuy))
        if (Game::Items::StuffManager* stuff = Game::Items::StuffManager::Instance()) stuff->EquipItem(item, true);
    item->OnBuy();
    SaveBI();
}

bool ShopManager::BoughtAlredy(const Game::Items::GameItem* item) {
    if (!item) return false;
    if (!biLoaded) LoadBI();
    // Presence is what counts, so an ID held with a count of 0 still answers true.
    for (const auto& [key, count] : item->ShopVariables.gemPrice ? BoughtItemsGems : BoughtItemsCoins)
        if (key == item->ID) return true;
    return false;
}

}  // namespace Game::Shop
