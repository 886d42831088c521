#include "app/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleSpecific.h"

void RegisterVehiclesTypes() {
    platform::TypeBuilder<Game::Vehicle::VehicleSpecific>("Game.Vehicle.VehicleSpecific")
        .Field("HasRadio", &Game::Vehicle::VehicleSpecific::HasRadio);
    platform::TypeBuilder<DrivableVehicle>("DrivableVehicle");
}
