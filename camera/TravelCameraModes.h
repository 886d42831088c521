#pragma once
// The flight and vehicle cameras (follow the target and turn towards where it travels), the dead
// camera (circles the body) and the shop camera (glides to a viewpoint beside an item).
#include "camera/FollowCameraMode.h"

// What the flight and vehicle modes share.
class TravelFollowMode : public FollowCameraMode {
public:
    platform::Vector3 targetVelocity;
    float rollbackDistance = 0.0f;
    PositionFilter velocityFilter{10, 1.0f};
    bool autoCameraVelocityTurn = false;
    float autoRotSpeed = 0.0f;

    void Init() override;
    void OnActivate() override;
    void PostUpdate() override;

    void RotateCamera();
    platform::Vector3 GetOffsetPos() const override;
    void UpdateDir();
    void UpdateAutoReset();
    void UpdateCollision();

protected:
    virtual Config* FindConfig() const = 0;
    // The elevation the mode snaps and turns to, radians.
    virtual float GoalElevation() const = 0;
    // The yaw the automatic turn steers to while the target travels, radians: where it goes.
    virtual float TravelYaw() const;
    virtual bool KeepsLastTargetPos() const = 0;
    virtual platform::Transform* FollowTarget() { return Target.get(); }
    // Whether the desktop's mouse turns the view while the right stick is still.
    virtual bool TurnsWithMouse() const { return false; }
    bool Ready();
};

class FlyCameraMode final : public TravelFollowMode {
public:
    Modes::Type Type() const override { return Modes::Type::Fly; }
    void Init() override;
    void GameUpdate() override;
    void FixedStepUpdate() override;

protected:
    Config* FindConfig() const override;
    float GoalElevation() const override;
    bool KeepsLastTargetPos() const override { return true; }
    // Without a target it follows the player.
    platform::Transform* FollowTarget() override;
};

class VehicleCameraMode final : public TravelFollowMode {
public:
    Modes::Type Type() const override { return Modes::Type::ThirdPersonVehicle; }
    void FixedStepUpdate() override;
    void UpdateTargetVelocity();

protected:
    Config* FindConfig() const override;
    float GoalElevation() const override;
    float TravelYaw() const override;
    bool KeepsLastTargetPos() const override { return false; }
    // At the wheel the mouse looks round: the tank's turret and the helicopter's nose follow the view.
    bool TurnsWithMouse() const override { return true; }
};

class DeadCameraMode final : public CameraMode {
public:
    float rotX = 0.0f, rotY = 0.0f, angle = 0.0f;
    Modes::Type Type() const override { return Modes::Type::Dead; }
    void Init() override;
    void OnActivate() override;
    void PostUpdate() override;
    void RotateCamera();
    void UpdateFOV();
    platform::Vector3 GetOffsetPos() const;
    void UpdateCollision();
    void UpdateDir();
};

class ShopCameraMode final : public CameraMode {
public:
    float Indent = -2.0f;
    float CameraSpeed = 0.01f;
    platform::Ref<platform::GameObject> positionFinder;
    Modes::Type Type() const override { return Modes::Type::Shop; }
    void Init() override;
    void SetCameraTarget(platform::Transform* target) override;
    void SetCameraConfigMode(const std::string&) override {}
    void GameUpdate() override;
    void PositionFinderInit();
};
