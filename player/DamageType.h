#pragma once
#include <cstdint>

#include "platform/core/TypeInfo.h"

// What kind of hit: keys the defence, every hit carries one, and the death ragdoll is chosen by it.
enum class DamageType : int32_t {
    Instant = 0,
    MeleeHit = 1,
    Bullet = 2,
    Explosion = 3,
    Water = 4,
    Collision = 5,
    Energy = 6,
    Net = 7,
    Ballon = 8,
    Bubble = 9,
};

platform::TypeInfo& DescribeType(platform::TypeTag<DamageType>);
