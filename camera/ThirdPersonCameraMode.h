#pragma once
// The on-foot cameras: an orbiting follow camera behind the character with rotation input, pitch
// limits, sideways follow while strafing, automatic return behind the character, a soft dead zone,
// an aim assist and collision pull-in. The two classes share the algorithm and differ in a few points.
#include "camera/FollowCameraMode.h"
#include "camera/InputFilter.h"
#include "camera/InputType.h"
#include "platform/math/Vector2.h"

class ThirdPersonFollowMode : public FollowCameraMode {
public:
    float AutoResetTimeout = 1.0f;
    float AutoResetSpeed = 1.0f;
    bool AutoReset = true;
    bool hasRotated = false;
    float targetVelocity = 0.0f;
    float AutoAimSensitivity = 1.0f;
    float AutoAimDuration = 0.2f;
    float currentAutoAimDuration = 0.0f;
    bool currentAutoAimPerformed = false;

    void Init() override;
    void OnActivate() override;
    void GameUpdate() override;
    void FixedStepUpdate() override;
    void PostUpdate() override;

    void RotateCamera(const platform::Vector2& v);
    void UpdateFollow();
    platform::Vector3 GetOffsetPos() const override;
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
    // The automatic return keeps the pitch the player chose (the hero in flight climbs along it).
    virtual bool KeepsPitch() const { return false; }
    // Fills a missing target where the class has a fallback.
    virtual void ResolveTarget() {}
    platform::Transform* FollowTarget();
    bool TryInput(InputType type, platform::Vector2& out) const;
    bool InputTrue(InputType type) const;
};

class ThirdPersonCameraMode final : public ThirdPersonFollowMode {
public:
    Modes::Type Type() const override { return Modes::Type::ThirdPerson; }
    // While the stick moves and the view is not turned by hand, eases `dir` behind the target
    // (nothing calls it: the automatic return does this after its timeout instead).
    void UpdateAlwaysOnBack(platform::Vector3& dir);

protected:
    Config* FindConfig() const override;
    float SideOffset(const platform::Vector3& targetOffset) const override;
    bool ReturnsNow() const override;
    bool KeepsPitch() const override;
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
