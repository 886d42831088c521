#pragma once
// Flies the helicopter: 5 s for the cabin before any control, the rotors spinning up until they can
// lift, the climb stick setting a vertical push, the flight stick tilting it and pushing it along,
// and the nose turning after where the camera looks. Leaving in the air tips it over and drops it.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/math/LayerMask.h"
#include "platform/scene/Routine.h"
#include "vehicles/VehicleController.h"

namespace Game::Vehicle {

class DrivableHelicopter;

class HelicopterController : public VehicleController {
public:
    static constexpr const char* XAccelerationAxisName = "Vertical";
    static constexpr const char* ZAccelerationAxisName = "Horizontal";
    static constexpr const char* VerticalMovementAxisName = "Vertical_Heli";
    static constexpr float GroundCheckRayDistance = 1.0f;
    static constexpr float JumpOutFromHelicopterAnimationLenght = 2.7f;
    static constexpr float EnterInAnimationLength = 5.0f;
    static constexpr float EvacuationForce = 2.0f;
    static constexpr float MaximumHelicopterY = 300.0f;

    // Designer-set.
    platform::LayerMask GroundLayerMask = ~0;
    float TiltAngleSpeed = 1.0f;
    float MaxTiltAngle = 30.0f;
    float VerticalMovementVelocity = 0.2f;
    float MaxVerticalVelocity = 20.0f;
    int VerticalMovementBrakeForce = 6;
    float SideMovementForce = 0.5f;
    float MaximumSideForce = 25.0f;
    float TorqueForce = 200000.0f;
    float MaxBladesRotateSpeed = 20.0f;
    float AvaibleToFlyBladesRotateSpeed = 10.0f;
    float RigidbodyAngularDrag = 2.0f;
    std::shared_ptr<platform::AudioClip> OpenCabineSound;

    // Run-time.
    bool isGrounded = false, avaibleToFly = false;
    platform::Ref<DrivableHelicopter> currentHelicopter;
    float verticalMovementInput = 0.0f, xAccelerationInput = 0.0f, zAccelerationInput = 0.0f;
    platform::Ref<platform::Transform> cameraTransform;
    float verticalForce = 0.0f, xTiltAngle = 0.0f, zTiltAngle = 0.0f, zForce = 0.0f, xForce = 0.0f;
    Callback deInitAction;

    bool IsGrounded() const { return isGrounded; }
    bool InitializedGetter() const { return IsInitialized; }

    ::VehicleType GetVehicleType() override { return ::VehicleType::Copter; }
    void Init(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void FixedUpdate() override;
    using VehicleController::DeInit;
    void DeInit(Callback callback) override;
    void StopVehicle(bool inMoment) override;
    void Drowning() override;
    void SetCameraFollowTarget(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void DeferredDeInit();
    void EvacuationTilt();

    // The parts of one physics step, with the inputs given (the step reads them from the controls).
    void Step(float x, float z, float vertical);
    void VerticalControl(float input);
    void TiltControl(float x, float z);
    void YawControl();

private:
    void Cabin(bool open);
    platform::Routine EnterDelay();
    platform::Routine CameraDelay(platform::Ref<Game::Vehicle::DrivableVehicle> body);
};

}  // namespace Game::Vehicle
