#pragma once
// The hit target that stands for the seated driver of a vehicle. For the player it passes every hit
// on to him; seated in an armoured vehicle it takes only instant damage.
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class Player;

class DriverStatus : public HitEntity {
public:
    // The player's body when the player sits here.
    platform::Ref<HitEntity> playerScript;
    platform::Ref<platform::GameObject> driver;

    bool IsPlayer() const { return isPlayer_; }
    bool InArmoredVehicle() const { return inArmoredVehicle_; }

    // Takes health, defence and faction from the driver's object (the player's body).
    void Init(platform::GameObject* driverObject, bool Vulnerable);
    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override;
    void OnDie(DamageType damageType) override;

private:
    bool isPlayer_ = false;
    bool inArmoredVehicle_ = false;
};
