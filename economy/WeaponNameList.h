#pragma once
// The weapon identities of the shop; powers count their kills under Ability and SuperKick.
#include <cstdint>

#include "platform/core/TypeInfo.h"

namespace Game::Shop {

enum class WeaponNameList : int32_t {
    SuperKick = -11,
    Ability = -10,
    Any = -2,
    None = -1,
    Fists = 0,
    Baton = 1,
    Bat = 2,
    SmallKnife = 3,
    Crowbar = 4,
    GolfClub = 5,
    Knife = 6,
    Axe = 7,
    Glock = 8,
    Magnum = 9,
    DesertEagle = 10,
    Ak74 = 11,
    M4A1 = 12,
    PKM = 13,
    Shotgun = 14,
    ShortShotgun = 15,
    SPAS = 16,
    Uzi = 17,
    Launcher = 18,
    Blaster = 19,
    Lasergun = 20,
    Railgun = 21,
    FLASH = 22,
    RPG = 23,
    Minigun = 24,
    PlasmaBlades = 25,
};

// Member names for the typed JSON text and the profile resets.
platform::TypeInfo& DescribeType(platform::TypeTag<WeaponNameList>);

}  // namespace Game::Shop
