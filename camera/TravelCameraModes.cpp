/*
 * Places the view camera for four modes. In the flight and vehicle modes the fixed step samples
 * the target and runs the collision step, while PostUpdate reads the input, turns the camera and
 * sets it behind cameraTarget. Their yaw and pitch are read back from the camera's forward vector
 * at the start of each PostUpdate, so the camera's own transform carries the angles from frame to
 * frame. The dead mode follows the same pattern with a constant turn in place of input. The shop
 * mode only moves the camera towards a helper object placed beside the target.
 */
#include "camera/TravelCameraModes.h"

#include <cmath>
#include <limits>

#include "camera/CameraCollision.h"
#include "camera/Configs.h"
#include "camera/Controls.h"
#include "camera/CursorLocking.h"
#include "camera/InputManager.h"
#include "camera/utils/CameraMath.h"
#include "camera/utils/RingPrimitive.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"

using CameraFramework::Math;
using platform::Maths;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {
// Below this a squared input length, a squared dead zone or a turn in degrees counts as zero.
constexpr float kTiny = Maths::Epsilon;

// Pitch in degrees in [0, 360) of the rotation looking along v (identity for a zero vector).
float PitchAlong(const Vector3& v) {
    float p = Quaternion::LookRotation(v).eulerAngles().x;
    p = std::fmod(p, 360.0f);
    // fmod keeps the sign of its argument, so -10 has to be shifted to 350.
    return p < 0.0f ? p + 360.0f : p;
}

float Dt() { return platform::Time::deltaTime(); }

// The rotation's angle in degrees, exact for small angles too (an acos of the dot loses them in floats).
float AngleOf(const Quaternion& q) {
    float v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // q and -q are the same rotation; taking |w| gives both the same angle, from 0 to 180.
    return 2.0f * std::atan2(v, std::fabs(q.w)) * Maths::Rad2Deg;
}
}  // namespace

// --- flight and vehicle ---

bool TravelFollowMode::Ready() {
    // The steps behind this check use Target, config and ViewCamera without testing them, so
    // PostUpdate and FixedStepUpdate must leave when it fails. FollowTarget may also fill in
    // Target here, as the flight mode does.
    if (!FollowTarget()) {
        ReportOnce(std::string(Modes::Name(Type())) + " camera: no target to follow");
        return false;
    }
    if (!config || !ViewCamera) {
        ReportOnce(std::string(Modes::Name(Type())) + " camera: no parameter set");
        return false;
    }
    return true;
}

void TravelFollowMode::Init() {
    CameraMode::Init();
    platform::Transform* target = FollowTarget();
    if (LerpFromLastPos && target) targetPos = target->position();
    if (ViewCamera) ViewCamera->transform()->LookAt(cameraTarget);
    config = FindConfig();
    if (target) lastTargetPos = target->position();
    targetVelocity = Vector3::zero();
    if (dbgRing && !debugRing) debugRing = CameraFramework::RingPrimitive::Create(3, 3, 0.1f, 50, platform::Color::red());
    targetFilter = PositionFilter(10, 1.0f);
    // The filter starts from the present position, so old samples from an earlier target cannot
    // pull on the new one.
    targetFilter.Reset(target ? target->position() : targetPos);
    velocityFilter = PositionFilter(10, 1.0f);
    velocityFilter.Reset(Vector3::zero());
    resetTimeout = 0.0f;
}

void TravelFollowMode::OnActivate() {
    CameraMode::OnActivate();
    if (!config) config = FindConfig();
    if (config) config->SetCameraMode(DefaultConfiguration);
    // For the next second UpdateDir holds the camera behind the target, whatever the input.
    activateTimeout = 1.0f;
    targetVelocity = Vector3::zero();
}

// The order matters: RotateCamera loads rotX and rotY from the camera and adds the input, and
// UpdateDir may override them before it writes them back to the camera.
void TravelFollowMode::PostUpdate() {
    if (!Ready()) return;
    if (InputManager) {
        const Input& reset = InputManager->GetInput(InputType::Reset);
        // The variant's type is tested first because std::get throws when another type is held. A
        // reset then snaps the camera behind the target for a tenth of a second.
        if (reset.Valid && std::holds_alternative<bool>(reset.Value) && std::get<bool>(reset.Value)) activateTimeout = 0.1f;
    }
    UpdateFOV();
    RotateCamera();
    UpdateDistance();
    UpdateDir();
}

