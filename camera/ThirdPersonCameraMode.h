#pragma once
// The on-foot cameras: an orbiting follow camera behind the character with rotation input, pitch
// limits, sideways follow while strafing, automatic return behind the character, a soft dead zone,
// an aim assist and collision pull-in. The two classes share the algorithm and differ in a few points.
#include "camera/CameraMode.h"
#include "camera/InputFilter.h"
#include "camera/InputType.h"
#include "platform/math/Vector2.h"

class ThirdPersonFollowMode : public CameraMode {
public:
    float AutoResetTimeout = 1.0f;
    float AutoResetSpeed = 1.0f;
    bool AutoReset = true;
    bool LerpFromLastPos = true;
    bool dbgRing = false;
    bool rotationInput = false;
    float rotationInputTimeout = 0.0f;
    bool hasRotated = false;
    float rotX = 0.0f;
    float rotY = 0.0f;
    float targetVelocity = 0.0f;
    float collisionDistance = 0.0f;
    float currCollisionTargetDist = 1.0f;
    float collisionTargetDist = 1.0f;
    float collisionTargetVelocity = 0.0f;
    platform::Vector3 targetPos;
    platform::Vector3 lastTargetPos;
    platform::Vector3 springVelocity;
    platform::Ref<platform::GameObject> debugRing;
    float activateTimeout = 0.0f;
    float resetTimeout = 0.0f;
    PositionFilter targetFilter{10, 1.0f};
    float AutoAimSensitivity = 1.0f;
    float AutoAimDuration = 0.2f;
    float currentAutoAimDuration = 0.0f;
    bool currentAutoAimPerformed = false;

    void Init() override;
    void OnActivate() override;
    void Reset() override { activateTimeout = 1.0f; }
    void GameUpdate() override;
    void FixedStepUpdate() override;
    void PostUpdate() override;

    void RotateCamera(const platform::Vector2& v);
    void UpdateFollow();
    void UpdateDistance();
    platform::Vector3 GetOffsetPos() const;
    void UpdateFOV();
    void UpdateDir();
    void UpdateAutoReset(platform::Vector3& dir);
    void UpdateYRotation();
    void UpdateAutoAim();
    void UpdateCollision();

protected:
    virtual Config* FindConfig() const = 0;
    virtual float SideOffset(const platform::Vector3& targetOffset) const = 0;
    // Whether the automatic return runs this frame.
    virtual bool ReturnsNow() const = 0;
    // Fills a missing target where the class has a fallback.
    virtual void ResolveTarget() {}
    platform::Transform* FollowTarget();
    bool TryInput(InputType type, platform::Vector2& out) const;
    bool InputTrue(InputType type) const;
};

class ThirdPersonCameraMode final : public ThirdPersonFollowMode {
public:
    Modes::Type Type() const override { return Modes::Type::ThirdPerson; }

protected:
    Config* FindConfig() const override;
    float SideOffset(const platform::Vector3& targetOffset) const override;
    bool ReturnsNow() const override;
    // Without a target it follows the player.
    void ResolveTarget() override;
};

class ThirdPersonCameraModeBIG final : public ThirdPersonFollowMode {
public:
    Modes::Type Type() const override { return Modes::Type::ThirdPersonBig; }

protected:
    Config* FindConfig() const override;
    float SideOffset(const platform::Vector3& targetOffset) const override { return targetOffset.x; }
    bool ReturnsNow() const override { return resetTimeout < 0.0f && hasRotated; }
};
