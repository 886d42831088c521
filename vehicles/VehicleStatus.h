#pragma once
// The hit entity of a vehicle; it sits on a child of the vehicle's body.
#include "player/HitEntity.h"

namespace Game::Vehicle {

class VehicleStatus : public HitEntity {};

}  // namespace Game::Vehicle
