/*
 * Steers an orbiting follow camera from input slots and a parameter set. FixedStepUpdate samples
 * the target's position and runs the collision and dead zone steps. PostUpdate then works on two
 * shared angles in radians, rotX for yaw and rotY for pitch: RotateCamera reads them back from the
 * camera, the follow and pitch steps adjust them, and UpdateDir turns them into the camera's
 * direction and position. Auto aim comes last because it bends the finished direction. The
 * subclasses supply the parameter set, the side offset and the rule for the automatic return.
 */
#include "camera/ThirdPersonCameraMode.h"

#include <cmath>

#include "camera/CameraCollision.h"
#include "camera/Configs.h"
#include "camera/InputManager.h"
#include "camera/utils/CameraMath.h"
#include "camera/utils/RingPrimitive.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "player/SurfaceSensor.h"
#include "platform/core/Log.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "weapons/TargetManager.h"

using CameraFramework::Math;
using platform::Maths;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {
constexpr float kTiny = Maths::Epsilon;
// How far above the water a swimmer's camera stays.
constexpr float kAboveWater = 0.4f;
}  // namespace

// ResolveTarget is asked again on each call while Target is empty, so a target that appears later
// is picked up. The result can still be null.
platform::Transform* ThirdPersonFollowMode::FollowTarget() {
    if (!Target) ResolveTarget();
    return Target.get();
}

// Leaves out untouched when it returns false, so a caller must not read it then.
bool ThirdPersonFollowMode::TryInput(InputType type, Vector2& out) const {
    if (!InputManager) return false;
    const Input& slot = InputManager->GetInput(type);
    if (!slot.Valid || !std::holds_alternative<Vector2>(slot.Value)) return false;
    out = std::get<Vector2>(slot.Value);
    return true;
}

bool ThirdPersonFollowMode::InputTrue(InputType type) const {
    if (!InputManager) return false;
    const Input& slot = InputManager->GetInput(type);
    return slot.Valid && std::holds_alternative<bool>(slot.Value) && std::get<bool>(slot.Value);
}

// The fallback target is looked up just for LerpFromLastPos; otherwise an empty Target stays empty
// here. The filter is reset to the target's position, or to targetPos without one, so that it does
// not start from old samples.
void ThirdPersonFollowMode::Init() {
    CameraMode::Init();
    platform::Transform* target = LerpFromLastPos ? FollowTarget() : Target.get();
    if (LerpFromLastPos && target) targetPos = target->position();
    if (ViewCamera) ViewCamera->transform()->LookAt(cameraTarget);
    config = FindConfig();
    if (target) lastTargetPos = target->position();
    targetVelocity = 0.0f;
    if (dbgRing && !debugRing) debugRing = CameraFramework::RingPrimitive::Create(3, 3, 0.1f, 50, platform::Color::red());
    if (debugRing) debugRing->SetActive(dbgRing);
    targetFilter.Restart(10, 1.0f);
    targetFilter.Reset(target ? target->position() : targetPos);
    resetTimeout = 0.0f;
}

void ThirdPersonFollowMode::OnActivate() {
    CameraMode::OnActivate();
    if (!config) config = FindConfig();
    if (config) config->SetCameraMode(DefaultConfiguration);
    targetVelocity = 0.0f;
    // For this long UpdateDir holds the view behind the target, overriding the player's rotation.
    activateTimeout = 1.0f;
}

void ThirdPersonFollowMode::GameUpdate() {
    CameraMode::GameUpdate();
    if (!config) return;
    // With neither spring nor dead zone in the set, the follow point is simply the filtered target
    // position.
    if (config->GetFloat("Spring") <= 0.0f && config->GetVector2("DeadZone").sqrMagnitude() <= kTiny)
        targetPos = targetFilter.GetValue();
    UpdateTargetDummy();
}

void ThirdPersonFollowMode::FixedStepUpdate() {
    platform::Transform* target = FollowTarget();
    if (!target) {
        ReportOnce(std::string(Modes::Name(Type())) + " camera: no target to follow");
        return;
    }
    if (!config) {
        ReportOnce(std::string(Modes::Name(Type())) + " camera: no parameter set");
        return;
    }
    targetFilter.AddSample(target->position());
    UpdateCollision();
    DeadZoneStep();
}

// Reads config unchecked; FixedStepUpdate tests it first.
void ThirdPersonFollowMode::UpdateCollision() { CollisionStep(config->GetFloat("Distance")); }

// The checks here cover config and ViewCamera for the steps below, which use them unchecked.
// UpdateFollow must precede UpdateYRotation, which needs its targetVelocity, and UpdateDir, which
// overwrites lastTargetPos.
void ThirdPersonFollowMode::PostUpdate() {
    if (disableInput || !InputManager || !config || !ViewCamera) return;
    if (!FollowTarget()) return;
    if (InputTrue(InputType::Reset)) activateTimeout = 0.1f;
    UpdateFOV();
    Vector2 rotate;
    if (TryInput(InputType::Rotate, rotate)) RotateCamera(rotate);
    UpdateFollow();
    UpdateDistance();
    UpdateYRotation();
    UpdateDir();
    UpdateAutoAim();
}

