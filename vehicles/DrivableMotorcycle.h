#pragma once
// The motorbike's body: entered from either side, braked hard when stopped, no roll stabilisation.
// Leaning, dropping the rider and the AI rider's seat come with the motorbike's controller.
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
};

}  // namespace Game::Vehicle
