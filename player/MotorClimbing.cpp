// The motor's vaults onto low obstacles and its wall climbing.
#include <cmath>

#include "camera/CameraManager.h"
#include "platform/core/Log.h"
#include "platform/math/Maths.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"
#include "player/AnimationController.h"
#include "player/ClimbingSensors.h"

namespace Game::Character::CharacterController {

using platform::Quaternion;
using platform::Time;
using platform::Vector3;

namespace {
// Vectors no longer than this count as having no direction, so they are not normalised or used for
// facing.
constexpr float kSmallest = 1e-6f;

bool VaultState(AnimState s) { return s == AnimState::Move || s == AnimState::MoveAim || s == AnimState::GetInOutVehicle; }
}  // namespace

// A vault needs the jump button, solid ground, no active rope and one of the states above, so a
// vault or wall climb already in progress cannot start another.
bool AnimationController::CanClimb() { return input.jump && VaultState(animState) && !RopeIsActive() && AnimOnGround; }

void AnimationController::CheckForObstacles() {
    if (!CanClimb()) return;
    platform::Debug::Log("Here it is to Climb");
    platform::Transform* t = transform();
    // The result is stored even when no vault follows; the state and the climb settings change
    // only for a low or medium obstacle.
    obstacle = ObstacleHelper::FindObstacle(t->position(), t->forward(), 3.0f, MaxmaxHeightObstacle, ObstaclesLayerMask);
    if (obstacle.Type != ObstacleType::ObstacleLow && obstacle.Type != ObstacleType::ObstacleMedium) return;
    animState = AnimState::Obstacle;
    // The vault begins in two stages: the state changes here, while gravity and the capsule stay
    // as they are until ClimbStart sets this flag.
    startClimbEvent = false;
    const bool low = obstacle.Type == ObstacleType::ObstacleLow;
    pendingObstacleTrigger = low ? ids.ClimbLow : ids.ClimbMedium;
    climbVelocity = low ? advancedSettings.climbVelocityLow : advancedSettings.climbVelocityMedium;
    // The character turns to look into the wall, against its normal. Dropping y leaves a pure
    // heading, so a sloping face does not tilt him; a normal pointing straight up gives no heading
    // and the turn is skipped.
    Vector3 face = -obstacle.WallNormal;
    face.y = 0.0f;
    if (face.magnitude() > kSmallest) {
        const float yaw = Quaternion::LookRotation(face.normalized()).eulerAngles().y;
        platform::Tweens::Rotate(t, Vector3(0.0f, yaw, 0.0f), 0.3f);
    }
}

// Without gravity and the capsule, the body can be carried over the obstacle without falling or
// being pushed back by it. ClimbEnd has to follow, as it restores both.
void AnimationController::ClimbStart() {
    startClimbEvent = true;
    ApplyGravity(false);
    if (capsule) capsule->set_enabled(false);
}

void AnimationController::ClimbEnd() {
    startClimbEvent = false;
    animState = defAnimState;
    ApplyGravity(true);
    if (capsule) capsule->set_enabled(true);
}

void AnimationController::FollowObstacleTop() {
    platform::Transform* t = transform();
    // Aims slightly above the found point, so the feet arrive over the surface and not in it.
    const Vector3 target = obstacle.WallPoint + Vector3::up() * 0.1f;
    const float dt = Time::deltaTime();
    // The smoothing time is dt * climbVelocity, so a larger climbVelocity makes the move slower: 5
    // at a step of 0.02 s gives 0.1 s. obstacleVelocity carries the speed from one call to the
    // next.
    const Vector3 p = Vector3::SmoothDamp(t->position(), target, obstacleVelocity, dt * climbVelocity, platform::Maths::Infinity, dt);
    t->set_position(p);
    // The body gets the same position as the transform, so physics and the visible character
    // agree.
    if (rbody) rbody->set_position(p);
}

// Acts only on a change, so the camera is reconfigured once on reaching the wall and once on
// leaving it, although the sensors report on every check.
void AnimationController::SetHasWall(bool on) {
    if (hasWall == on) return;
    hasWall = on;
    CameraManager* cameras = CameraManager::Instance();
    if (CameraMode* mode = cameras ? cameras->GetCurrentCameraMode() : nullptr) mode->SetCameraConfigMode(on ? "WallClimb" : "Default");
}

// Handles one outcome per call, in order of priority: a rising jump at the wall, climbing over the
// top edge, then clinging. The first two return early so that clinging cannot override them.
void AnimationController::CheckClimbSensors() {
    if (!climbingSensors) return;
    bool wall = false, toTop = false;
    climbingSensors->CheckWall(wall, toTop);
    SetHasWall(wall);
    const bool rising = rbody && rbody->velocity().y > 0.0f;
    if (input.jump && hasWall && rising) {
        // A jump at the wall is a fighting move: whatever is held, the fists take over.
        if (weaponController) weaponController->ActivateFists();
        return;
    }
    if (toTop && animState == AnimState::WallClimb && !tweening) {
        platform::Debug::Log("Start Climb on roop");
        // Set before the move starts, so the next checks neither start a second climb over the
        // edge nor put the character back on the wall while he is being moved.
        tweening = true;
        Invoke("TweeningFalseDelay", 2.0f);
        if (rbody && climbingSensors->TopPoint) {
            // The offset is in the body's own axes and is rotated into the world below. With an
            // unturned body at the origin and TopPoint at (0, 2, 0.3), the target is (0, 2, 0.97),
            // a little past the edge so that he lands on the roof.
            const Vector3 local = climbingSensors->TopPoint->localPosition() + Vector3(0.0f, 0.0f, 1.0f / 1.5f);
            const Vector3 to = rbody->position() + rbody->rotation() * local;
            // The callbacks run after this function has returned, so they hold refs and test them
            // before touching the body or this controller.
            platform::Ref<platform::Rigidbody> body(rbody.get());
            platform::Tweens::Value(rbody->position(), to, 0.2f, [body](const Vector3& p) {
                if (body) body->set_position(p);
            }).SetTarget(gameObject()).OnComplete([this, self = platform::Ref<AnimationController>(this)] {
                if (self) tweening = false;
            });
        }
        return;
    }
    // FlyStarting is excluded so that a rope launch beginning beside a wall is not cancelled by
    // the wall itself.
    if (hasWall && !AnimOnGround && !tweening && !input.jump && ropeState != RopeShootState::FlyStarting) {
        // Clinging to the wall ends any rope action and hides its line.
        EndRopeAction();
        if (rope && rope->RopeEnabled()) rope->Disable();
        animState = AnimState::WallClimb;
        ApplyGravity(false);
        // On the wall the stick drives the movement amounts directly: x sideways and y up or down.
        strafeAmount = input.inputMove.x;
        forwardAmount = input.inputMove.y;
    }
}

// On the ground the sensors are not consulted and the wall is dropped. Otherwise they are read
// first, so the state handling below works with this step's hasWall.
void AnimationController::WallClimbCheck() {
    if (AnimOnGround) SetHasWall(false);
    else CheckClimbSensors();
    if (animState != AnimState::WallClimb) return;
    if (input.jump) {
        // The normal comes from this step's contacts; one that touched no climbable face (a ledge,
        // a sill) leaves it zero while the sensors still see the wall, and the jump would leave
        // the hero clinging for good. The climber faces the wall, so his back is its normal.
        if (WallNormal.magnitude() <= kSmallest) {
            Vector3 back = -transform()->forward();
            back.y = 0.0f;
            if (back.magnitude() > kSmallest) WallNormal = back.normalized();
        }
        if (WallNormal.magnitude() > kSmallest) {
            JumpOffTheWall();
            return;
        }
    }
    // Also reached when a jump found no usable normal, so that jump is ignored while the character
    // still has the wall and is off the ground.
    if (AnimOnGround || !hasWall) animState = AnimState::Move;
}

void AnimationController::JumpOffTheWall() {
    animState = defAnimState;
    if (climbingSensors) climbingSensors->DisableSensorsForJumpOffTheWall();
    // The step's velocity still holds the climb's push into the wall; written back with the
    // impulse it would cancel the jump against the wall.
    const float into = Vector3::Dot(velocity, WallNormal);
    // Removes only the part heading into the wall and keeps any sliding or climbing speed. With a
    // normal of (0, 0, 1), a velocity of (0, 1, -2) gives into = -2 and becomes (0, 1, 0).
    if (into < 0.0f) velocity = velocity - WallNormal * into;
    if (rbody) rbody->AddForce(WallNormal * JumpOffTheWallForce, platform::ForceMode::Impulse);
    platform::Transform* t = transform();
    const Vector3 e = t->eulerAngles();
    // The duration is a tiny fraction of one frame, so the turn is practically immediate. 150
    // degrees leaves him facing mostly away from the wall, 30 short of a full about-turn.
    platform::Tweens::Rotate(t, Vector3(e.x, e.y + 150.0f, e.z), Time::deltaTime() * 0.02f);
}

// Compares the cosine of the angle to straight up, ignoring its sign, so overhangs and backward
// slopes are treated alike. A parameter of 0.5 would accept normals between 60 and 120 degrees
// from up.
bool AnimationController::IsClimbAngle(const Vector3& normal) const {
    return std::fabs(Vector3::Dot(normal, Vector3::up())) < climbDotParameter;
}

// Rebuilds WallNormal from this contact alone by adding up its climbable normals, so a corner
// yields a direction between its faces.
void AnimationController::FaceWall(const platform::Collision& contact) {
    WallNormal = Vector3::zero();
    reverseTurn = false;
    for (const platform::ContactPoint& c : contact.contacts()) {
        const Vector3 n = c.normal();
        // Tested before the new normal is added, so it compares with the faces gathered so far.
        // After one wall, 0.8 corresponds to about 37 degrees; a floor touched next gives 0 and
        // sets the flag although it is not climbable.
        if (!reverseTurn && WallNormal.magnitude() > kSmallest && Vector3::Dot(WallNormal, n) < 0.8f) reverseTurn = true;
        if (IsClimbAngle(n)) WallNormal = WallNormal + n;
    }
    // Without a climbable face the normal stays zero, which WallClimbCheck handles on a jump. The
    // body is turned only while the sensors also see a wall.
    if (WallNormal.magnitude() <= kSmallest || !hasWall) return;
    WallNormal = WallNormal.normalized();
    if (rbody) rbody->set_rotation(Quaternion::LookRotation(-WallNormal, Vector3::up()));
}

void AnimationController::OnCollisionStay(const platform::Collision& contact) {
    if (animState == AnimState::WallClimb) FaceWall(contact);
}

}  // namespace Game::Character::CharacterController