void ThirdPersonFollowMode::RotateCamera(const Vector2& v) {
    rotationInput = v.sqrMagnitude() > kTiny;
    rotationInputTimeout += platform::Time::deltaTime();
    if (rotationInput) {
        rotationInputTimeout = 0.0f;
        hasRotated = true;
    }
    // Starting from the camera's real direction carries over what the automatic return and auto
    // aim did last frame, since those turn the camera without writing the angles.
    Math::ToSpherical(ViewCamera->transform()->forward(), rotX, rotY);
    rotY += v.y * config->GetFloat("RotationSpeedY");
    rotX += v.x * config->GetFloat("RotationSpeedX");
    ClampPitch();
}

void ThirdPersonFollowMode::UpdateFollow() {
    float dt = platform::Time::deltaTime();
    Vector3 step = targetPos - lastTargetPos;
    step.y = 0.0f;
    // The step is capped at 5 units before the division, which limits the speed a jump of the
    // target can produce; a frame time near zero gives 0.
    targetVelocity = dt > kTiny ? Maths::Min(step.magnitude(), 5.0f) / dt : 0.0f;
    Vector2 m;
    if (!TryInput(InputType::Move, m)) return;
    m = m.magnitude() > 0.00001f ? m.normalized() : Vector2::zero();
    // For a unit stick vector this is its sideways part: 0 straight ahead, about 0.71 on a
    // diagonal, 1 to the right.
    float s = std::sin(std::atan2(m.x, m.y));
    // The first factor grows from 0 to 1 in the second after manual rotation ends, so the follow
    // does not fight the player. At speed 5, FollowCoef 1, full right and dt 0.02 the yaw gains
    // 0.02 rad.
    rotX += Maths::Clamp(rotationInputTimeout, 0.0f, 1.0f) * targetVelocity * config->GetFloat("FollowCoef") * s * dt * 0.2f;
}

// Applies the offset along the view's horizontal axes, so it turns with the camera. Without a
// camera the world axes are used.
Vector3 ThirdPersonFollowMode::GetOffsetPos() const {
    Vector3 o = config && config->IsVector3("TargetOffset") ? config->GetVector3("TargetOffset") : Vector3::zero();
    Vector3 f = ViewCamera ? Math::VectorXZ(ViewCamera->transform()->forward()) : Vector3::forward();
    Vector3 r = ViewCamera ? Math::VectorXZ(ViewCamera->transform()->right()) : Vector3::right();
    return f * o.z + Vector3::up() * o.y + r * SideOffset(o);
}

// Eases the pitch to its default while the target moves and the player is not rotating. The set
// stores degrees with the opposite sign to rotY. With a blend of 0.02, a pitch of 30 and a default
// of 10 it moves to 29.6.
void ThirdPersonFollowMode::UpdateYRotation() {
    if (rotationInput || targetVelocity <= 0.1f) return;
    float p = -rotY * Maths::Rad2Deg;
    float k = Maths::Clamp01(rotationInputTimeout) *
              Maths::Clamp01(targetVelocity * config->GetFloat("AutoYRotation") * platform::Time::deltaTime());
    p = p + (config->GetFloat("DefaultYRotation") - p) * Maths::Clamp01(k);
    rotY = -p * Maths::Deg2Rad;
}

void ThirdPersonFollowMode::UpdateDir() {
    platform::Transform* target = FollowTarget();
    activateTimeout -= platform::Time::deltaTime();
    if (activateTimeout > 0.0f && target) {
        rotY = -config->GetFloat("DefaultYRotation") * Maths::Deg2Rad;
        Vector3 f = target->forward();
        rotX = std::atan2(f.x, f.z);
    }
    Vector3 dir = Direction(rotX, rotY);
    // Changes dir but not the angles, so it must run before the camera is turned; the position
    // below is in turn derived from the new forward.
    UpdateAutoReset(dir);
    platform::Transform* cam = ViewCamera->transform();
    cam->set_forward(dir);
    cam->set_position(cameraTarget - cam->forward() * PlacementDistance(cam->forward()));
    // A swimmer's camera stays above the surface: from below it the player sees only water.
    if (::Player* player = PlayerInteractionsManager::Player(); player && player->IsSwiming && target == player->transform())
        if (SurfaceSensor* sensor = player->surfaceSensor()) {
            Vector3 p = cam->position();
            const float lowest = sensor->CurrWaterSurfaceHeight() + kAboveWater;
            if (p.y < lowest) cam->set_position(Vector3(p.x, lowest, p.z));
        }
    lastTargetPos = targetPos;
}

