#pragma once
// The camera framework's other modes, for scenes that place them (demos, cutscene or shop camera
// templates): the strategy-map camera, the top-down follow camera, the orbit camera, the first-person
// view, the look-at camera, the free developer camera and the still camera. Each reads the input
// table the framework presets fill and takes its tuning from its own parameter set.
#include <string>
#include <vector>

#include "camera/CameraMode.h"
#include "platform/core/Delegate.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"

namespace platform {
class Renderer;
}

// Looks down at "AngleY" from "Distance" on a ground point that moves by dragging (with momentum),
// by the screen border and by keys, inside "MapCenter"/"MapSize" with a "SoftBorder".
class RTSCameraMode final : public CameraMode {
public:
    // The ground point looked at, its drag momentum, the yaw (degrees) and the distance.
    platform::Vector3 groundPoint;
    platform::Vector3 dragVelocity;
    float angleX = 0.0f;
    float distance = 10.0f;

    Modes::Type Type() const override { return Modes::Type::RTS; }
    void Init() override;
    void OnActivate() override;
    void Reset() override;
    void PostUpdate() override;

    // The pitch in degrees for the current zoom: "AngleZoomMin" fully zoomed in, "AngleY" fully out.
    float CurrentAngleY() const;
    // Keeps a point inside the map; past the soft border it is pulled back part of the way per call.
    platform::Vector3 ClampToMap(const platform::Vector3& point, float dt) const;

private:
    void UpdateZoom(float dt);
    void UpdateMove(float dt);
    void Place();
};

// Follows the target from above with a dead zone and spring, zoom, a default yaw "DefaultAngleX"
// and pitch "AngleY"; a switch of its parameter set blends the distance to the new set's value.
class RPGCameraMode final : public CameraMode {
public:
    platform::Vector3 targetPos;
    platform::Vector3 springVelocity;
    float angleX = 0.0f;
    float distance = 10.0f;
    // Distance at the start of a transition of the set and the share of it done.
    float transitionFrom = 0.0f;
    float transitionT = 1.0f;

    Modes::Type Type() const override { return Modes::Type::RPG; }
    void Init() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void Reset() override;
    void PostUpdate() override;
    void OnTransitionStart(const std::string& from, const std::string& to);
    void OnTransit(const std::string& to, float t);

    float CurrentAngleY() const;

private:
    void FollowTarget(float dt);
    bool subscribed_ = false;
};

// Orbits, zooms and pans around the target, the pan optionally held inside per-axis limits, and
// moves to a new target by interpolation.
class OrbitCameraMode final : public CameraMode {
public:
    float rotX = 0.0f, rotY = 0.0f;
    float distance = 10.0f;
    platform::Vector3 panOffset;
    platform::Vector3 orbitCenter;

    Modes::Type Type() const override { return Modes::Type::Orbit; }
    void Init() override;
    void OnActivate() override;
    void Reset() override;
    void SetCameraTarget(platform::Transform* target) override;
    void PostUpdate() override;

    // The pan offset held inside "DragLimitX/Y/Z" while "DragLimits" is set.
    platform::Vector3 LimitPan(const platform::Vector3& offset) const;
};

// The view from the target's eye (target position + "TargetOffset") with pitch limits; the target's
// renderers are hidden while "HideTarget" is set and shown again when the mode is left.
class FPSCameraMode final : public CameraMode {
public:
    float rotX = 0.0f, rotY = 0.0f;

    Modes::Type Type() const override { return Modes::Type::FPS; }
    void Init() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate() override;
    void OnDisable() override;

    void HideTarget(bool hide);

private:
    std::vector<platform::Ref<platform::Renderer>> hidden_;
};

// Turns the camera to look at a point or object, optionally from a given position, with a smooth
// step, and calls the registered finish callbacks once it arrives.
class LookAtCameraMode final : public CameraMode {
public:
    using OnLookAtFinished = platform::Delegate<void()>;

    // Seconds a turn takes.
    float LookAtTime = 1.0f;

    Modes::Type Type() const override { return Modes::Type::LookAt; }
    void Init() override;
    void PostUpdate() override;

    void LookAt(const platform::Vector3& point, float time);
    void LookAt(platform::Transform* target, float time);
    void LookFrom(const platform::Vector3& from, const platform::Vector3& point, float time);
    void RegisterFinishCallback(OnLookAtFinished cb) { finished_.AddUnique(std::move(cb)); }
    void UnregisterFinishCallback(const OnLookAtFinished& cb) { finished_.Remove(cb); }
    bool IsLooking() const { return looking_; }

private:
    void Begin(float time);
    platform::Event<> finished_;
    platform::Ref<platform::Transform> lookTarget_;
    platform::Vector3 lookPoint_;
    bool hasFrom_ = false;
    platform::Vector3 from_, startPos_;
    platform::Quaternion startRot_;
    float time_ = 1.0f, elapsed_ = 0.0f;
    bool looking_ = false;
};

// The free developer camera: "Mouse X"/"Mouse Y" turn it, the move keys fly it at "MoveSpeed".
class DebugCameraMode final : public CameraMode {
public:
    float rotX = 0.0f, rotY = 0.0f;

    Modes::Type Type() const override { return Modes::Type::Debug; }
    void Init() override;
    void PostUpdate() override;
};

// Holds the camera still; only sets up its parameter set.
class EmptyCameraMode final : public CameraMode {
public:
    Modes::Type Type() const override { return Modes::Type::None; }
    void Init() override;
};
