#pragma once
// The helicopter's body: it spins and sounds its two rotors and sets its air drag by their speed
// whether or not anyone flies it, carries the pooled gun controller while the player flies it, and
// writes the helicopter panel's get-out button while it is the one being flown.
#include "platform/audio/AudioSource.h"
#include "vehicles/DrivableVehicle.h"

namespace Game::Vehicle {

class DrivableHelicopter : public DrivableVehicle {
public:
    static constexpr const char* WaterLayerName = "Water";

    // Designer-set.
    // The gun controller template.
    platform::Ref<platform::GameObject> GunController;
    platform::Ref<platform::Transform> MinigunPoint;
    std::vector<platform::Ref<platform::Transform>> RocketsPoints;
    platform::Ref<platform::GameObject> BigBlade, SmallBlade;
    // Shown with the body's own obstacle while the player walks to it.
    platform::Ref<platform::GameObject> AdditionalObstacles;
    float RigidbodyMaxDrag = 1.0f;

    // Run-time.
    float bladesRotateSpeed = 0.0f;
    platform::Ref<platform::GameObject> gunControllerLocal;
    platform::Ref<platform::AudioSource> bladesAudioSource;
    float maxBladeRotateSpeed = 0.0f;

    static int waterLayerNumber() { return waterLayer_; }
    float CurrentBladesRotateSpeed() const { return bladesRotateSpeed; }
    // True when no helicopter controller flies it, or when the one that does reports ground contact.
    bool IsGrounded() const;

    VehicleType GetVehicleType() override { return VehicleType::Copter; }
    Weapon* LastFiredGun() const override;
    void CreationSetup() override;
    void Init() override;
    void DeInit() override;
    void Drive(::Player* driver) override;
    void GetOut() override;
    bool AddObstacle() override;
    void RemoveObstacle() override;
    void BodyStep() override;

private:
    static int waterLayer_;
};

}  // namespace Game::Vehicle
