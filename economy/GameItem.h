#pragma once
// Catalogue items: everything the player can buy, receive or apply is a GameItem component under
// the item registry, known everywhere by its ID (0 is no item). The item's class decides what it
// does; its type is designer data.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "player/Stats.h"
#include "weapons/AmmoTypes.h"

class Weapon;
namespace Game::Vehicle {
class DrivableVehicle;
}
using Game::Vehicle::DrivableVehicle;
class GameItemSkin;

namespace Game::Items {

enum class ItemsTypes : int32_t {
    None = -1, Weapon = 0, PatronContainer = 1, Clothes = 2, Accessory = 3, Ability = 4,
    Pack = 5, Bonus = 6, PowerUp = 7, Vehicle = 8, Money = 9,
};

enum class BonusTypes : int32_t { VIP = 0, Money = 1, WeaponSlot = 2, EXP = 3, Gems = 4 };

// Where a skin item is worn: body parts (0-11) and accessory places (100-110).
enum class SkinSlot : int32_t {
    Head = 0, Face = 1, Body = 2, Arms = 3, Forearms = 4, Hands = 5, Thighs = 6, Shins = 7, Foots = 8,
    ExternalBody = 9, ExternalFoots = 10, ExternalForearms = 11,
    Hat = 100, Glass = 101, Mask = 102, LeftBracelet = 103, RightBracelet = 104, LeftHuckle = 105,
    RightHuckle = 106, LeftPalm = 107, RightPalm = 108, LeftToe = 109, RightToe = 110,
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
platform::TypeInfo& DescribeType(platform::TypeTag<BonusTypes>);
platform::TypeInfo& DescribeType(platform::TypeTag<SkinSlot>);

// The values the shop looks an item up by: enumeration values and levels as numbers, templates
// and arrays by their address.
using ItemParameter = std::variant<int64_t, const void*>;
using ItemParameters = std::vector<ItemParameter>;

class GameItem : public platform::GameBehaviour {
public:
    int ID = 0;
    ItemsTypes Type = ItemsTypes::None;
    Game::Items::ShopVariables ShopVariables;

    virtual bool CanBeBought() { return true; }
    virtual bool CanBeEquiped() { return true; }
    // Run each time the item registry assembles its items.
    virtual void Init() {}
    virtual void UpdateItem() {}
    virtual void OnBuy() {}
    virtual void OnEquip() {}
    virtual void OnUnequip() {}
    virtual bool SameParametrWithOther(const ItemParameters& parametrs) { return false; }
};

class GameItemAbility : public GameItem {
public:
    std::vector<platform::Ref<::GameItemSkin>> RelatedSkins;
    // An active slot's ability, else a passive one's.
    bool IsActive = true;

    bool SameParametrWithOther(const ItemParameters&) override { return true; }
    virtual void Enable() {}
    virtual void Disable() {}
};

class GameItemFly : public GameItemAbility {
public:
    platform::Ref<platform::GameObject> FlyButton;
    bool ExplosionInvulnerInFly = false;
    bool CollisionInvulnerInFly = false;
};

class GameItemRope : public GameItemAbility {
public:
    platform::Ref<platform::GameObject> ShotRopeButton;
    bool UseInFly = false;
};

class GameItemSuperKick : public GameItemAbility {
public:
    platform::Ref<platform::GameObject> KickButton;
};

class GameItemSuperLanding : public GameItemAbility {
public:
    bool SuperLandingExplosion = false;
};

class GameItemWallClimb : public GameItemAbility {};

class GameItemAmmo : public GameItem {
public:
    AmmoTypes AmmoType = AmmoTypes::None;
    // Registers the shared reserve of this ammunition type.
    void Init() override;
    bool SameParametrWithOther(const ItemParameters& parametrs) override;
};

class GameItemBonus : public GameItem {
public:
    BonusTypes BonusType = BonusTypes::VIP;
    int BonusValue = 1;

    bool CanBeBought() override;
    bool SameParametrWithOther(const ItemParameters& parametrs) override;
};

class GameItemVehicle : public GameItem {
public:
    platform::Ref<DrivableVehicle> VehiclePrefab;
    void Init() override;
    bool SameParametrWithOther(const ItemParameters& parametrs) override;
};

// A weapon on sale: the template put into a weapon slot; its ID is what the loadout stores.
class GameItemWeapon : public GameItem {
public:
    static constexpr float DamageLimit = 300.0f;
    // Slider maxima of the weapon information, kept for the whole run.
    static float maxDamage;
    static float minAttackDelay;

    platform::Ref<::Weapon> Weapon;
    void Init() override;
    bool SameParametrWithOther(const ItemParameters& parametrs) override;
};

}  // namespace Game::Items

// The skin kinds and the pack stand outside the items' namespace.
class GameItemSkin : public Game::Items::GameItem {
public:
    struct StatAttribute {
        Game::Character::Stats::StatsList statType = Game::Character::Stats::StatsList::none;
        float value = 0.0f;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<StatAttribute>);
    };
    std::vector<Game::Items::SkinSlot> OccupiedSlots;
    std::vector<platform::Ref<Game::Items::GameItemAbility>> RelatedAbilitys;
    std::vector<StatAttribute> StatAttributes;
};

class GameItemAccessory;

class GameItemClothes : public GameItemSkin {
public:
    int CostumeIndex = 0;
    std::vector<platform::Ref<GameItemAccessory>> RelatedAccesories;
};

class GameItemAccessory : public GameItemSkin {
public:
    platform::Ref<platform::GameObject> ModelPrefab;
    bool SameParametrWithOther(const Game::Items::ItemParameters& parametrs) override;
};

class GameItemPack : public Game::Items::GameItem {
public:
    std::vector<platform::Ref<Game::Items::GameItem>> PackedItems;
    bool SameParametrWithOther(const Game::Items::ItemParameters& parametrs) override;
};
