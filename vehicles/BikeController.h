#pragma once
// Rides the bicycle: pedalled with the player's stamina (none left, no drive), steered front wheel,
// one driven rear wheel, a jump off the rear wheel, the roll held upright by the body's own-axis lock,
// and the rider thrown off on a hard hit. Its rider animation is the bicycle's own animator.
#include "platform/anim/Animator.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/Routine.h"
#include "vehicles/VehicleController.h"

namespace Game::Vehicle {

class BikeController;

// Feeds the bicycle's rider animator and blends the hero's bones onto the bicycle's rider rig.
class BikeAnimatorController : public platform::GameBehaviour {
public:
    static constexpr float maxAnimatorSpid = 4.0f;
    static constexpr float tweakingTimeout = 0.3f;

    float TimeToSit = 0.4f;
    bool sit = false;
    platform::Ref<platform::Animator> animator;
    platform::Ref<BikeController> bikeController;
    bool isTweaking = false;
    float tweakingTimer = 0.0f;

    void Init(platform::Animator* bikeAnimator);
    void DeInit();
    void Update() override;
    void LateUpdate() override;

private:
    platform::Routine Seating();
    bool seating_ = false;
};

class BikeController : public VehicleController {
public:
    static constexpr const char* SteerAxeName = "Horizontal";
    static constexpr const char* ThrottleAxeName = "Vertical";
    static constexpr const char* LeanAxisName = "Lean";
    static constexpr const char* JumpAxisName = "Jump";
    static constexpr float BikeMass = 500.0f;
    static constexpr float DropSpeed = 14.8f;
    static constexpr float ForcePopRagdoll = 400.0f;
    static constexpr float DropFromTimeOut = 0.05f;
    static constexpr float DropFromOffsetRate = 2.0f;
    static constexpr float StaminaPerSecond = 1.0f;
    static constexpr float StaminaPerJump = 3.0f;
    static constexpr float jumpForce = 160000.0f;
    static constexpr float SteerSpeedRate = 0.1f;
    // Pedalling needs more stamina than this.
    static constexpr float MinStaminaToPedal = 10.0f;

    // Designer-set.
    platform::Ref<platform::WheelCollider> FrontWheelCollider, RearWheelCollider;
    float EngineTorque = 1500.0f;
    float MaxEngineRPM = 6000.0f;
    float MinEngineRPM = 1000.0f;
    float SteerAngle = 40.0f;
    float maxSpeed = 180.0f;  // km/h; the body's top speed times the player's stat on Init
    float Brake = 2500.0f;
    platform::Ref<BikeAnimatorController> animatorController;

    // Run-time.
    float Speed = 0.0f;  // km/h, signed
    float MotorInput = 0.0f, steerInput = 0.0f, leanInput = 0.0f;
    bool brakingNow = false, crashed = false, reversing = false;

    ::VehicleType GetVehicleType() override { return ::VehicleType::Bicycle; }
    void Init(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void Update() override;
    void LateUpdate() override;
    using VehicleController::DeInit;
    void DeInit(Callback callback) override;
    void DropFrom() override;
    void DropFromSpeed(float relativeSpeed);

    // One frame's work with the given axes (Update reads them from the controls).
    void Inputs(float throttle, float steer, float lean, bool jump);
    void Stamina();
    void Lean();
    void DriveWheels();
    void Braking();
    // True when it jumped (rear wheel on the ground).
    bool Jump();
    bool AnyWheelGrounded() const;

private:
    platform::Routine DropRoutine();
    bool dropping_ = false;
};

}  // namespace Game::Vehicle
