/*
 * Counts ammunition from a player's stamina and pays for shots out of it. With another owner, or a
 * cost of zero or less, the count is the stored cartridge value instead.
 */
#include "weapons/EnergyAmmoRangedWeapon.h"

#include <cmath>

#include "platform/scene/Time.h"
#include "player/Player.h"

::Player* EnergyAmmoRangedWeapon::PlayerOwner() const { return dynamic_cast<::Player*>(WeaponOwner()); }

int EnergyAmmoRangedWeapon::AmmoInCartridgeCount() {
    ::Player* p = PlayerOwner();
    if (!p || EnergyPerShot <= 0.0f) return ammoInCartridgeCount;
    // Part shots are dropped: 10 stamina at 3 a shot gives 3.
    return static_cast<int>(std::trunc(p->stats.stamina.Current / EnergyPerShot));
}

void EnergyAmmoRangedWeapon::ChangeAmmo(int amount) {
    if (amount < 0 && WeaponOwner()) {
        // An owner that is not a player pays nothing, and its stored count stays as it was.
        if (::Player* p = PlayerOwner()) p->stats.stamina.Change(-EnergyPerShot);
    } else {
        set_AmmoInCartridgeCount(AmmoInCartridgeCount() + amount);
    }
    if (AmmoChangedEvent) AmmoChangedEvent(this);
}

RangedAttackState EnergyAmmoRangedWeapon::GetRangedAttackState() {
    LastGetStateTime = platform::Time::time();
    // The order sets the priority: a friend in the line of fire outranks cooldown, recharging and
    // an empty cartridge.
    if (FriendInLineOfFire(true)) return RangedAttackState::ShootInFriendly;
    if (IsOnCooldown()) return RangedAttackState::Idle;
    if (IsRecharging) return RangedAttackState::Recharge;
    return AmmoInCartridgeCount() > 0 ? RangedAttackState::Shoot : RangedAttackState::Idle;
}
