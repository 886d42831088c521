#pragma once
// Weapon kinds and attack states shared by the weapons, the humanoids and their motor.
#include <cstdint>
#include "platform/core/TypeInfo.h"

enum class WeaponArchetype : int32_t { Ranged = 0, Grenade = 1, Melee = 2 };

enum class WeaponTypes : int32_t { None = -1, Melee = 0, Pistol = 1, Rifle = 2, Heavy = 3, Shotgun = 4, SMG = 5 };

enum class RangedAttackState : int32_t { None = -1, Idle = 0, Shoot = 1, Recharge = 2, ShootInFriendly = 3 };

enum class RangedWeaponType : int32_t {
    None = -1,
    Pistol = 0,
    Revolver = 1,
    Shotgun = 2,
    SemiRiffle = 3,
    AssaultRifle = 4,
    Launcher = 5,
    Lasergun = 6,
    RocketLauncher = 7,
    Minigun = 8,
    FireEyes = 9,
};

// The animation state machine's integer "Melee".
enum class MeleeAttackState : int32_t {
    None = -2,
    Idle = -1,
    PunchLeft1 = 0,
    PunchLeft2 = 1,
    PunchLeft3 = 2,
    PunchRight1 = 3,
    PunchRight2 = 4,
    PunchRight3 = 5,
    PunchRight4 = 6,
    StabRight1 = 20,
    StabRight2 = 21,
    StabRight3 = 22,
    DoubleArmHit1 = 30,
    DoubleArmHit2 = 31,
    DoubleArmHit3 = 32,
    BattleAxeHit1 = 40,
    BattleAxeHit2 = 41,
    LowKickLeft1 = 100,
    LowKickRight1 = 101,
    HighKickLeft1 = 102,
    HighKickRight1 = 103,
    HighKickRight2 = 104,
    HighKick360Right1 = 105,
    GroundSmash = 125,
};

// Which swings a melee request takes: any (the fire button), the arms' (the jab key) or the feet's
// (the cross key: a kick).
enum class MeleeLimb : int32_t { Any = 0, Arm = 1, Foot = 2 };

// Descriptors of the kinds that weapon templates name.
platform::TypeInfo& DescribeType(platform::TypeTag<WeaponArchetype>);
platform::TypeInfo& DescribeType(platform::TypeTag<WeaponTypes>);
platform::TypeInfo& DescribeType(platform::TypeTag<RangedWeaponType>);
