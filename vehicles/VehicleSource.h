#pragma once
// The body's marker box: sensors and the garage find the vehicle through it, and its size is the
// vehicle's navigation obstacle.
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Vehicle {

class DrivableVehicle;

class VehicleSource : public platform::GameBehaviour {
public:
    platform::Ref<platform::BoxCollider> sourceCollider;
    platform::Ref<DrivableVehicle> owner;

    // Looked up on first use.
    platform::BoxCollider* SourceCollider();
    DrivableVehicle* RootVehicle();
};

}  // namespace Game::Vehicle
