#pragma once
// The bicycle's body: it animates its rider itself, and its trigger throws the rider off.
#include "platform/anim/Animator.h"
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class DrivableBike : public DrivableVehicle {
public:
    platform::Ref<platform::Transform> metarig;
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::GameObject> BikeTrigger;

    VehicleType GetVehicleType() override { return VehicleType::Bicycle; }
    bool HasEnterAnimation() override { return false; }
    bool HasExitAnimation() override { return false; }
    bool IsControlsPlayerAnimations() override { return true; }
    void Init() override {}
    void Drive(::Player* driver) override;
    void GetOut() override;
    void CollisionHandler(const platform::Collision& collision) override;
};

}  // namespace Game::Vehicle
