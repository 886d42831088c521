#pragma once
// Drives the car the player sits in: throttle and steering push the body and spin the wheel colliders,
// six gears with a pull dip after each upshift, steered front wheels, a yaw push, roll stabilisation,
// engine pitch, gear clicks, brake squeal and lights, scratch sparks and the door animation.
#include <memory>
#include <vector>

#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/WheelCollider.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleSound.h"

namespace Game::Vehicle {

class CarSpecific;
class VehicleStatus;

class CarController : public VehicleController {
public:
    static constexpr const char* SteerAxeName = "Horizontal";
    static constexpr const char* ThrottleAxeName = "Vertical";
    static constexpr float SteerMaxAngle = 30.0f;
    static constexpr float EngineTorque = 30000.0f;
    static constexpr float PullForce = 800000.0f;
    static constexpr float RotateForce = 1000.0f;
    static constexpr float StabilizationForce = 3000000.0f;
    static constexpr float IdleEnginePitch = 0.3f;
    static constexpr int GearsCount = 6;
    static constexpr float BrakeTorque = 100.0f;
    static constexpr float BrakingWheelTorque = 800000.0f;
    static constexpr float normalizedImpactAngle = 0.7f;
    static constexpr float minScratchVelocity = 3.0f;
    static constexpr float lastGearOverallPercentage = 0.3f;
    static constexpr float StartPitch = 0.7f;
    static constexpr float relativeSpeedForStrongHit = 30.0f;

    // Designer-set.
    platform::Ref<platform::GameObject> ScratchParticles;
    std::shared_ptr<platform::PhysicMaterial> minFrictionMaterial;
    std::shared_ptr<platform::PhysicMaterial> standartFrictionMaterial;
    platform::Ref<Game::Vehicle::VehicleSound> vehicleSound;

    // Run-time.
    float speed = 0.0f;  // km/h
    platform::Ref<CarSpecific> carSpecific;
    platform::Ref<VehicleStatus> vehicleStatus;
    std::vector<platform::Ref<platform::WheelCollider>> wheels;
    std::vector<platform::Ref<platform::WheelCollider>> steerWheels;
    float hitTimer = 1.0f;
    Callback deInitAction;
    int currGear = 0;
    float speedToNextGear = 0.0f;
    float gearEffect = 0.0f;
    float shiftGearTimer = 0.0f;
    float shiftGearTimeOut = 0.9f;
    float averageSpeed = 0.0f;
    bool reducePitch = false;
    bool isBraking = false;
    bool inited = false;

    ::VehicleType GetVehicleType() override { return ::VehicleType::Car; }
    void Init(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void Animate(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void Update() override;
    void FixedUpdate() override;
    using VehicleController::DeInit;
    void DeInit(Callback callback) override;
    void StopVehicle(bool inMoment) override;
    void Particles(const platform::Collision& collision) override;
    bool EnabledToExit() override;
    void Drowning() override;

    virtual void ProceedEnginePitchSound(float throttle);
    virtual void ShiftGears(float throttle);
    virtual void BrakeEffect();

    float CalcMaxSpeed(bool isReverse);
    float CalcSpeedKmh();
    bool OnGround();
    void DeferredDeInit();
    void ProceedEngineSound(int id);
    void OnHit(const platform::Vector3& point);
    // One driving step with the given axes (the physics step reads them from the controls).
    void Drive(float throttle, float steer);

private:
    // The gear bands for the current maximum speed; a maximum of 0 leaves the car without pull.
    void ComputeGearBands();
    bool zeroSpeedLogged_ = false;
};

}  // namespace Game::Vehicle
