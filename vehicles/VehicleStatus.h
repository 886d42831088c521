#pragma once
// The hit entity of a vehicle; it sits on a child of the vehicle's body.
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class VehicleStatus : public HitEntity {
public:
    // The body a blast pushes.
    platform::Ref<DrivableVehicle> rootDrivableVehicle;
};

}  // namespace Game::Vehicle
