/*
 * Numbers the kinds of sound and declares the function that describes them to the type system.
 * Each value is written out, so reordering the lines changes no number.
 */
#pragma once
// Kinds of one-shot sound; designer lists give clips to kinds.
#include <cstdint>

#include "platform/core/TypeInfo.h"

namespace Game::GlobalComponent {

enum class TypeOfSound : int32_t {
    // Lies below the zero-based kinds, so it must be ruled out before a value is used as an index.
    None = -1,
    Explosion = 0,
    hit = 1,
    CarHit = 2,
    CarHitHuman = 3,
    CarHitCar = 4,
    Klaxon = 5,
    StrongCarHit = 6,
    KickHumen = 7,
    KickCar = 8,
    KickObj = 9,
    NormalLanding = 10,
    HardLanding = 11,
    RopeShoot = 12,
    Mech = 13,
    TransformationMain = 14,
    GetAchievment = 15,
    GetCollectionItem = 16,
    Fail = 17,
    EngineStart = 18,
};

platform::TypeInfo& DescribeType(platform::TypeTag<TypeOfSound>);

}  // namespace Game::GlobalComponent
