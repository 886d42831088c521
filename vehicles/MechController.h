#pragma once
// Walks the mech: the move stick, the turn buttons and fire go to its animation controller each
// physics step; footsteps and the idle hum follow the stick. The big-foot turns on the spot by 90
// degrees with its turn sounds; the spider keeps its body on the ground under it and turns its upper
// part after where the camera looks.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Quaternion.h"
#include "vehicles/MechAnimationController.h"
#include "vehicles/VehicleController.h"

class InputManager;

namespace VerdanGames::Mech {

class MechController : public Game::Vehicle::VehicleController {
public:
    static constexpr const char* SteerAxeName = "Horizontal";
    static constexpr const char* ThrottleAxeName = "Vertical";
    static constexpr const char* LaserShootStateName = "Fire";

    // Designer-set.
    platform::LayerMask GroundMask = ~0;
    std::shared_ptr<platform::AudioClip> FootStepsClip, IdleClip, StadUp, SitDown;
    float IdlePitch = 0.8f;
    float minMovePitch = 0.4f;
    float maxMovePitch = 1.2f;

    // Run-time.
    float timerForSpecialSound = 0.0f;
    platform::Ref<Game::Vehicle::DrivableMech> drivableMech;
    platform::Ref<Game::Mech::MechAnimationController> animationController;
    Game::Mech::MechInputs inputs;
    float motorInput = 0.0f, steerInput = 0.0f;

    ::VehicleType GetVehicleType() override { return ::VehicleType::Mech; }
    void Init(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void FixedUpdate() override;
    using VehicleController::DeInit;
    void DeInit(Callback callback) override;
    virtual void Footsteps();
    // One physics step with the given inputs (the step reads them from the controls).
    void Step(const platform::Vector2& move, bool fire, bool right90, bool left90);
    static float NormalizeValue(float value, float minNew, float maxNew, float minOld, float maxOld) {
        return (maxNew - minNew) * (value - minOld) / (maxOld - minOld) + minNew;
    }
    // The footstep pitch factor for a move stick (lower at full diagonal, higher turning on the spot).
    static float PitchFactor(const platform::Vector2& move);

protected:
    // Plays `clip` on the engine source now, at pitch 1, and holds the footsteps for its length.
    void PlaySpecial(const std::shared_ptr<platform::AudioClip>& clip);
};

class MechBigfootController : public MechController {
public:
    static constexpr float turnBackInputValue = -0.8f;
    std::shared_ptr<platform::AudioClip> toSideRotation, toBackRotation;

    void Init(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void Footsteps() override;
};

class MechSpiderController : public MechController {
public:
    static constexpr float RayDistance = 2.0f;
    static constexpr float CameraOffset = -100.0f;
    platform::Ref<platform::Transform> cameraTransform;
    platform::Quaternion targetRotation = platform::Quaternion::identity();

    void Init(Game::Vehicle::DrivableVehicle* drivableVehicle) override;
    void FixedUpdate() override;
    void Update() override;
};

}  // namespace VerdanGames::Mech
