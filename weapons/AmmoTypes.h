#pragma once
// Ammunition kinds shared by weapons, reserves, pick-ups and shop items.
#include <cstdint>
#include <string_view>
#include "platform/core/TypeInfo.h"

enum class AmmoTypes : int32_t {
    None = -1,
    mm9 = 0,
    Magnum357 = 1,
    NATO556mm = 2,
    mm762 = 3,
    cal12 = 4,
    Rocket = 5,
    HomingRocket = 6,
    Grenade = 7,
    Battery = 8,
    HVBattery = 9,
};

// The enumeration name ("mm9", "cal12", ...): the name of a reserve's object.
std::string_view AmmoTypeName(AmmoTypes type);

platform::TypeInfo& DescribeType(platform::TypeTag<AmmoTypes>);
