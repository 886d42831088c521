#pragma once
// The driving controller: a pooled template the body takes when the player gets in and parents under
// itself; it hands it back when the player has left. The base sets up the model attachment, the
// on-screen controls, the camera and the engine sound, keeps the player's stamina and health
// regenerating while he drives and cuts the engine while the body sinks.
#include <functional>
#include <string>

#include "camera/Modes.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/Player.h"
#include "vehicles/VehicleType.h"


namespace Game::Vehicle {

class DrivableVehicle;
class VehicleSpecific;

class VehicleController : public platform::GameBehaviour {
public:
    using Callback = std::function<void()>;
    static constexpr float MagicConstant = 0.083f;

    // Designer-set.
    Modes::Type CameraModeType = Modes::Type::ThirdPersonVehicle;
    std::string ConfigName = "Default";
    ::VehicleType VehicleType = ::VehicleType::Car;
    platform::Ref<platform::AudioSource> EngineAudioSource;
    platform::Ref<platform::AudioSource> BrakeAudioSource;

    // Run-time.
    platform::Ref<::Player> player;
    bool IsInitialized = false;
    platform::Ref<platform::Rigidbody> MainRigidbody;
    platform::Ref<Game::Vehicle::DrivableVehicle> DrivableVehicle;
    platform::Vector3 primordialCenterOfMass;
    platform::Ref<Game::Vehicle::VehicleSpecific> VehicleSpecific;
    bool engineEnabled = true;

    virtual ::VehicleType GetVehicleType() { return VehicleType; }
    virtual void Init(Game::Vehicle::DrivableVehicle* drivableVehicle);
    virtual void Animate(Game::Vehicle::DrivableVehicle* drivableVehicle) {}
    void DeInit() { DeInit(Callback()); }
    void FixedUpdate() override;
    // The callback runs exactly once, when the controller's exit is over.
    virtual void DeInit(Callback callbackAfterDeInit);
    virtual void StopVehicle(bool inMoment) {}
    virtual void Particles(const platform::Collision& collision) {}
    virtual void EnableEngine();
    virtual void DisableEngine();
    virtual bool EnabledToExit() { return true; }
    virtual void DropFrom() {}
    virtual void Drowning();
    virtual void SetCameraFollowTarget(Game::Vehicle::DrivableVehicle* drivableVehicle);

protected:
    // The base step: regeneration and the drowning test.
    void BaseStep();
};

}  // namespace Game::Vehicle
