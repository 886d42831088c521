#pragma once
// The tank body: blasts push it with the heavy-vehicle factor. Its gun and crew come with the tank's
// controller.
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class DrivableTank : public DrivableVehicle {
public:
    platform::Ref<platform::GameObject> GunControllerPrefab;
    platform::Ref<platform::Transform> Tower, MainGun, MainGunOut;

    VehicleType GetVehicleType() override { return VehicleType::Tank; }
    bool HasEnterAnimation() override { return false; }
    bool HasExitAnimation() override { return false; }
};

}  // namespace Game::Vehicle

using Game::Vehicle::DrivableTank;
