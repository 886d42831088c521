#pragma once
// The motorbike's body: entered from either side, braked hard when stopped, its roll locked about its
// own forward axis while ridden; a hard contact throws the rider off.
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class DrivableMotorcycle : public DrivableVehicle {
public:
    static constexpr float DamageForDropMultipler = 0.003f;
    static constexpr float StopBrakeTorque = 400.0f;
    platform::Ref<platform::GameObject> BikeTrigger;

    VehicleType GetVehicleType() override { return VehicleType::Motorbike; }
    bool IsAbleToEnter() override;
    void ApplyStabilization(float) override {}
    void StopVehicle() override;
    platform::Vector3 GetExitPosition(bool toLeft) override;
    void Init() override;
    void Drive(::Player* driver) override;
    void GetOut() override;
    void ConstraintsSetup(bool isIn) override;
    void SteerStabilization(float steer) override;
    void CollisionHandler(const platform::Collision& collision) override;
    // An AI rider: thrown off by any damage to him and by hard contacts.
    void SetDummyDriver(Game::Vehicle::DummyDriver* driver) override;
    void OnDriverStatusDamageEvent(float damage, HitEntity* owner) override;

    // Contacts harder than this along their normal throw an AI rider off.
    static constexpr float AiRiderDropSpeed = 10.0f;

private:
    // The rider falls; the roll lock goes with him.
    void DropAiRider(HitEntity* disturber, const platform::Vector3& direction);
};

}  // namespace Game::Vehicle
