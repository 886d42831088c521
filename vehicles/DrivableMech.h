#pragma once
// The walking mech's body: its animation controller walks it by the clips' root motion, its tilt is
// frozen while driven, and it carries the pooled mech gun controller while the player drives it.
#include "vehicles/DrivableVehicle.h"

namespace Game::Mech {
class MechAnimationController;
class MechGunController;
}

namespace Game::Vehicle {

class DrivableMech : public DrivableVehicle {
public:
    platform::Ref<platform::GameObject> GunControllerPrefab;
    platform::Ref<platform::Transform> LasergunPoint1, LasergunPoint2, LauncherPoint1;
    platform::Ref<Game::Mech::MechAnimationController> AnimationController;
    platform::Ref<platform::Transform> rotatedPart, mainTarget, fixCameraTarget, testObject;
    platform::Ref<platform::Collider> mainCollider;
    // Run-time: the live gun controller.
    platform::Ref<platform::GameObject> gunControll;

    platform::GameObject* GunController() const { return gunControll.get(); }
    // The mounted gun controller's component; none while nobody drives it or it walks unarmed.
    Game::Mech::MechGunController* Gun() const;

    VehicleType GetVehicleType() override { return VehicleType::Mech; }
    Weapon* LastFiredGun() const override;
    bool HasEnterAnimation() override { return false; }
    bool HasExitAnimation() override { return false; }
    void Init() override;
    void DeInit() override;
    void Drive(::Player* driver) override;
    void GetOut() override;
    void FreezeRotation(bool freeze);
};

}  // namespace Game::Vehicle
