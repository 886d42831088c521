#pragma once
// What a humanoid's weapon is doing this physics step; the body fills it and hands it to its motor.
#include "weapons/MeleeWeapon.h"
#include "weapons/WeaponTypes.h"

class AttackState {
public:
    // All zero or false, as the record starts; the body's update sets the "none" values itself.
    ::MeleeAttackState MeleeAttackState = static_cast<::MeleeAttackState>(0);
    ::RangedAttackState RangedAttackState = static_cast<::RangedAttackState>(0);
    ::RangedWeaponType RangedWeaponType = static_cast<::RangedWeaponType>(0);
    MeleeWeapon::MeleeWeaponType MeleeWeaponType = MeleeWeapon::MeleeWeaponType::Hand;
    bool Aim = false;
    bool CanAttack = false;
};
