/*
 * Defines the factions and the three attitudes between them as 32-bit enums with fixed numbers,
 * and declares the functions that describe both to the platform.
 */
#pragma once
#include <cstdint>

#include "platform/core/TypeInfo.h"

// The side every hittable thing belongs to.
enum class Faction : int32_t {
    NoneFaction = 0,
    Player = 1,
    Civilian = 2,
    Gang = 3,
    Police = 4,
    Military = 5,
    Rednecks = 6,
    Mafia = 7,
    Yakuza = 8,
    Transformer = 9,
    BossMafia = 10,
};

enum class Relations : int32_t { Friendly = 0, Neutral = 1, Hostile = 2 };

platform::TypeInfo& DescribeType(platform::TypeTag<Faction>);
platform::TypeInfo& DescribeType(platform::TypeTag<Relations>);
