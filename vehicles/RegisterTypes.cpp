#include "app/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/SceneLinks.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleSpecific.h"

void RegisterVehiclesTypes() {
    using Game::Vehicle::VehicleSpecific;
    platform::TypeBuilder<VehicleSpecific>("Game.Vehicle.VehicleSpecific")
        .Base<platform::GameBehaviour>()
        .Field("DriverStatusPosition", &VehicleSpecific::DriverStatusPosition)
        .Field("DriverStatusRotation", &VehicleSpecific::DriverStatusRotation)
        .Field("PlayerDriverStatusPosition", &VehicleSpecific::PlayerDriverStatusPosition)
        .Field("PlayerDriverStatusRotation", &VehicleSpecific::PlayerDriverStatusRotation)
        .Field("ShowDriverStatusesPoint", &VehicleSpecific::ShowDriverStatusesPoint)
        .Field("MaxLength", &VehicleSpecific::MaxLength)
        .Field("MaxHeight", &VehicleSpecific::MaxHeight)
        .Field("MaxWidth", &VehicleSpecific::MaxWidth)
        .Field("HasRadio", &VehicleSpecific::HasRadio)
        .Field("forceGetOutAnimationLength", &VehicleSpecific::forceGetOutAnimationLength)
        .Field("PullForce", &VehicleSpecific::PullForce)
        .Field("EngineTorque", &VehicleSpecific::EngineTorque)
        .Field("RotateForce", &VehicleSpecific::RotateForce)
        .Field("BrakeTorque", &VehicleSpecific::BrakeTorque)
        .Field("SteerMaxAngle", &VehicleSpecific::SteerMaxAngle)
        .Field("ArrowPosOffset", &VehicleSpecific::ArrowPosOffset);
    platform::TypeBuilder<DrivableVehicle>("DrivableVehicle")
        .Base<platform::GameBehaviour>()
        .Field("VehicleSpecificPrefab", &DrivableVehicle::VehicleSpecificPrefab);
}
