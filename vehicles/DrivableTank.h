#pragma once
// The tank body: blasts push it with the heavy-vehicle factor.
#include "vehicles/DrivableVehicle.h"

class DrivableTank : public DrivableVehicle {};