void ThirdPersonFollowMode::UpdateAutoReset(Vector3& dir) {
    if (!AutoReset) return;
    resetTimeout -= platform::Time::deltaTime();
    // Recent rotation keeps rearming the timer, so the countdown begins only once the player lets
    // go.
    if (rotationInputTimeout < 0.1f) resetTimeout = AutoResetTimeout;
    if (!ReturnsNow()) return;
    platform::Transform* target = Target.get();
    if (!target) return;
    Vector3 f = target->forward();
    float g = std::atan2(f.x, f.z);
    float e = KeepsPitch() ? rotY : -config->GetFloat("DefaultYRotation") * Maths::Deg2Rad;
    // Within 0.1 rad in both yaw and pitch the return counts as finished. With KeepsPitch e equals
    // rotY, so yaw alone decides.
    if (std::fabs(g - rotX) < 0.1f && std::fabs(e - rotY) < 0.1f) hasRotated = false;
    Quaternion q = Quaternion::FromToRotation(dir, Direction(g, e));
    // Turns by a fraction of the remaining arc: 0.02 * 1 * 10 = 0.2, a fifth, at dt 0.02 and the
    // default speed.
    dir = Quaternion::Slerp(Quaternion::identity(), q, platform::Time::deltaTime() * AutoResetSpeed * 10.0f) * dir;
}

// Pulls the view to the target for AutoAimDuration while aim is held, then stops. It can start
// again only after aim is released or the target is gone, which clears the state below.
void ThirdPersonFollowMode::UpdateAutoAim() {
    TargetManager* aiming = TargetManager::Instance();
    if (!aiming || !aiming->UseAutoAim) return;
    platform::Transform* t = aiming->AutoAimTarget.get();
    Vector3 o = aiming->TargetLocalOffset();
    if (t && !t->gameObject()->activeInHierarchy()) return;
    bool aimHeld = InputTrue(InputType::Aim);
    if (currentAutoAimPerformed) {
        if (aimHeld && t) return;
        currentAutoAimPerformed = false;
        currentAutoAimDuration = 0.0f;
        return;
    }
    if (!aimHeld || !t) return;
    float k = Maths::Clamp01(AutoAimSensitivity * platform::Time::deltaTime());
    platform::Transform* cam = ViewCamera->transform();
    Vector3 f = cam->forward();
    cam->set_forward(f + ((t->position() + o - cam->position()) - f) * k);
    currentAutoAimDuration += platform::Time::deltaTime();
    if (currentAutoAimDuration >= AutoAimDuration) currentAutoAimPerformed = true;
}

void ThirdPersonCameraMode::UpdateAlwaysOnBack(Vector3& dir) {
    Vector2 move, rotate;
    if (!TryInput(InputType::Move, move) || move.sqrMagnitude() <= 0.0f) return;
    if (TryInput(InputType::Rotate, rotate) && rotate.sqrMagnitude() > 0.0f) return;
    platform::Transform* target = Target.get();
    if (!target || !config) return;
    Vector3 f = target->forward();
    float g = std::atan2(f.x, f.z);
    float e = -config->GetFloat("DefaultYRotation") * Maths::Deg2Rad;
    Quaternion q = Quaternion::FromToRotation(dir, Direction(g, e));
    dir = Quaternion::Slerp(Quaternion::identity(), q, platform::Time::deltaTime() * 0.5f * 10.0f) * dir;
}

Config* ThirdPersonCameraMode::FindConfig() const { return GetComponent<ThirdPersonConfig>(); }
Config* ThirdPersonCameraModeBIG::FindConfig() const { return GetComponent<ThirdPersonConfigBIG>(); }

// With the laser on, an x of 0.2 gives 0.7; otherwise the set's x is ignored and the result is
// 0.5.
float ThirdPersonCameraMode::SideOffset(const Vector3& targetOffset) const {
    // The laser beam leaves from the hand: the camera moves aside by the set's own offset too.
    PlayerManager* pm = PlayerManager::Instance();
    const auto* motor = pm ? pm->AnimationController.get() : nullptr;
    return motor && motor->isLaser ? targetOffset.x + 0.5f : 0.5f;
}

// Applies just when this camera follows the player's own motor, not another target.
bool ThirdPersonCameraMode::KeepsPitch() const {
    // The flight climbs and dives along the view: levelling the view would level the flight, so a
    // player would have to hold the mouse up all the way. The return still swings in behind.
    PlayerManager* pm = PlayerManager::Instance();
    const auto* motor = pm ? pm->AnimationController.get() : nullptr;
    return motor && motor->IsSuperFlying && Target.get() == motor->transform();
}

// After manual rotation it waits for the timeout. Once hasRotated is cleared, it keeps the camera
// settling behind the target for as long as there is no rotation input.
bool ThirdPersonCameraMode::ReturnsNow() const {
    if (resetTimeout < 0.0f && hasRotated) return true;
    if (hasRotated) return false;
    Vector2 rotate;  // an empty slot reads as no rotation
    if (!TryInput(InputType::Rotate, rotate)) rotate = Vector2::zero();
    return rotate.sqrMagnitude() <= kTiny;
}

void ThirdPersonCameraMode::ResolveTarget() {
    if (::Player* player = PlayerInteractionsManager::Player()) Target = player->transform();
}
