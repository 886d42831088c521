#pragma once
// The base of every camera mode: follows a target, reads camera input and places the camera once a
// frame, with its tuning from the Config on its own object.
#include <string>

#include "camera/CameraCollision.h"
#include "camera/Config.h"
#include "camera/InputManager.h"
#include "camera/Modes.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/render/Camera.h"
#include "platform/scene/Ref.h"

namespace platform {
class Camera;
class Transform;
}

class CameraMode : public platform::GameBehaviour {
public:
    virtual Modes::Type Type() const = 0;
    virtual void Init();
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void SetCameraTarget(platform::Transform* target);
    virtual void SetCameraConfigMode(const std::string& name);
    virtual void Reset() {}
    virtual void GameUpdate();
    virtual void FixedStepUpdate() {}
    virtual void PostUpdate() {}

    void EnableCollision(bool on);
    void EnableOrthoCamera(bool on);
    bool IsOrthoCamera() const;
    // The target (or the look point) raised by the collision's head offset; 1.2 while crouching.
    platform::Vector3 GetTargetHeadPos() const;
    float GetZoomFactor() const;
    Config* Configuration() const { return config.get(); }

    // Designer-set.
    platform::Ref<platform::Transform> Target;
    bool ShowTargetDummy = false;
    bool EnableLiveGUI = false;
    std::string DefaultConfiguration = "Default";

    // Set up by Init.
    platform::Ref<CameraCollision> collision;
    platform::Ref<::InputManager> InputManager;
    platform::Ref<platform::Camera> ViewCamera;
    platform::Ref<Config> config;
    platform::Vector3 cameraTarget;
    float targetDistance = 0.0f;
    bool disableInput = false;
    platform::Ref<platform::GameObject> targetDummy;

    // The developer's marker of the followed point: a small red sphere under the mode, hidden until
    // `ShowTargetDummy`.
    void CreateTargetDummy();

protected:
    void UpdateTargetDummy();
    // Logs the reason once per activation instead of once per frame.
    void ReportOnce(const std::string& message);
    bool reported_ = false;
};
