/*
 * Registers the weapon enumeration with the platform's type system by pairing each enumerator with
 * its text name, so that generic code can walk the members without knowing them.
 */
#include "economy/WeaponNameList.h"

#include "platform/core/Serializer.h"

namespace Game::Shop {

platform::TypeInfo& DescribeType(platform::TypeTag<WeaponNameList>) {
    using E = WeaponNameList;
    // These strings reach into saved data: BaseProfile::ClearProgress deletes the profile key of
    // each member listed here, so "Glock" removes "v1_3_Glock". An enumerator added to the header
    // but not to this chain would keep its key through a reset.
    return platform::TypeBuilder<E>("Game.Shop.WeaponNameList")
        .Value("SuperKick", E::SuperKick)
        .Value("Ability", E::Ability)
        .Value("Any", E::Any)
        .Value("None", E::None)
        .Value("Fists", E::Fists)
        .Value("Baton", E::Baton)
        .Value("Bat", E::Bat)
        .Value("SmallKnife", E::SmallKnife)
        .Value("Crowbar", E::Crowbar)
        .Value("GolfClub", E::GolfClub)
        .Value("Knife", E::Knife)
        .Value("Axe", E::Axe)
        .Value("Glock", E::Glock)
        .Value("Magnum", E::Magnum)
        .Value("DesertEagle", E::DesertEagle)
        .Value("Ak74", E::Ak74)
        .Value("M4A1", E::M4A1)
        .Value("PKM", E::PKM)
        .Value("Shotgun", E::Shotgun)
        .Value("ShortShotgun", E::ShortShotgun)
        .Value("SPAS", E::SPAS)
        .Value("Uzi", E::Uzi)
        .Value("Launcher", E::Launcher)
        .Value("Blaster", E::Blaster)
        .Value("Lasergun", E::Lasergun)
        .Value("Railgun", E::Railgun)
        .Value("FLASH", E::FLASH)
        .Value("RPG", E::RPG)
        .Value("Minigun", E::Minigun)
        .Value("PlasmaBlades", E::PlasmaBlades)
        .Info();
}

}  // namespace Game::Shop
