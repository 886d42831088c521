#pragma once
// The gameplay scene's aiming service. This holds the auto-aim state the camera follows and the
// player's "AutoAim" setting; the crosshair, its target search and the hit-scan casts join it with
// the weapons.
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/render/Camera.h"
#include "platform/scene/Ref.h"

namespace platform {
class Camera;
class Transform;
}

class TargetManager : public platform::GameBehaviour {
public:
    static constexpr float VehiclePierceRange = 4.0f;
    static constexpr const char* AutoAimKey = "AutoAim";

    static TargetManager* Instance();

    // The player's setting; off while no crosshair drives the search.
    bool UseAutoAim = false;
    bool MoveCrosshair = true;
    bool ColorCrosshair = true;
    bool HideCrosshair = false;
    // Layers the hit-scan and the melee-or-smash test see: all but the raycast-ignoring one.
    int ShootingLayerMask = ~(1 << 2);
    float autoAimPositioningSpeed = 1.0f;
    float aimingUpdateRate = 0.5f;
    platform::Ref<platform::Transform> AutoAimTarget;
    platform::Ref<platform::Camera> Camera;
    platform::Vector3 HumanoidWeaponHoldPosition{0.0f, 1.0f, 0.0f};
    platform::Vector3 autoAimOffset;

    // Zero without a target; else the target's aim offset turned into its own frame.
    platform::Vector3 TargetLocalOffset() const;
    void ChangeAutoAim();
    void LoadAutoAim();
    void SaveAutoAim() const;

    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Ref<TargetManager> instance;
};
