/*
 * Pairs the values of both enums with text names for the platform's type descriptions.
 */
#include "npc/Faction.h"

#include "platform/core/Serializer.h"

// The names are plain strings that the compiler cannot check against the enumerators, so a new or
// renamed faction needs its line edited here too.
platform::TypeInfo& DescribeType(platform::TypeTag<Faction>) {
    return platform::TypeBuilder<Faction>("Faction")
        .Value("NoneFaction", Faction::NoneFaction)
        .Value("Player", Faction::Player)
        .Value("Civilian", Faction::Civilian)
        .Value("Gang", Faction::Gang)
        .Value("Police", Faction::Police)
        .Value("Military", Faction::Military)
        .Value("Rednecks", Faction::Rednecks)
        .Value("Mafia", Faction::Mafia)
        .Value("Yakuza", Faction::Yakuza)
        .Value("Transformer", Faction::Transformer)
        .Value("BossMafia", Faction::BossMafia)
        .Info();
}

// Carries a qualified type name although the enum itself sits outside any namespace.
platform::TypeInfo& DescribeType(platform::TypeTag<Relations>) {
    return platform::TypeBuilder<Relations>("Game.Factions.Relations")
        .Value("Friendly", Relations::Friendly)
        .Value("Neutral", Relations::Neutral)
        .Value("Hostile", Relations::Hostile)
        .Info();
}
