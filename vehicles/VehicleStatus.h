#pragma once
// The hit entity of a vehicle; it sits on a child of the vehicle's body. Smoke, fire, the explosion
// and the wreck come with the vehicle's health; here: full health on each take, the camera passing
// through the body while the player drives it.
#include <vector>

#include "platform/scene/Ref.h"
#include "player/HitEntity.h"
#include "vehicles/DrivableVehicle.h"

class IgnoreCollision;

namespace Game::Vehicle {

class VehicleStatus : public HitEntity {
public:
    // The body an explosion pushes and whose driver a collision is blamed on.
    platform::Ref<DrivableVehicle> rootDrivableVehicle;
    // Drivers seated in an armoured vehicle take only instant damage.
    bool IsArmored = false;
    std::vector<platform::Ref<platform::GameObject>> AdditionalColliders;

    // The root vehicle's driver, or none.
    HitEntity* GetVehicleDriver() const;

    void Start() override { Initialization(false); }
    void Initialization(bool setUpHealth) override;
    // The game camera passes through this body (and its extra colliders) until removed.
    void SetCameraIgnoreCollision();
    void RemoveCameraIgnoreCollision();

private:
    std::vector<platform::Ref<IgnoreCollision>> ignoreMarkers_;
};

}  // namespace Game::Vehicle
