#pragma once
// The hit target that stands for the seated driver of a vehicle: the player (every hit goes on to
// him) or a seated NPC (it takes the hits itself, with the health, defence and faction of the NPC
// that would step out). Seated in an armoured vehicle it takes only instant damage.
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"
#include "vehicles/DummyDriver.h"

class Player;

class DriverStatus : public HitEntity {
public:
    // The seated NPC driver when an NPC sits here.
    platform::Ref<Game::Vehicle::DummyDriver> dummyDriver;
    // The player's body when the player sits here.
    platform::Ref<HitEntity> playerScript;
    platform::Ref<platform::GameObject> driver;

    bool IsPlayer() const { return isPlayer_; }
    bool InArmoredVehicle() const { return inArmoredVehicle_; }

    // Takes health, defence and faction from the driver's object: a dummy driver's NPC template, or
    // the player's body.
    void Init(platform::GameObject* driverObject, bool Vulnerable);
    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override;
    void OnDie(DamageType damageType) override;
    // A seated driver's damage is listened to by each vehicle it is seated in.
    void Awake() override {
        HitEntity::Awake();
        DamageEvent.Prepare();
    }

private:
    bool isPlayer_ = false;
    bool inArmoredVehicle_ = false;
};
