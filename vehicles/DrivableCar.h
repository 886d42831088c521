#pragma once
// The car body: wheel colliders and steering wheels, roll stabilisation, the doors the autopilot opens
// for its passengers and the "Booster" ramps.
#include <vector>

#include "platform/physics/WheelCollider.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/SteeringWheels.h"

namespace Game::Vehicle {

class DrivableCar : public DrivableVehicle {
public:
    static constexpr float BoosterSpeed = 40.0f;

    platform::Ref<SteeringWheels> steeringWheels;
    // The door attachment taken for a passenger drop while nobody drives.
    platform::Ref<Game::Vehicle::VehicleSpecific> vehicleSpecific;
    bool whileDoorOpenLock = false;
    std::vector<platform::Ref<platform::WheelCollider>> wheels;
    bool HasEnterAnim = true;
    bool HasExitAnim = true;

    bool HasEnterAnimation() override { return HasEnterAnim; }
    bool HasExitAnimation() override { return HasExitAnim; }
    void CreationSetup() override;
    bool IsAbleToEnter() override;
    void CheckLocationOnGround() override;
    void ApplyStabilization(float force) override;
    void OpenVehicleDoor(VehicleDoor door, bool isGettingIn) override;
    void doorOpenRotation() override;
    void doorClosedRotation() override;
    void Drive(::Player* driver) override;
    void DeInit() override;
    void OnTriggerEnter(platform::Collider* other) override;

private:
    platform::Routine DoorRoutine(float duration);
    void ReturnEarlyAttachment();
};

}  // namespace Game::Vehicle
