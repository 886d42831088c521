#pragma once
// The tank body: the wheels, idler gears and track bones of both sides (index-aligned: wheel i, its
// model, its track bone), the two track renderers, the turret and gun the gun controller turns, and
// the crush: a person it runs into hard enough is hurt by its driver. Blasts push it with the
// heavy-vehicle factor; an AI tank can be entered only once its crew is gone.
#include <vector>

#include "platform/physics/WheelCollider.h"
#include "platform/render/Renderer.h"
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class DrivableTank : public DrivableVehicle {
public:
    static constexpr float CrushDamage = 100.0f;

    // The gun controller template.
    platform::Ref<platform::GameObject> GunController;
    std::vector<platform::Ref<platform::Transform>> WheelTransformLeft, WheelTransformsRight;
    std::vector<platform::Ref<platform::WheelCollider>> WheelCollidersLeft, WheelCollidersRight;
    std::vector<platform::Ref<platform::Transform>> UselessGearTransformsLeft, UselessGearTransformsRight;
    std::vector<platform::Ref<platform::Transform>> TrackBoneTransformsLeft, TrackBoneTransformsRight;
    platform::Ref<platform::Renderer> TrackObjectLeft, TrackObjectRight;
    platform::Ref<platform::GameObject> ExhaustGasPoint;
    platform::Ref<platform::Transform> Tower, MainGun, MainGunOut;

    // Run-time: the live gun controller.
    platform::Ref<platform::GameObject> gunControll;

    VehicleType GetVehicleType() override { return VehicleType::Tank; }
    bool HasEnterAnimation() override { return false; }
    bool HasExitAnimation() override { return false; }
    void Drive(::Player* driver) override;
    void GetOut() override;
    void DeInit() override;
    bool IsAbleToEnter() override;
    Weapon* LastFiredGun() const override;
    void OnCollisionSpecific(const platform::Collision& collision) override;
};

}  // namespace Game::Vehicle

using Game::Vehicle::DrivableTank;
