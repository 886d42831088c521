#pragma once
// The pooled vehicle body. Here so far: the model attachment it carries while in use; driving,
// entry points and the rest come with the vehicles.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"
#include "vehicles/VehicleSpecific.h"

class DrivableVehicle : public platform::GameBehaviour {
public:
    platform::Ref<Game::Vehicle::VehicleSpecific> VehicleSpecificPrefab;
    // Who drives it now (the player's seat entity or an NPC's), or none.
    platform::Ref<HitEntity> CurrentDriver;
};
