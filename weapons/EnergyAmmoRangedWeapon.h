#pragma once
// A gun fed by its owner's stamina: a player's cartridge is the stamina in shots, and each shot
// costs `EnergyPerShot` of it. Nothing is given back when it stops being current.
#include <string>

#include "weapons/RangedWeapon.h"

class EnergyAmmoRangedWeapon : public RangedWeapon {
public:
    float EnergyPerShot = 1.0f;

    void DeInit() override {}
    int AmmoInCartridgeCount() override;
    void set_AmmoInCartridgeCount(int value) override { ammoInCartridgeCount = value; }
    int AmmoCount() override { return AmmoInCartridgeCount(); }
    std::string AmmoCountText() override { return std::to_string(AmmoInCartridgeCount()); }
    RangedAttackState GetRangedAttackState() override;
    void ChangeAmmo(int amount) override;

private:
    ::Player* PlayerOwner() const;
};
