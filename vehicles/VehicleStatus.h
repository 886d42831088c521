#pragma once
// The hit entity of a vehicle; it sits on a child of the vehicle's body.
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class VehicleStatus : public HitEntity {
public:
    // The body an explosion pushes and whose driver a collision is blamed on.
    platform::Ref<DrivableVehicle> rootDrivableVehicle;

    // The root vehicle's driver, or none.
    HitEntity* GetVehicleDriver() const { return rootDrivableVehicle ? rootDrivableVehicle->CurrentDriver.get() : nullptr; }
};

}  // namespace Game::Vehicle
