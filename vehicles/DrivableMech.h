#pragma once
// The walking mech's body. Its gun, frozen tilt and walking come with the mech's controllers.
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class DrivableMech : public DrivableVehicle {
public:
    platform::Ref<platform::GameObject> GunControllerPrefab;
    platform::Ref<platform::Transform> LasergunPoint1, LasergunPoint2, LauncherPoint1;
    platform::Ref<platform::Component> AnimationController;
    platform::Ref<platform::Transform> rotatedPart, mainTarget, fixCameraTarget;
    platform::Ref<platform::Collider> mainCollider;

    VehicleType GetVehicleType() override { return VehicleType::Mech; }
    bool HasEnterAnimation() override { return false; }
    bool HasExitAnimation() override { return false; }
    void Init() override;
    void DeInit() override;
};

}  // namespace Game::Vehicle
