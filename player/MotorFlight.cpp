// The motor's super flight (its own flight model instead of root motion) and gliding.
#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/CameraManager.h"
#include "platform/math/Maths.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/SurfaceSensor.h"

namespace Game::Character::CharacterController {

using platform::Maths;
using platform::Quaternion;
using platform::Time;
using platform::Vector3;

namespace {
constexpr float kSmallest = 1e-6f;

// fmod keeps the sign of its input, so negative results are shifted up by a turn: -30 becomes 330
// and 725 becomes 5.
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// Each axis has its own dead zone of 0.1, so a stick at (0.09, 0.09) counts as released.
bool HasMoveInput(const Vector3& stick) { return std::fabs(stick.y) >= 0.1f || std::fabs(stick.x) >= 0.1f; }

// Leaves the current camera in place when the requested mode does not exist.
void SwitchCamera(Modes::Type type) {
    CameraManager* cameras = CameraManager::Instance();
    if (cameras && cameras->GetCameraModeByType(type)) cameras->SetMode(type, false);
}

// The character's on-foot mode is the one the camera starts in (set up per character).
void OnFootCamera() {
    CameraManager* cameras = CameraManager::Instance();
    if (cameras && cameras->ActivateModeOnStart) cameras->ResetCameraMode();
}
}  // namespace

// Compares the player's flying state with IsSuperFlying and acts only when they differ, so start
// and stop each run once per flight. Gliding ends first because it has its own camera and its own
// handling of velocity.
void AnimationController::ManageSuperFlying() {
    if (!isPlayer || !player || !UseSuperFly) return;
    const bool flies = player->IsFlying();
    if (flies && isGliding) SetGliding(false);
    if (flies && !IsSuperFlying) StartSuperFlying();
    else if (!flies && IsSuperFlying) StopSuperFlying();
}

void AnimationController::StartSuperFlying() {
    // Replaces the default drag, which is what slows the character when the stick is released in
    // flight. StopSuperFlying restores it.
    if (rbody) rbody->set_drag(1.0f);
    if (player) {
        // The granted flag records that this flight switched the protection on, so that only a
        // protection granted here is withdrawn later.
        if (RDCollInvulOnFly && !grantedCollInvul) {
            player->set_RDCollInvul(true);
            grantedCollInvul = true;
        }
        if (RDExpInvulOnFly && !grantedExpInvul) {
            player->set_RDExpInvul(true);
            grantedExpInvul = true;
        }
    }
    FlyInputsCDstart = SwitchButtonsState(FlyInputs, FlyInputsCDstart, FlyInputsCD);
    IsSuperFlying = true;
    StartSuperFlyEvent.Invoke();
}

void AnimationController::StopSuperFlying() {
    ResetDrag();
    // Besides forgetting the wall, this makes the next SuperFlyMovement treat its first step as
    // near a wall, so a sprint begins from the current rotation and not from a sudden new one.
    ResetCollisionNormal();
    // Gives back what this flight took, even when the switches changed in flight.
    if (player && grantedCollInvul) player->set_RDCollInvul(false);
    if (player && grantedExpInvul) player->set_RDExpInvul(false);
    grantedCollInvul = grantedExpInvul = false;
    FlyInputsCDstart = SwitchButtonsState(FlyInputs, FlyInputsCDstart, FlyInputsCD);
    IsSuperFlying = false;
    StopSuperFlyEvent.Invoke();
    platform::Transform* t = transform();
    // Keeps the heading but drops pitch and roll, so a character who was flying nose-down lands
    // upright. The body is given the same rotation to match the transform.
    const Quaternion yaw = Quaternion::Euler(0.0f, t->eulerAngles().y, 0.0f);
    t->set_rotation(yaw);
    if (rbody) rbody->set_rotation(yaw);
    SetCapsuleToVertical();
}

// Flips each button individually and returns the time of the last flip, which the caller must
// store for the cooldown to work. With a start of 10 and a cooldown of 2, a call at 11 changes
// nothing and returns 10; a call at 12 flips them and returns 12.
float AnimationController::SwitchButtonsState(const std::vector<platform::Ref<platform::GameObject>>& buttons, float startTime,
                                              float cooldown) {
    const float now = Time::time();
    if (now < startTime + cooldown) return startTime;
    for (const auto& b : buttons)
        if (b) b->SetActive(!b->activeSelf());
    return now;
}

void AnimationController::AutoResetButtonsState(const std::vector<platform::Ref<platform::GameObject>>& buttons, float startTime,
                                                float cooldown) {
    // The first button stands for the whole group: if it is missing or already active, nothing
    // happens. Otherwise all buttons are switched on once the cooldown has passed.
    if (buttons.empty() || !buttons.front() || buttons.front()->activeSelf()) return;
    if (Time::time() < startTime + cooldown) return;
    for (const auto& b : buttons)
        if (b) b->SetActive(true);
}

void AnimationController::ResetDrag() {
    if (rbody) rbody->set_drag(defaultDrag);
}

void AnimationController::ResetCollisionNormal() {
    collisionNormal = Vector3::zero();
    resetNearWalls = true;
}

// Direction and centre are changed together, because the lying capsule sits lower than the
// standing one: 0.55 against 1.0.
void AnimationController::SetCapsuleToHorizontal() {
    if (!capsule) return;
    capsule->set_direction(2);
    capsule->set_center(Vector3(0.0f, 0.55f, 0.0f));
}

void AnimationController::SetCapsuleToVertical() {
    // A capsule that is already upright keeps its centre, so this can be called on every step
    // without overwriting it.
    if (!capsule || capsule->direction() == 1) return;
    capsule->set_direction(1);
    capsule->set_center(Vector3(0.0f, 1.0f, 0.0f));
}

// Switching off in mid-flight withdraws the granted protection immediately. Switching on in
// mid-flight only takes effect when the next flight starts.
void AnimationController::SetCollisionInvulStatus(bool on) {
    RDCollInvulOnFly = on;
    if (!on && IsSuperFlying && player && grantedCollInvul) {
        player->set_RDCollInvul(false);
        grantedCollInvul = false;
    }
}

void AnimationController::SetExplosionInvulStatus(bool on) {
    RDExpInvulOnFly = on;
    if (!on && IsSuperFlying && player && grantedExpInvul) {
        player->set_RDExpInvul(false);
        // Cleared so that StopSuperFlying does not switch the protection off again after someone
        // else may have turned it on.
        grantedExpInvul = false;
    }
}

// Works in stages: find the turn from l, adjust the direction c for ground, water and walls,
// rotate the character, then set the velocity. l is read in the character's own axes, since its
// angles are added to the current rotation.
void AnimationController::SuperFlyMovement(const Vector3& l) {
    if (!rbody) return;
    ApplyGravity(false);
    flyNearWalls = collisionNormal.magnitude() > kSmallest;
    // One step of wall handling without a normal: the rotation is held, but c is not redirected,
    // because its dot product with a zero vector is never negative.
    if (resetNearWalls) {
        flyNearWalls = true;
        resetNearWalls = false;
    }
    platform::Transform* t = transform();
    const float dt = Time::deltaTime();
    Vector3 c = cameraTransform ? cameraTransform->forward() : t->forward();
    Quaternion yawTurn = Quaternion::identity(), pitchTurn = Quaternion::identity();
    const bool moveInput = HasMoveInput(input.inputMove);
    // Sprinting steers by pitch only. An l of (0, 1, 1) gives 45 degrees, negated to raise the
    // nose. Smoothing at a step of 0.02 s applies a fifth of the remaining angle.
    if (input.sprint) {
        float p = std::atan2(l.y, l.z) * Maths::Rad2Deg;
        if (input.smoothAimRotation) p *= dt * 10.0f;
        pitchTurn = Quaternion::Euler(-p, 0.0f, 0.0f);
    } else if (moveInput || input.AttackState.Aim) {
        float y = std::atan2(l.x, l.z) * Maths::Rad2Deg;
        if (input.smoothAimRotation) y *= dt * 10.0f;
        yawTurn = Quaternion::Euler(0.0f, y, 0.0f);
    }
    const Vector3 r = (t->rotation() * yawTurn * pitchTurn).eulerAngles();
    float E = Wrap360(r.x);
    const float Y = Wrap360(r.y);
    const bool forwardInput = input.inputMove.y >= 0.1f;
    const bool water = SurfaceSensor && (SurfaceSensor->AboveWater() || SurfaceSensor->InWater());
    const bool nearGround = AnimOnGround || water;
    if (nearGround) {
        // A nose-up pitch reads near 360, so it is levelled to the limit as well.
        E = std::min(E, MaxAngleNearTheGround);
        // Stops forward flight from pressing into the ground or water. The vector is not
        // lengthened again, so a steep view also slows him: (0, -0.6, 0.8) becomes (0, 0, 0.8),
        // four fifths of the speed.
        if (c.y < 0.0f && forwardInput) c.y = 0.0f;
    }
    // Only towards a surface the sensor has found: the move is a teleport that no wall or floor stops.
    if (SurfaceSensor && SurfaceSensor->InWater() && SurfaceSensor->CurrWaterSurfaceHeight() > ::WaterSensor::defaultSurfaceHeight) {
        Vector3 p = t->position();
        // Closes about 4 percent of the gap per step of 0.02 s. The clamp keeps a frame longer
        // than half a second from overshooting the surface.
        p.y = Maths::Lerp(p.y, SurfaceSensor->CurrWaterSurfaceHeight(), Maths::Clamp01(2.0f * dt));
        t->set_position(p);
        rbody->set_position(p);
    }
    Quaternion target;
    if (flyNearWalls) {
        turnAnimMult = -1;
        // Flying into the wall becomes sliding along it at full length: with a normal of (0, 0,
        // 1), (0.6, 0, -0.8) turns into (1, 0, 0). Head-on nothing is left to slide along, so c
        // stays as it was.
        if (Vector3::Dot(c, collisionNormal) < 0.0f && forwardInput) {
            const Vector3 along = Vector3::ProjectOnPlane(c, collisionNormal);
            if (along.magnitude() > kSmallest) c = along.normalized();
        }
        // Holding the rotation keeps a sprinting body from being turned into the surface it
        // touches.
        target = t->rotation();
    } else {
        turnAnimMult = 1;
        target = Quaternion::Euler(E, Y, 0.0f);
    }
    float speed = 0.0f, side = 0.0f;
    if (input.sprint) {
        speed = SuperFlySprintSpeed;
        t->set_rotation(target);
        SetCapsuleToHorizontal();
    } else {
        speed = input.inputMove.y >= 0.0f ? SuperFlySpeed : SuperFlyBackwardsSpeed;
        side = SuperFlyStrafeSpeed;
        // Outside sprint the pitch is dropped, so he eases towards an upright pose with the new
        // heading.
        t->set_rotation(Quaternion::Slerp(t->rotation(), Quaternion::Euler(0.0f, Y, 0.0f), dt * FlyRotationLerpMult));
        SetCapsuleToVertical();
    }
    rbody->set_rotation(t->rotation());
    if (!moveInput) return;  // the drag slows the body down
    if (input.sprint) {
        // In open air the sprint follows the body's nose. Near ground or water it uses c, whose
        // downward part was removed above, so a nose-down pose cannot drive him into the surface.
        const Vector3 d = nearGround ? c : t->forward();
        rbody->set_velocity(d * forwardAmount * speed);
    } else {
        const Vector3 right = cameraTransform ? cameraTransform->right() : t->right();
        rbody->set_velocity(c * forwardAmount * speed + right * strafeAmount * side);
    }
}

// Can be called repeatedly: the camera switches only on the first call, while the horizontal
// velocity is rebuilt each time from a steady forward speed plus camMove. velocity.y is left
// alone, so the descent is not decided here.
void AnimationController::SetGliding(bool on) {
    if (on) {
        if (!isGliding) {
            SwitchCamera(Modes::Type::Fly);
            flyCameraEnabled = true;
            isGliding = true;
        }
        Vector3 f = rbody ? rbody->rotation() * Vector3::forward() : transform()->forward();
        f.y = 0.0f;
        f = f.magnitude() > kSmallest ? f.normalized() : Vector3::zero();
        velocity.x = f.x * superheroAirSpeed + input.camMove.x * superheroFastAirSpeed;
        velocity.z = f.z * superheroAirSpeed + input.camMove.z * superheroFastAirSpeed;
        return;
    }
    // Without this check, switching off a glide that never began would still reset the camera.
    if (!isGliding) return;
    OnFootCamera();
    flyCameraEnabled = false;
    isGliding = false;
}

bool AnimationController::EnoughHeightForGlide() const {
    // The height matters only for starting: a glide in progress is not refused for coming close to
    // the ground.
    if (isGliding) return true;
    // Starting 0.1 above the position lets the ray catch a floor level with the feet. It also
    // shortens the reach below them, so a MinHeightForGlide of 5 checks 4.9 downwards.
    const Vector3 from = (rbody ? rbody->position() : transform()->position()) + Vector3::up() * 0.1f;
    for (const platform::RaycastHit& h :
         platform::Physics::RaycastAll(from, Vector3::down(), MinHeightForGlide, advancedSettings.GroundLayerMask)) {
        // All hits are examined because a trigger volume may lie above the real ground; only a
        // solid collider forbids the glide.
        if (h.collider() && !h.collider()->isTrigger()) return false;
    }
    return true;
}

void AnimationController::OnCollisionEnter(const platform::Collision& contact) {
    // Runs for every collision, before the filter that limits the rest to static layers during
    // super flight.
    RopeContact(contact);
    if (!IsSuperFlying || !contact.gameObject() || !StaticLayer(contact.gameObject()->layer())) return;
    // The direction of the impulse serves as the wall normal for SuperFlyMovement. A contact with
    // almost no impulse gives no dependable direction and is stored as no wall.
    const Vector3 i = contact.impulse();
    collisionNormal = i.magnitude() < 1e-5f ? Vector3::zero() : i.normalized();
}

void AnimationController::OnCollisionExit(const platform::Collision& contact) {
    if (contact.gameObject() && StaticLayer(contact.gameObject()->layer())) collisionNormal = Vector3::zero();
}

}  // namespace Game::Character::CharacterController
