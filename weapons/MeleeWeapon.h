#pragma once
// Melee weapons: the grip kind (humanoids and their motor share it) and the operations the weapon
// controller calls on the current melee weapon.
#include <cstdint>

#include "weapons/Weapon.h"

class Player;

class MeleeWeapon : public Weapon {
public:
    enum class MeleeWeaponType : int32_t { Hand = 0, Knife = 1, DoubleHand = 2, BattleAxe = 3 };

    // Fires the swings of that animation state (the melee animation behaviour, through the controller).
    virtual void MeleeAttack(int attackState) = 0;
    // Applies the player's melee stats.
    virtual void UpdateStats(Player* player) = 0;
};