void TravelFollowMode::RotateCamera() {
    float h = Controls::GetAxis("Horizontal_R"), v = Controls::GetAxis("Vertical_R");
    // The mouse counts only while the right stick is still and the cursor is locked.
    if (TurnsWithMouse() && h * h + v * v <= kTiny && CursorLocking::IsLocked()) {
        h = Controls::GetAxis("Mouse X");
        v = Controls::GetAxis("Mouse Y");
    }
    rotationInput = h * h + v * v > kTiny;
    // Time since the last turning input; UpdateAutoReset reads it to decide whether the player is
    // still steering the view.
    rotationInputTimeout += Dt();
    if (rotationInput) {
        rotationInputTimeout = 0.0f;
        autoRotSpeed = config->GetFloat("AutoTurnMinSpeed");
    }
    Math::ToSpherical(ViewCamera->transform()->forward(), rotX, rotY);
    rotY += v * config->GetFloat("RotationSpeedY");
    rotX += h * config->GetFloat("RotationSpeedX");
    ClampPitch();
}

// The offset follows the view: z runs along the camera's forward and x along its right, both taken
// through VectorXZ, while y is world up.
Vector3 TravelFollowMode::GetOffsetPos() const {
    Vector3 o = config && config->IsVector3("TargetOffset") ? config->GetVector3("TargetOffset") : Vector3::zero();
    Vector3 f = ViewCamera ? Math::VectorXZ(ViewCamera->transform()->forward()) : Vector3::forward();
    Vector3 r = ViewCamera ? Math::VectorXZ(ViewCamera->transform()->right()) : Vector3::right();
    return f * o.z + r * o.x + Vector3::up() * o.y;
}

void TravelFollowMode::UpdateDir() {
    platform::Transform* target = Target.get();
    activateTimeout -= Dt();
    if (activateTimeout > 0.0f && target) {
        Vector3 f = target->forward();
        // Yaw is measured from +z towards +x, so a target facing (1, 0, 0) gives a quarter turn,
        // pi / 2.
        rotX = std::atan2(f.x, f.z);
        rotY = GoalElevation();
    }
    UpdateAutoReset();
    platform::Transform* cam = ViewCamera->transform();
    cam->set_forward(Direction(rotX, rotY));
    // Speed draws the camera back by up to one more Distance. With Distance 5, SpeedRollback 0.02
    // and a speed of 25 the factor is 0.5 and the rollback 2.5. UpdateCollision adds it in the
    // next fixed step.
    rollbackDistance = config->GetFloat("Distance") *
                       Maths::Clamp01(config->GetFloat("SpeedRollback") * velocityFilter.GetValue().magnitude());
    // Must follow set_forward, as the camera is placed back along its new forward.
    cam->set_position(cameraTarget - cam->forward() * PlacementDistance(cam->forward()));
    if (KeepsLastTargetPos()) lastTargetPos = targetPos;
}

// Turns the view back by itself once the player has left it alone for AutoResetTimeout. It works
// out the rotation from the current direction to the goal and applies a limited share of it per
// call.
void TravelFollowMode::UpdateAutoReset() {
    if (!config->GetBool("AutoReset")) return;
    resetTimeout -= Dt();
    if (rotationInputTimeout < 0.1f) resetTimeout = config->GetFloat("AutoResetTimeout");
    if (resetTimeout > 0.0f) {
        autoCameraVelocityTurn = false;
        return;
    }
    resetTimeout = 0.0f;
    // Metres per second to km/h: 10 becomes 36.
    float k = targetVelocity.magnitude() * 3.6f;
    float when = config->GetFloat("WhenRotateSpeed");
    // Two thresholds keep the turn from flickering on and off. With WhenRotateSpeed 20 it starts
    // above 20 and goes on until the speed drops to 2.
    bool steer = k > when || (autoCameraVelocityTurn && k > when * 0.1f);
    float g;
    if (steer) {
        g = TravelYaw();
        autoCameraVelocityTurn = true;
    } else {
        // Too slow to steer: the yaw stays and only the elevation returns to its goal.
        g = rotX;
        autoRotSpeed = config->GetFloat("AutoTurnMinSpeed");
        if (autoCameraVelocityTurn && k < when * 0.1f) autoCameraVelocityTurn = false;
    }
    float e = GoalElevation();
    Vector3 dir = Direction(rotX, rotY);
    Quaternion q = Quaternion::FromToRotation(dir, Direction(g, e));
    // A dot this near 1 means less than about 0.16 degrees are left. The angle is then taken as 0,
    // and the last bit is applied whole below, without dividing by it.
    float a = std::fabs(Quaternion::Dot(q, Quaternion::identity())) > 0.999999f ? 0.0f : AngleOf(q);
    // The rate in degrees per second grows by a factor per call up to the maximum. From 10 with
    // acceleration 1.1 and a high maximum, 40 degrees left gives 11, 10.5 left gives 10.5, and 5
    // left keeps 10.
    float hi = Maths::Min(autoRotSpeed * config->GetFloat("AutoTurnAcceleration"), config->GetFloat("AutoTurnMaxSpeed"));
    if (a < autoRotSpeed) {
        // the rate stays
    } else if (a > hi) {
        autoRotSpeed = hi;
    } else {
        autoRotSpeed = a;
    }
    // At 11 degrees per second, a 0.02 s frame and 40 degrees left the share is 0.0055, a turn of
    // 0.22 degrees. The cap at 1 prevents overshooting the goal.
    Quaternion r = a > 0.0f ? Quaternion::Slerp(Quaternion::identity(), q, Maths::Min(1.0f, autoRotSpeed * Dt() / a)) : q;
    if (AngleOf(r) < kTiny) autoRotSpeed = config->GetFloat("AutoTurnMinSpeed");
    Math::ToSpherical(r * dir, rotX, rotY);
}

