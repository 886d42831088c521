#pragma once
// The loadout: which item sits in each weapon slot, which skin item covers each body slot, which
// abilities fill the ability slots. One live loadout for the process, stored whole after each change.
#include <string>
#include <vector>

#include "platform/core/Collections.h"
#include "platform/core/TypeInfo.h"

namespace Game::Shop {

class Loadout {
public:
    static constexpr const char* WeaponsKeyPrefix = "WeaponSlot";
    static constexpr int fromBase = 10;

    Loadout();

    // "WeaponSlot" + slot index -> weapon item ID (0: emptied).
    platform::Dictionary<std::string, int> Weapons;
    platform::Dictionary<std::string, int> Skin;
    std::vector<int> ActiveSuperpowers;
    std::vector<int> PasiveSuperpowers;

    static std::string KeyFromWeaponSlot(int slotIndex) { return WeaponsKeyPrefix + std::to_string(slotIndex); }
    // The index after the prefix; -1 when the rest is not a decimal number.
    static int WeaponSlotFromKey(const std::string& key);

    friend platform::TypeInfo& DescribeType(platform::TypeTag<Loadout>);
};

class PlayerStoreProfile {
public:
    static constexpr const char* loadoutSavingKey = "Loadout";

    static Loadout CurrentLoadout;

    // Reads the stored loadout; a missing or unreadable one gives a fresh loadout (not stored yet).
    static void LoadLoadout();
    static void SaveLoadout();
    // Deletes the stored loadout (profile resets).
    static void ClearLoadout();
};

}  // namespace Game::Shop
