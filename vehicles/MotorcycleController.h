#pragma once
// Rides the motorbike: the car's gears, engine pitch and brake lights, one driven rear wheel, the
// handlebar turning with the front wheel, a lean into the turn, the roll held by the body's own-axis
// lock, and the rider thrown off as a ragdoll on a hard hit or when both wheels leave the ground.
#include "platform/scene/Routine.h"
#include "vehicles/CarController.h"

namespace Game::Vehicle {

class MotorcycleSpecific;
class SimpleWheelController;

class MotorcycleController : public CarController {
public:
    static constexpr const char* SteerAxeName = "Horizontal";
    static constexpr const char* ThrottleAxeName = "Vertical";
    static constexpr const char* LeanAxisName = "Lean";
    static constexpr float BikeMass = 500.0f;
    static constexpr float DropSpeed = 15.0f;
    static constexpr float ForcePopRagdoll = 4000.0f;
    static constexpr float DropFromTimeOut = 0.05f;
    static constexpr float DropFromOffsetRate = 2.0f;
    static constexpr float StaminaPerSecond = 1.0f;
    static constexpr float LeanRate = 4.0f;
    static constexpr float SteerSpeedRate = 0.25f;

    // Designer-set.
    platform::Ref<platform::WheelCollider> FrontWheelCollider, RearWheelCollider;
    float EngineTorque = 1500.0f;
    float MaxEngineRPM = 6000.0f;
    float MinEngineRPM = 1000.0f;
    float SteerAngle = 40.0f;
    float maxSpeed = 180.0f;  // km/h; the body's top speed times the player's stat on Init
    float Brake = 2500.0f;

    // Run-time.
    float MotorInput = 0.0f, steerInput = 0.0f, leanInput = 0.0f;
    bool crashed = false, reversing = false;
    platform::Ref<platform::GameObject> helm;
    platform::Vector3 helmStartRotation;
    platform::Ref<MotorcycleSpecific> motorcycleSpecific;
    float helmAngleMultiplier = 1.0f;
    float leanAngle = 35.0f;
    platform::Ref<SimpleWheelController> FrontWheelController, RearWheelController;

    ::VehicleType GetVehicleType() override { return ::VehicleType::Motorbike; }
    void Init(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    using VehicleController::DeInit;
    void DeInit(Callback callback) override;
    void DropFrom() override;
    void DropFromSpeed(float relativeSpeed);

    // One frame's work with the given axes (Update reads them from the controls).
    void Inputs(float throttle, float steer, float lean);
    void DriveWheels(float throttle);
    void Braking();
    // The lean torque of one physics step.
    void LeanStep();
    bool AnyWheelGrounded() const;
    bool BothWheelsAirborne() const;

private:
    // |speed| / maxSpeed, or 1 when there is no top speed to divide by.
    float SpeedShare() const;
    platform::Routine MapRiderBones(float wait);
    platform::Routine DropRoutine();
    bool dropping_ = false;
};

}  // namespace Game::Vehicle
