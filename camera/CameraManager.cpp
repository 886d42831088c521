/*
 * Runs one camera mode at a time and blends the view camera from the old pose after a switch.
 * Awake collects the modes found on its parent's children, switches their objects off and starts
 * the first one. Each frame Update passes input to the mode, then LateUpdate lets the mode finish,
 * blends over its result and applies effects last. That order matters, because the blend takes the
 * mode's fresh camera pose as its goal and then overwrites it.
 */
#include "camera/CameraManager.h"

#include <cmath>

#include "camera/EffectManager.h"
#include "camera/InputManager.h"
#include "camera/utils/CameraMath.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/math/Bounds.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"

using platform::Maths;
using platform::Quaternion;
using platform::Vector3;

platform::Ref<CameraManager> CameraManager::instance;
const Vector3 CameraManager::PointBounds = Vector3(0.1f, 0.1f, 0.1f);

namespace {

// fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -30 becomes
// 330, and 725 becomes 5.
Vector3 Normalized360(const Vector3& e) {
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        return a < 0.0f ? a + 360.0f : a;
    };
    return Vector3(wrap(e.x), wrap(e.y), wrap(e.z));
}

}  // namespace

CameraManager::CameraTransform::CameraTransform(const platform::Camera& camera)
    : pos(camera.transform()->position()), rot(camera.transform()->rotation()), fov(camera.fieldOfView()) {}

// On entry the camera must hold the mode's own pose for this frame: that pose is the goal, and the
// record chases it with damped smoothing. The smoothing time is `speed` scaled by `speedRatio`,
// which falls from 1 to 0 over `timeMax`, so the record closes in even on a moving goal.
bool CameraManager::CameraTransform::Interpolate(platform::Camera& camera, float speed, float timeMax) {
    float dt = platform::Time::deltaTime();
    platform::Transform* t = camera.transform();
    float s = speedRatio * speed;
    pos = CameraFramework::Math::SmoothDamp(pos, t->position(), posVel, s, Maths::Infinity, dt);

    Vector3 current = Normalized360(rot.eulerAngles());
    Vector3 target = Normalized360(t->rotation().eulerAngles());
    Vector3 next;
    for (int axis = 0; axis < 3; ++axis) {
        // Takes the shorter way round on each axis. From 350 to 10 the difference is -340, lifted
        // to 20, so the angle runs on towards 370 instead of back through 180.
        float d = std::fmod(target[axis] - current[axis], 360.0f);
        if (d < 0.0f) d += 360.0f;
        if (d > 180.0f) d -= 360.0f;
        float v = rotVel[axis];
        next[axis] = CameraFramework::Math::SmoothDamp(current[axis], current[axis] + d, v, s, Maths::Infinity, dt);
        rotVel[axis] = v;
    }
    // A NaN angle would spoil every later step, since the record feeds itself; the last good
    // rotation is kept instead.
    if (!std::isnan(next.x) && !std::isnan(next.y) && !std::isnan(next.z)) rot = Quaternion::Euler(next);
    CameraFramework::Math::CorrectRotationUp(rot);
    fov = CameraFramework::Math::SmoothDamp(fov, camera.fieldOfView(), fovVel, 0.05f, Maths::Infinity, dt);

    bool posDone = (t->position() - pos).sqrMagnitude() < 0.001f;
    // A quaternion and its negative are the same rotation, hence the absolute value.
    float dot = std::fabs(Quaternion::Dot(t->rotation(), rot));
    bool rotDone = dot > 0.999999f || Quaternion::Angle(t->rotation(), rot) < 0.001f;
    bool fovDone = std::fabs(camera.fieldOfView() - fov) < 0.001f;
    bool finished = posDone && rotDone && fovDone;

    // The new ratio takes effect on the next call. With speed 0.5 and a limit of 1 second, 0.25
    // seconds in gives 0.75 and a smoothing time of 0.375. A zero limit drops the ratio to 0 after
    // the first step.
    timeout += dt;
    float q = timeMax != 0.0f ? timeout / timeMax : 1.0f;
    speedRatio = q < 0.0f ? 1.0f : 1.0f - Maths::Clamp01(q);

    // Written only after the checks above, which still need the mode's pose from the transform.
    t->SetPositionAndRotation(pos, rot);
    camera.set_fieldOfView(fov);
    return !finished;
}

CameraManager* CameraManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<CameraManager>();
    return instance.get();
}

