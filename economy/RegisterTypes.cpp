#include "app/RegisterTypes.h"
#include "economy/GameItem.h"
#include "economy/WeaponNameList.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "weapons/DefaultArsenal.h"
#include "weapons/Weapon.h"

namespace Game::Items {

platform::TypeInfo& DescribeType(platform::TypeTag<ItemsTypes>) {
    using T = ItemsTypes;
    return platform::TypeBuilder<T>("Game.Items.ItemsTypes")
        .Value("None", T::None)
        .Value("Weapon", T::Weapon)
        .Value("PatronContainer", T::PatronContainer)
        .Value("Clothes", T::Clothes)
        .Value("Accessory", T::Accessory)
        .Value("Ability", T::Ability)
        .Value("Pack", T::Pack)
        .Value("Bonus", T::Bonus)
        .Value("PowerUp", T::PowerUp)
        .Value("Vehicle", T::Vehicle)
        .Value("Money", T::Money)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<ShopVariables>) {
    using V = ShopVariables;
    return platform::TypeBuilder<V>("Game.Items.ShopVariables")
        .Field("isDivision", &V::isDivision)
        .Field("HideInShop", &V::HideInShop)
        .Field("price", &V::price)
        .Field("gemPrice", &V::gemPrice)
        .Field("InstantEquip", &V::InstantEquip)
        .Field("Name", &V::Name)
        .Field("Description", &V::Description)
        .Field("MaxAmount", &V::MaxAmount)
        .Field("PerStackAmount", &V::PerStackAmount)
        .Field("playerLvl", &V::playerLvl)
        .Field("VipLvl", &V::VipLvl)
        .Info();
}

}  // namespace Game::Items

void RegisterEconomyTypes() {
    using namespace Game::Items;
    platform::TypeOf<Game::Shop::WeaponNameList>();
    platform::TypeBuilder<GameItem>("Game.Items.GameItem")
        .Base<platform::GameBehaviour>()
        .Field("ID", &GameItem::ID)
        .Field("Type", &GameItem::Type)
        .Field("ShopVariables", &GameItem::ShopVariables);
    platform::TypeBuilder<GameItemAmmo>("Game.Items.GameItemAmmo").Base<GameItem>().Field("AmmoType", &GameItemAmmo::AmmoType);
    platform::TypeBuilder<GameItemWeapon>("Game.Items.GameItemWeapon").Base<GameItem>().Field("Weapon", &GameItemWeapon::Weapon);
    // The stand-in for the shop's catalogue names the items above, so it registers after them.
    platform::TypeBuilder<DefaultArsenal>("DefaultArsenal")
        .Base<platform::GameBehaviour>()
        .Field("Weapons", &DefaultArsenal::Weapons)
        .Field("Ammo", &DefaultArsenal::Ammo);
}