float TravelFollowMode::TravelYaw() const { return std::atan2(targetVelocity.x, targetVelocity.z); }

void TravelFollowMode::UpdateCollision() { CollisionStep(config->GetFloat("Distance") + rollbackDistance); }

Config* FlyCameraMode::FindConfig() const { return GetComponent<FlyConfig>(); }
Config* VehicleCameraMode::FindConfig() const { return GetComponent<CarConfig>(); }

platform::Transform* FlyCameraMode::FollowTarget() {
    if (!Target)
        if (::Player* player = PlayerInteractionsManager::Player()) Target = player->transform();
    return Target.get();
}

void FlyCameraMode::Init() {
    FollowTarget();
    TravelFollowMode::Init();
    // The flight camera rebuilds its sets on every activation: "Default" is current again.
    if (config) config->LoadDefault();
}

// The range of PitchAlong does no harm here: 350 becomes -350 degrees, the same angle as +10.
float FlyCameraMode::GoalElevation() const { return -PitchAlong(velocityFilter.GetValue()) * Maths::Deg2Rad; }

void FlyCameraMode::GameUpdate() {
    CameraMode::GameUpdate();
    platform::Transform* target = FollowTarget();
    if (!target || !config) return;
    // With neither spring nor dead zone the followed point sits exactly on the target.
    if (config->GetFloat("Spring") <= 0.0f && config->GetVector2("DeadZone").sqrMagnitude() <= kTiny)
        targetPos = target->position();
    UpdateTargetDummy();
    float dt = Dt();
    if (dt > 0.0f) {
        // lastTargetPos was stored at the end of the last UpdateDir, so this is the followed
        // point's travel since then. A zero time step is skipped, which avoids dividing by zero.
        targetVelocity = (targetPos - lastTargetPos) / dt;
        velocityFilter.AddSample(targetVelocity);
    }
}

void FlyCameraMode::FixedStepUpdate() {
    if (!Ready()) return;
    targetFilter.AddSample(Target->position());
    UpdateCollision();
    DeadZoneStep();
}

float VehicleCameraMode::GoalElevation() const { return -config->GetFloat("DefaultYRotation") * Maths::Deg2Rad; }

float VehicleCameraMode::TravelYaw() const {
    // A vehicle backing up keeps the camera behind it: turned to where it goes, the driver would
    // look at its bonnet and steer by a mirrored view.
    const platform::Transform* target = Target.get();
    if (!target) return TravelFollowMode::TravelYaw();
    const Vector3 f = target->forward();
    // The sign of the horizontal dot product tells forward from reverse. Facing +z and moving at
    // (0, 0, -5) gives -5, so the yaw stays 0 instead of swinging round to pi.
    if (targetVelocity.x * f.x + targetVelocity.z * f.z >= 0.0f) return TravelFollowMode::TravelYaw();
    return std::atan2(f.x, f.z);
}

void VehicleCameraMode::UpdateTargetVelocity() {
    float dt = Dt();
    if (dt <= 0.0f) return;
    targetVelocity = (Target->position() - lastTargetPos) / dt;
    velocityFilter.AddSample(targetVelocity);
}

void VehicleCameraMode::FixedStepUpdate() {
    if (!Ready()) return;
    targetFilter.AddSample(Target->position());
    UpdateCollision();
    UpdateTargetDummy();
    // Has to run before lastTargetPos is overwritten below, since the velocity is measured against
    // it.
    UpdateTargetVelocity();
    if (config->GetVector2("DeadZone").sqrMagnitude() <= kTiny) {
        targetPos = Math::SmoothDamp(lastTargetPos, Target->position(), springVelocity, config->GetFloat("Spring"),
                                     Maths::Infinity, Dt());
        lastTargetPos = targetPos;
    } else {
        DeadZoneStep();
    }
}