void CameraManager::Awake() {
    // Done before the first SetMode, which hands this target on to the mode.
    if (!CameraTarget) {
        platform::Debug::LogWarning("Empty CameraTarget! Creating dummy one...");
        CameraTarget = platform::GameObject::Create("DummyTarget")->transform();
    }
    instance = this;
    cameraModes.clear();
    currMode = nullptr;
    if (!ViewCamera) ViewCamera = GetComponent<platform::Camera>();
    if (!ViewCamera) ViewCamera = platform::Camera::main();

    platform::Transform* parent = transform()->parent();
    if (parent) {
        for (size_t i = 0; i < parent->children().size(); ++i) {
            platform::GameObject* child = parent->children()[i]->gameObject();
            if (auto* mode = child->GetComponent<CameraMode>()) {
                RegisterMode(mode);
                child->SetActive(false);
            }
        }
    }
    // With no start mode set, this leaves no current mode, and the update methods do nothing until
    // one is chosen.
    SetMode(ActivateModeOnStart.get(), false);
}

void CameraManager::OnDestroy() {
    // Another manager may have taken the slot since, so only its own registration is cleared.
    if (instance.get() == this) instance = nullptr;
}

void CameraManager::RegisterMode(CameraMode* mode) {
    if (!cameraModes.emplace(mode->Type(), mode).second)
        throw platform::ArgumentException("An item with the same key has already been added. Key: " +
                                          std::string(Modes::Name(mode->Type())));
}

CameraMode* CameraManager::GetCameraModeByType(Modes::Type type) const {
    auto it = cameraModes.find(type);
    // A mode destroyed after registration leaves an empty reference and is treated like one never
    // registered.
    if (it == cameraModes.end() || !it->second)
        throw platform::Exception("Camera Manager not contains moode for '" + std::string(Modes::Name(type)) +
                                  "' mode type.");
    return it->second.get();
}

CameraMode* CameraManager::SetMode(Modes::Type type, bool fastTransition) {
    return SetMode(GetCameraModeByType(type), fastTransition);
}

CameraMode* CameraManager::SetMode(CameraMode* mode, bool fastTransition) {
    // Choosing the running mode again neither resets it nor changes the transition speed.
    if (mode && mode == currMode.get()) return mode;
    FastTranslation = fastTransition;
    if (CameraMode* old = currMode.get()) {
        old->OnDeactivate();
        old->gameObject()->SetActive(false);
        if (ViewCamera) {
            // Captured before the new mode can move the camera. The fresh record also clears the
            // velocities and elapsed time of an earlier blend. The first mode has no predecessor,
            // so it starts without a blend.
            oldModeTransform = CameraTransform(*ViewCamera);
            transition = true;
        }
    }
    currMode = mode;
    if (!mode) return nullptr;
    // The target goes in first because Init measures the distance to it. The object is activated
    // before OnActivate and Reset run.
    mode->SetCameraTarget(CameraTarget.get());
    mode->Init();
    mode->gameObject()->SetActive(true);
    mode->OnActivate();
    mode->Reset();
    return mode;
}

void CameraManager::SetCameraTarget(platform::Transform* target) {
    CameraTarget = target;
    if (currMode) currMode->SetCameraTarget(target);
}

void CameraManager::SetCameraStatus(bool active) {
    if (ViewCamera) ViewCamera->gameObject()->SetActive(active);
}

void CameraManager::SetDefaultConfiguration(Modes::Type type, const std::string& configuration) {
    auto it = cameraModes.find(type);
    if (it == cameraModes.end())
        throw platform::KeyNotFoundException("The given key '" + std::string(Modes::Name(type)) +
                                             "' was not present in the dictionary.");
    if (it->second) it->second->DefaultConfiguration = configuration;
}

bool CameraManager::IsInCameraFrustrum(const Vector3& point) const {
    if (!ViewCamera) return false;
    auto planes = platform::GeometryUtility::CalculateFrustumPlanes(ViewCamera.get());
    return platform::GeometryUtility::TestPlanesAABB(planes, platform::Bounds(point, PointBounds));
}

void CameraManager::Update() {
    if (!currMode) return;
    // Input goes first so that the mode works with this frame's values.
    if (::InputManager* input = ::InputManager::Instance()) input->GameUpdate();
    currMode->GameUpdate();
}

platform::Routine CameraManager::ManualUpdate() {
    for (;;) {
        // The current mode is read again on each pass, so a switch is picked up without restarting
        // the routine.
        if (CameraMode* mode = currMode.get()) mode->FixedStepUpdate();
        co_await platform::WaitForSecondsRealtime(platform::Time::fixedDeltaTime() / 5.0f);
    }
}

void CameraManager::FixedUpdate() {
    if (currMode) currMode->FixedStepUpdate();
}

void CameraManager::LateUpdate() {
    if (!currMode) return;
    // While the game is paused the delta is zero and the mode's late step is skipped.
    if (platform::Time::deltaTime() > 0.0f) currMode->PostUpdate();
    if (transition && ViewCamera) {
        transition = oldModeTransform.Interpolate(*ViewCamera, TransitionSpeed(), TransitionTimeMax());
        // Fires once per completed blend, as `transition` is already false by the next frame.
        if (!transition) finishedCallbak.Invoke();
    }
    if (EffectManager* effects = EffectManager::instance.get()) effects->PostUpdate();
}
