#pragma once
// Melee weapons. Only the grip kind is here so far: humanoids and their motor share it.
#include <cstdint>

class MeleeWeapon {
public:
    enum class MeleeWeaponType : int32_t { Hand = 0, Knife = 1, DoubleHand = 2, BattleAxe = 3 };
};