// --- dead ---

void DeadCameraMode::Init() {
    CameraMode::Init();
    if (ViewCamera) ViewCamera->transform()->LookAt(cameraTarget);
    config = GetComponent<DeadConfig>();
}

void DeadCameraMode::OnActivate() {
    // Starting from the camera's real distance lets UpdateCollision ease from there instead of
    // jumping.
    if (ViewCamera) targetDistance = Vector3::Distance(ViewCamera->transform()->position(), cameraTarget);
}

void DeadCameraMode::PostUpdate() {
    if (!Target || !config || !ViewCamera) {
        ReportOnce("Dead camera: no target or parameter set");
        return;
    }
    UpdateFOV();
    RotateCamera();
    if (config->GetBool("Collision")) UpdateCollision();
    UpdateDir();
}

void DeadCameraMode::UpdateFOV() { ViewCamera->set_fieldOfView(config->GetFloat("FOV")); }

void DeadCameraMode::RotateCamera() {
    Math::ToSpherical(ViewCamera->transform()->forward(), rotX, rotY);
    angle = config->GetFloat("RotationSpeed") * Dt();
    // The yaw continues from the camera's present one, in radians: RotationSpeed 0.5 over 0.02 s
    // adds 0.01. The pitch is set afresh from Angle.
    rotX += angle;
    rotY = -config->GetFloat("Angle") * Maths::Deg2Rad;
}

Vector3 DeadCameraMode::GetOffsetPos() const {
    Vector3 o = config->IsVector3("TargetOffset") ? config->GetVector3("TargetOffset") : Vector3::zero();
    Vector3 f = Math::VectorXZ(ViewCamera->transform()->forward());
    Vector3 r = Math::VectorXZ(ViewCamera->transform()->right());
    return f * o.z + r * o.x + Vector3::up() * o.y;
}

void DeadCameraMode::UpdateCollision() {
    if (!collision) collision = CameraCollision::Instance();
    float distance = config->GetFloat("Distance");
    if (!collision) {
        targetDistance = distance;
        return;
    }
    float free = distance, fraction = 1.0f;
    collision->ProcessCollision(cameraTarget, GetTargetHeadPos(), ViewCamera->transform()->forward(), distance, fraction, free);
    // Moving in and moving out have their own rates, each a share of the gap closed per call. From
    // 4 with 2 free and a rate of 0.5 the distance becomes 3.
    float k = targetDistance > free ? collision->GetClipSpeed() : collision->GetReturnSpeed();
    targetDistance += (free - targetDistance) * k;
}

void DeadCameraMode::UpdateDir() {
    platform::Transform* cam = ViewCamera->transform();
    cam->set_forward(FollowCameraMode::Direction(rotX, rotY));
    // Comes after set_forward because GetOffsetPos reads the camera's new axes.
    cameraTarget = Target->position() + GetOffsetPos();
    cam->set_position(cameraTarget - cam->forward() * targetDistance);
}

// --- shop ---

void ShopCameraMode::Init() {
    CameraMode::Init();
    PositionFinderInit();
}

void ShopCameraMode::SetCameraTarget(platform::Transform* target) {
    Target = target;
    PositionFinderInit();
}

// The finder is a sibling of the target, so both share one local space. A target at local (0, 1,
// 3) puts it at (-2, 1, 3). One finder is created and then reused for later targets.
void ShopCameraMode::PositionFinderInit() {
    platform::Transform* target = Target.get();
    if (!target) return;
    if (!positionFinder) positionFinder = platform::GameObject::Create("Position Finder");
    platform::Transform* finder = positionFinder->transform();
    finder->SetParent(target->parent(), false);
    finder->set_localRotation(target->localRotation());
    finder->set_localPosition(Vector3(-2.0f, target->localPosition().y, target->localPosition().z));
    finder->LookAt(target);
}

void ShopCameraMode::GameUpdate() {
    if (!positionFinder || !ViewCamera) return;
    platform::Transform* cam = ViewCamera->transform();
    platform::Transform* finder = positionFinder->transform();
    // Each call closes a fixed share of the remaining gap: at 0.01, 10 units become 9.9, so the
    // glide slows as it arrives.
    cam->set_position(cam->position() + (finder->position() - cam->position()) * Maths::Clamp01(CameraSpeed));
    cam->set_rotation(Quaternion::Slerp(cam->rotation(), finder->rotation(), CameraSpeed));
}
