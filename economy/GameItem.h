#pragma once
// Catalogue items: the base every item derives from, and the ammunition item.
#include <string>

#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "weapons/AmmoTypes.h"

class Weapon;

namespace Game::Items {

enum class ItemsTypes : int32_t {
    None = -1, Weapon = 0, PatronContainer = 1, Clothes = 2, Accessory = 3, Ability = 4,
    Pack = 5, Bonus = 6, PowerUp = 7, Vehicle = 8, Money = 9,
};

struct ShopVariables {
    bool isDivision = false;
    bool HideInShop = false;
    int price = 0;
    bool gemPrice = false;
    bool InstantEquip = false;
    std::string Name;
    std::string Description;
    int MaxAmount = 1;
    int PerStackAmount = 1;
    int playerLvl = 1;
    int VipLvl = 0;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<ShopVariables>);
};

platform::TypeInfo& DescribeType(platform::TypeTag<ItemsTypes>);

class GameItem : public platform::GameBehaviour {
public:
    int ID = 0;
    ItemsTypes Type = ItemsTypes::None;
    Game::Items::ShopVariables ShopVariables;

    // Run once when the item registry assembles its items.
    virtual void Init() {}
};

class GameItemAmmo : public GameItem {
public:
    AmmoTypes AmmoType = AmmoTypes::None;
    // Registers the shared reserve of this ammunition type.
    void Init() override;
};

// A weapon on sale: the template put into a weapon slot; its ID is what the loadout stores.
class GameItemWeapon : public GameItem {
public:
    platform::Ref<::Weapon> Weapon;
};

}  // namespace Game::Items
