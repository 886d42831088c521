#pragma once
// Drives the tank as a tracked vehicle: each side's wheels get the throttle plus or minus the
// steering, a torque curve limits the pull by speed, a yaw push turns the hull, the visible wheels
// and track bones follow the ground, the track textures scroll, the idler gears turn, and the engine
// sound follows the revolutions and the game's sound volume.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/AnimationCurve.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Renderer.h"
#include "vehicles/VehicleController.h"

namespace Game::Vehicle {

class TankController : public VehicleController {
public:
    static constexpr const char* SteerAxeName = "Horizontal";
    static constexpr const char* ThrottleAxeName = "Vertical";
    static constexpr float MaxAngularVelocity = 5.0f;
    static constexpr float RpmMultipler = 6.0f;
    static constexpr float OffsetReducer = 1000.0f;
    static constexpr float MaxWheelRpm = 1000.0f;
    static constexpr float SmoothBrakeTorqueReducer = 5.0f;
    static constexpr float SmoothBrakeSpeed = 25.0f;
    static constexpr float MinSpeedToHardBrake = 50.0f;
    static constexpr float SpeedToReversing = 50.0f;
    static constexpr float AccelerationReducer = 10.0f;
    static constexpr float ToShowSpeedMultipler = 3.0f;
    static constexpr float EngineRpmMultipler = 5.0f;
    static constexpr float SmokeInitMinSpeed = 25.0f;
    static constexpr float NormalExhaustMaxSpeed = 15.0f;
    static constexpr float DeInitBrakeMultipler = 10.0f;
    static constexpr float MoveDownRpm = -10.0f;
    static constexpr float ReverseShownSpeed = 30.0f;
    // The hull yaw looks at the third wheel of a side.
    static constexpr size_t YawWheel = 2;

    // Designer-set (the side arrays and renderers are copied from the body on Init).
    std::vector<platform::Ref<platform::Transform>> WheelTransformLeft, WheelTransformsRight;
    std::vector<platform::Ref<platform::WheelCollider>> WheelCollidersLeft, WheelCollidersRight;
    std::vector<platform::Ref<platform::Transform>> UselessGearTransformsLeft, UselessGearTransformsRight;
    std::vector<platform::Ref<platform::Transform>> TrackBoneTransformsLeft, TrackBoneTransformsRight;
    platform::Ref<platform::Renderer> TrackObjectLeft, TrackObjectRight;
    platform::Ref<platform::GameObject> ExhaustGasPoint;
    float TrackOffset = 0.0f;
    float TrackScrollSpeedMultipler = 1.0f;
    platform::AnimationCurve EngineTorqueCurve;
    float EngineTorque = 250.0f;
    float BrakeTorque = 250.0f;
    float MinEngineRPM = 1000.0f;
    float MaxEngineRPM = 5000.0f;
    float MaxSpeed = 80.0f;
    float SteerTorque = 3.0f;
    platform::Ref<platform::AudioSource> EngineRunningAudioSource;
    std::shared_ptr<platform::AudioClip> EngineRunningAudioClip;
    platform::Ref<platform::GameObject> WheelSlipPrefab, NormalExhaustGas, HeavyExhaustGas;

    // Run-time.
    bool reversing = false;
    std::vector<platform::Ref<platform::WheelCollider>> allWheelColliders;
    std::vector<float> rotationValueLeft, rotationValueRight;
    float speed = 0.0f, acceleration = 0.0f, lastVelocity = 0.0f, engineRPM = 0.0f;
    float motorInput = 0.0f, steerInput = 0.0f, currentVolume = 1.0f;
    std::vector<platform::Ref<platform::GameObject>> wheelParticles;
    platform::Ref<platform::GameObject> initedNormalExhaustGas, initedHeavyExhaustGas;

    bool EngineEnabled() const { return engineEnabled; }

    ::VehicleType GetVehicleType() override { return ::VehicleType::Tank; }
    void Init(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void Update() override;
    void FixedUpdate() override;
    using VehicleController::DeInit;
    void DeInit(Callback callback) override;
    void DisableEngine() override;
    void Drowning() override;
    void SmokeRate() {}

    // The parts of a physics step, in the step's order.
    void IdlerGears();
    void Engine();
    void Braking();
    void Inputs(float throttle, float steer);
    void Audio();
    // The frame's visuals.
    void AlignWheels(bool left);
    void ScrollTrack(bool left);
    // The torque the side's wheels get now: k = +1 for the left side, -1 for the right.
    float SideTorque(float k) const;

private:
    void ReturnEffects();
    void OnVolumeChanged(float v);
    bool subscribed_ = false;
};

}  // namespace Game::Vehicle
