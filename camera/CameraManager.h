#pragma once
// The scene's one camera controller: owns the rendering camera, registers the camera modes beside
// it, switches between them and blends the camera from the old mode's pose to the new one's.
#include <map>
#include <vector>

#include "camera/CameraMode.h"
#include "camera/Modes.h"
#include "platform/core/Delegate.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/render/Camera.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

namespace platform {
class Camera;
class Transform;
}

class CameraManager : public platform::GameBehaviour {
public:
    using OnTransitionFinished = platform::Delegate<void()>;

    // A camera pose being blended, with its smoothing state.
    struct CameraTransform {
        platform::Vector3 pos;
        platform::Quaternion rot;
        float fov = 60.0f;
        platform::Vector3 posVel;
        platform::Vector3 rotVel;
        float fovVel = 0.0f;
        float timeout = 0.0f;
        float speedRatio = 1.0f;

        CameraTransform() = default;
        explicit CameraTransform(const platform::Camera& camera);
        // Moves the record towards the camera's pose of this frame and puts the camera on the record;
        // true while the blend still runs.
        bool Interpolate(platform::Camera& camera, float speed, float timeMax);
    };

    platform::Ref<platform::Camera> ViewCamera;
    float NormalTransitionSpeed = 0.5f;
    float NormalTransitionTimeMax = 1.0f;
    float FastTransitionSpeed = 0.2f;
    float FastTransitionTimeMax = 0.5f;
    bool FastTranslation = false;
    platform::Ref<CameraMode> ActivateModeOnStart;
    platform::Ref<platform::Transform> CameraTarget;
    static const platform::Vector3 PointBounds;

    // The registered manager; else the scene's, found once and kept.
    static CameraManager* Instance();

    CameraMode* SetMode(CameraMode* mode, bool fastTransition);
    // Throws when no mode of that type is registered.
    CameraMode* SetMode(Modes::Type type, bool fastTransition);
    CameraMode* GetCameraModeByType(Modes::Type type) const;
    void ResetCameraMode() { SetMode(ActivateModeOnStart.get(), false); }
    void SetCameraTarget(platform::Transform* target);
    void SetCameraStatus(bool active);
    void SetDefaultConfiguration(Modes::Type type, const std::string& configuration);
    CameraMode* GetCurrentCameraMode() const { return currMode.get(); }
    void RegisterTransitionCallback(OnTransitionFinished cb) { finishedCallbak.Add(std::move(cb)); }
    void UnregisterTransitionCallback(const OnTransitionFinished& cb) { finishedCallbak.Remove(cb); }
    float TransitionSpeed() const { return FastTranslation ? FastTransitionSpeed : NormalTransitionSpeed; }
    float TransitionTimeMax() const { return FastTranslation ? FastTransitionTimeMax : NormalTransitionTimeMax; }
    // Whether a box of PointBounds around the point meets the camera's frustum.
    bool IsInCameraFrustrum(const platform::Vector3& point) const;
    void RegisterMode(CameraMode* mode);
    bool InTransition() const { return transition; }
    const std::map<Modes::Type, platform::Ref<CameraMode>>& RegisteredModes() const { return cameraModes; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;
    // Steps the current mode's fixed step five times per physics step of real time, for ever;
    // nothing starts it (a tool for scenes that step the camera faster than the physics).
    platform::Routine ManualUpdate();

    platform::Ref<CameraMode> currMode;

private:
    static platform::Ref<CameraManager> instance;
    std::map<Modes::Type, platform::Ref<CameraMode>> cameraModes;
    bool transition = false;
    CameraTransform oldModeTransform;
    platform::Event<> finishedCallbak;
};
