// The rope power of the motor: shooting along the aiming line, flying to a climbable wall, and
// pulling props, people and bodies towards the player.
#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "foundation/PointSoundManager.h"
#include "foundation/PseudoDynamicObject.h"
#include "npc/RagdollStatus.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "player/AnimationController.h"
#include "player/CharacterPropsController.h"
#include "player/Human.h"
#include "weapons/TargetManager.h"
#include "weapons/WeaponController.h"

namespace Game::Character::CharacterController {

using platform::Quaternion;
using platform::Time;
using platform::Vector3;

namespace {
// Shortest length still treated as a direction. Checks on squared lengths compare with its square,
// so both kinds of test cut off at the same length.
constexpr float kTiny = 1e-5f;

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

void PlayRopeSound(const Vector3& at) {
    if (PointSoundManager* sounds = PointSoundManager::Instance())
        sounds->PlaySoundAtPoint(at, Game::GlobalComponent::TypeOfSound::RopeShoot);
}

int LayerOf(const platform::Collider* c) { return c && c->gameObject() ? c->gameObject()->layer() : -1; }
}  // namespace

// Unit vector from the body to the target. When the two coincide it is zero rather than a division
// by zero, so forces built on it vanish instead of turning into NaN.
Vector3 AnimationController::TargetDirection() const {
    const Vector3 from = rbody ? rbody->position() : transform()->position();
    const Vector3 d = target.point - from;
    const float m = d.magnitude();
    return m < kTiny ? Vector3::zero() : d / m;
}

float AnimationController::TargetDistance() const {
    const Vector3 from = rbody ? rbody->position() : transform()->position();
    return Vector3::Distance(from, target.point);
}

// Pull strength as a parabola over distance: 10 gives 10 - 1 - 1 = 8, the peak at 50 gives 50 - 25
// - 1 = 24, and 90 gives 90 - 81 - 1 = 8 again. Below about 1.01 and above about 98.99 the result
// is negative, which reverses the direction of the pull.
float AnimationController::ForceScale(float distance) { return distance - 0.01f * distance * distance - 1.0f; }

// Limits the horizontal part of the shot, not its length: the ray is stretched until its ground
// projection measures maxRopeXZDistance. A level shot reaches exactly that far, one 60 degrees up
// has a cosine of 0.5 and reaches twice as far, and a vertical one stops at 100 times the
// distance.
float AnimationController::RopeReach(const Vector3& direction) const {
    // cos(asin(x)) is sqrt(1 - x^2); clamping x keeps a shot straight up or down a number, and the
    // floor on the cosine keeps its reach finite (the world's bounds clip the ray long before).
    const float s = std::clamp(Vector3::Dot(direction.normalized(), Vector3::up()), -1.0f, 1.0f);
    const float c = std::sqrt(std::max(0.0f, 1.0f - s * s));
    return maxRopeXZDistance / std::max(c, 0.01f);
}

// Resets the state and the flag together, but leaves the drawn rope alone. Callers that want it
// gone disable it themselves, while a missed shot and a drag let it play out.
void AnimationController::EndRopeAction() {
    ropeState = RopeShootState::Default;
    ropeIsActive = false;
}

// Prefers the aiming service's camera and falls back to the main one. Returns false, with the
// output untouched, when neither exists. TurnToAim uses the same ray, so throws and rope shots
// agree on where the player is aiming.
bool AnimationController::AimRay(platform::Ray& out) const {
    platform::Camera* cam = nullptr;
    TargetManager* aiming = TargetManager::Instance();
    if (aiming) cam = aiming->Camera.get();
    if (!cam) cam = platform::Camera::main();
    if (!cam) return false;
    // Through the aiming service's smoothed crosshair point; without a crosshair, the middle of
    // the screen where it rests.
    Vector3 screenPoint(platform::Screen::width() * 0.5f, platform::Screen::height() * 0.5f, 0.0f);
    if (aiming && aiming->CrosshairImage) screenPoint = aiming->RopeAimPosition();
    out = cam->ScreenPointToRay(screenPoint);
    return true;
}

void AnimationController::SwitchToFlightCamera(bool fast) {
    CameraManager* cm = CameraManager::Instance();
    if (!cm || !cm->RegisteredModes().count(Modes::Type::Fly)) return;
    cm->SetMode(Modes::Type::Fly, fast);
}

// The wall variant of the camera is applied after the mode is set, because it is configured on the
// mode object that SetMode returns.
void AnimationController::SwitchToFootCamera() {
    CameraManager* cm = CameraManager::Instance();
    if (!cm || !cm->RegisteredModes().count(Modes::Type::ThirdPerson)) return;
    CameraMode* mode = cm->SetMode(Modes::Type::ThirdPerson, false);
    if (mode && hasWall) mode->SetCameraConfigMode("WallClimb");
}

// Advances the rope by one stage per call. A shot moves from Default to FlyStarting or
// DragStarting, a flight goes on to Flying, and each ending returns to Default. While an action is
// active the stages keep running without any further input.
void AnimationController::HandleRopeStage() {
    // The flag has the last word: once it is cleared, a leftover stage is dropped here before it
    // can run again.
    if (!ropeIsActive) ropeState = RopeShootState::Default;
    // flyCameraEnabled records that a flight took the camera over, so the foot camera is restored
    // once on landing or reaching a wall and not set again on each call.
    if (flyCameraEnabled && (AnimOnGround || animState == AnimState::WallClimb)) {
        SwitchToFootCamera();
        flyCameraEnabled = false;
    }
    HideShowButtons();
    const bool shot = input.shootRope && Time::time() - cooldownStartTime > cooldownTime;
    if (shot && !ropeIsActive) {
        // Leaving the wall comes before the dispatch below, so ShootRope tests the state that the
        // jump leaves behind.
        if (animState == AnimState::WallClimb) JumpOffTheWall();
        ropeIsActive = true;
    }
    if (!shot && !ropeIsActive) return;
    switch (ropeState) {
        case RopeShootState::FlyStarting:
            RopeFlyStart();
            break;
        case RopeShootState::DragStarting:
            Drag();
            break;
        case RopeShootState::Flying:
            RopeFlying();
            break;
        case RopeShootState::Default:
            if (input.shootRope) ShootRope();
            break;
    }
    // A shot that started nothing (held back by a running power or the cooldown) leaves no
    // action behind, so the flag never outlives the rope.
    if (ropeState == RopeShootState::Default) ropeIsActive = false;
}

// Anyone but the player counts as having zero stamina. Hiding the rope buttons also clears the
// timer, so the delay before they reappear starts over.
void AnimationController::HideShowButtons() {
    if (SprintButton) SprintButton->SetActive(!ropeIsActive && animState != AnimState::WallClimb);
    const float stamina = isPlayer && player ? player->stats.stamina.Current : 0.0f;
    const CharacterPropsController* props = CharacterPropsController::Instance();
    const bool riding = props && props->isSkating;
    if (stamina >= StaminaCost && animState != AnimState::MoveAim && !riding) {
        for (auto& button : ShootRopeButtons)
            if (button && !button->activeSelf()) ActivateObjectWithDelay(button.get(), 0.5f);
    } else {
        for (auto& button : ShootRopeButtons)
            if (button) button->SetActive(false);
        activateTimer = 0.0f;
    }
}

// Counts calls rather than clock time: each one made while the object is hidden adds a fixed step.
// With a step of 0.02 and a delay of 0.5, a single button appears after about 25 calls.
void AnimationController::ActivateObjectWithDelay(platform::GameObject* object, float delay) {
    if (!object || object->activeSelf()) return;
    if (activateTimer < delay) {
        activateTimer += Time::fixedDeltaTime();
        return;
    }
    object->SetActive(true);
    activateTimer = 0.0f;
}

// Without an animator there is nothing to wait for, so the rope counts as ready. Otherwise a drag
// or fail animation still playing on the base layer holds back the next shot.
bool AnimationController::RopeAnimationsFinished() const {
    if (!MainAnimator) return true;
    const platform::AnimatorStateSnapshot info = MainAnimator->GetCurrentStateSnapshot(BaseLayer);
    return !info.IsName("RopeDrag") && !info.IsName("Fail");
}

// Casts along the aim and picks flight, drag or failure. Flight and drag return early to keep the
// stage they have just begun; a miss, a missing camera or an unfinished animation falls through to
// EndRopeAction.
void AnimationController::ShootRope() {
    // A running beam keeps the rope armed until it ends.
    if (isLaser || isFlame) return;
    if (RopeAnimationsFinished()) {
        if (Time::time() - cooldownStartTime <= cooldownTime) return;
        // The cooldown starts with the attempt, so a miss costs it too. Stamina is spent later,
        // when a flight or drag really begins.
        cooldownStartTime = Time::time();
        platform::Ray ray;
        if (AimRay(ray)) {
            const Vector3 dir = ray.direction.normalized();
            const float reach = RopeReach(dir);
            const int mask = WallsLayerMask | DragLayerMask | DoNotShootThroughThisLayerMask;
            std::vector<platform::RaycastHit> hits = platform::Physics::RaycastAll(ray, reach, mask);
            // Nearest first, since the loop takes the first usable hit and a blocking layer must
            // stop only what lies behind it.
            std::sort(hits.begin(), hits.end(), [](const platform::RaycastHit& a, const platform::RaycastHit& b) {
                return a.distance() < b.distance();
            });
            const Vector3 flat = Flat(dir);
            if (rbody && flat.sqrMagnitude() > kTiny * kTiny) rbody->set_rotation(Quaternion::LookRotation(flat.normalized()));
            for (const platform::RaycastHit& hit : hits) {
                platform::Collider* c = hit.collider();
                const int layer = LayerOf(c);
                // Tested before the distance check below, so a blocker closer than 1 unit still
                // ends the search and the shot counts as a miss.
                if (LayerInLayerMask(layer, DoNotShootThroughThisLayerMask)) break;
                if ((c && c->CompareTag("Player")) || hit.distance() < 1.0f) continue;
                // Stored before the hit is known to be usable, as both branches below build on it.
                // A rejected hit is overwritten by the next candidate.
                target = RopeTarget{hit.point(), hit.normal(), c};
                if (!IsSuperFlying && LayerInLayerMask(layer, WallsLayerMask) && IsClimbAngle(hit.normal()) && EnableClimbWalls) {
                    // The flight aims at the shifted point, while the drawn rope still ends at the
                    // real hit.
                    target.point = target.point - targetOffset;
                    if (rope) rope->ShootTarget(hit.point(), ropeExpandTime, ropeStraighteningTime, false);
                    BeginRopeFlyStage();
                    PlayRopeSound(transform()->position());
                    return;
                }
                if (LayerInLayerMask(layer, DragLayerMask) && animState != AnimState::WallClimb && !isGliding) {
                    PlayRopeSound(transform()->position());
                    platform::Transform* moved = c->transform();
                    // Kept as an offset from the object's position, so the rope's end can follow
                    // it if it moves during the drag delay.
                    movingTargetOffset = hit.point() - moved->position();
                    if (rope) rope->ShootMovingTarget(moved, movingTargetOffset, ropeExpandTime, ropeStraighteningTime, false);
                    BeginDragStage();
                    return;
                }
            }
            PlayRopeSound(transform()->position());
            if (rope) rope->ShootFail(dir, reach, ropeExpandTime, ropeStraighteningTime, false);
            if ((AnimOnGround || IsSuperFlying) && MainAnimator) MainAnimator->SetTrigger(ids.RopeFail);
        }
    }
    EndRopeAction();
}

// Accepts only the Default state, so a reshoot in mid-flight has to reset the state first. From
// the ground the player also gets an upward hop; a reshoot in the air skips it.
void AnimationController::BeginRopeFlyStage() {
    if (ropeState != RopeShootState::Default) return;
    ApplyGravity(false);
    if (isPlayer && player) player->stats.stamina.SetAmount(-StaminaCost);
    startTime = Time::time();
    ropeState = RopeShootState::FlyStarting;
    if (MainAnimator) MainAnimator->SetTrigger(ids.ShootRopeFly);
    if (AnimOnGround) {
        velocity.y = 10.0f;
        AnimOnGround = false;
        JumpEvent.Invoke();
    }
}

void AnimationController::BeginDragStage() {
    if (ropeState != RopeShootState::Default) return;
    if (isPlayer && player) player->stats.stamina.SetAmount(-StaminaCost);
    // Drag measures dragDelay from this moment.
    startTime = Time::time();
    ropeState = RopeShootState::DragStarting;
    if (MainAnimator) MainAnimator->SetTrigger(ids.ShootRopeDrag);
}

// Called repeatedly until flyStartDelay has passed, then either settles on a wall already touched
// or launches the body.
void AnimationController::RopeFlyStart() {
    if (!(Time::time() - startTime > flyStartDelay)) return;
    if (hasWall) {
        // Takes back the flight trigger set at the shot, which could otherwise still fire once the
        // climb has begun.
        if (MainAnimator) MainAnimator->ResetTrigger(ids.ShootRopeFly);
        animState = AnimState::WallClimb;
        if (rope) rope->Disable();
        EndRopeAction();
        return;
    }
    velocity = Vector3::zero();
    // Clearing the old motion first makes the launch speed depend on the impulse alone:
    // ropeStartForce divided by the body's mass.
    if (rbody) rbody->set_velocity(Vector3::zero());
    SwitchToFlightCamera(true);
    flyCameraEnabled = true;
    if (rbody) rbody->AddForce(TargetDirection() * ropeStartForce, platform::ForceMode::Impulse);
    ropeState = RopeShootState::Flying;
}

void AnimationController::RopeFlying() {
    if (rbody) {
        const Vector3 to = target.point - rbody->position();
        if (to.sqrMagnitude() > kTiny * kTiny) rbody->set_rotation(Quaternion::LookRotation(to.normalized()));
        rbody->AddForce(TargetDirection() * ropeForce);
    }
    if (weaponController) weaponController->ActivateFists();
    if (rbody) {
        const Vector3 v = rbody->velocity();
        // Near the target's height the flight levels out.
        if (std::fabs(rbody->position().y - target.point.y) < 0.5f && std::fabs(v.y) > 0.0f) velocity = Vector3(v.x, 0.0f, v.z);
    }
    // Landing, touching a wall or jumping is checked before arrival, so a cancel wins if both
    // happen in the same step.
    if (AnimOnGround || hasWall || input.jump) {
        RopeFlyCancel();
        return;
    }
    const float speed = rbody ? rbody->velocity().magnitude() : 0.0f;
    // Arrival means being within ten frames of travel, so a fast body is caught before it
    // overshoots. At speed 30 and a frame of 0.02 that is 6 units.
    if (TargetDistance() < speed * Time::deltaTime() * 10.0f) {
        RopeFlyFinish();
        return;
    }
    if (input.shootRope && Time::time() - cooldownStartTime > cooldownTime) {
        // The stage must be Default before the new shot, or BeginRopeFlyStage and BeginDragStage
        // would refuse it.
        ropeState = RopeShootState::Default;
        ShootRope();
    }
}

// Handles a flight that meets a wall before the arrival test does. The real contact replaces the
// aimed target, so the climb starts on the surface that was hit; one too steep or too flat to
// climb cancels the flight.
void AnimationController::RopeContact(const platform::Collision& collision) {
    if (ropeState != RopeShootState::Flying) return;
    platform::GameObject* other = collision.gameObject();
    if (!other || !LayerInLayerMask(other->layer(), WallsLayerMask) || collision.contactCount() == 0) return;
    const platform::ContactPoint first = collision.GetContact(0);
    target.point = first.point();
    target.normal = first.normal();
    target.collider = collision.collider();
    if (IsClimbAngle(target.normal)) RopeFlyFinish();
    else RopeFlyCancel();
}

void AnimationController::RopeFlyFinish() {
    velocity = Vector3::zero();
    if (rbody) rbody->set_velocity(Vector3::zero());
    EndRopeAction();
    animState = AnimState::WallClimb;
    // Half a unit out from the surface: a target at (0, 5, 10) with normal (0, 0, -1) puts the
    // climber at (0, 5, 9.5), facing the wall.
    const Vector3 at = target.point + target.normal * 0.5f;
    const Vector3 facing = -target.normal;
    const Quaternion rot = facing.sqrMagnitude() > kTiny * kTiny ? Quaternion::LookRotation(facing, Vector3::up()) : transform()->rotation();
    transform()->set_position(at);
    transform()->set_rotation(rot);
    if (rbody) {
        // Transform and body get the same pose, so neither is left holding the one from the
        // flight.
        rbody->set_position(at);
        rbody->set_rotation(rot);
    }
    if (rope) rope->Disable();
}

// Flight tilts the body towards the target, so a cancel keeps only its heading and stands it
// upright. The body's velocity is not touched, so momentum carries on.
void AnimationController::RopeFlyCancel() {
    if (rbody) {
        const Vector3 f = Flat(rbody->rotation() * Vector3::forward());
        if (f.sqrMagnitude() > kTiny * kTiny) {
            const Quaternion rot = Quaternion::LookRotation(f.normalized());
            rbody->set_rotation(rot);
            transform()->set_rotation(rot);
        }
    }
    EndRopeAction();
    if (rope) rope->Disable();
}

void AnimationController::RopeFlyReshoot() {
    ropeState = RopeShootState::Default;
    ShootRope();
}

// Waits out dragDelay, then pulls once. The action ends before the target is examined, so every
// early return below leaves the rope idle. The order of the cases matters: prop, person, ragdoll
// limb, then any body found among the parents.
void AnimationController::Drag() {
    if (!(Time::time() - startTime > dragDelay)) return;
    if (rope) rope->Decrease();
    EndRopeAction();
    // Stored when the shot landed; the object may have gone during the delay.
    platform::Collider* c = target.collider.get();
    if (!c || !c->gameObject()) return;
    platform::GameObject* hit = c->gameObject();
    if (auto* prop = hit->GetComponent<PseudoDynamicObject>()) {
        prop->ReplaceOnDynamic(Vector3::zero(), Vector3::zero());
        if (platform::Rigidbody* body = prop->OwnRigidbody()) {
            // Minus the target direction points back at the player. At distance 10 the pull is 8,
            // plus the upward part. It acts at the hit point, so an off-centre hit also makes the
            // prop spin.
            const Vector3 change = Vector3::up() * dragVerticalSpeedComponent - TargetDirection() * ForceScale(TargetDistance());
            body->AddForceAtPosition(change, target.point, platform::ForceMode::VelocityChange);
        }
        return;
    }
    if (auto* human = hit->GetComponent<Human>()) {
        platform::GameObject* ragdoll = nullptr;
        human->ReplaceOnRagdoll(true, ragdoll, false);
        platform::Rigidbody* body = ragdoll ? ragdoll->GetComponentInChildren<platform::Rigidbody>() : nullptr;
        if (body) Push(body, 6.0f, 6.0f, Vector3::zero());
        return;
    }
    if (hit->layer() == SmallDynamicLH && SmallDynamicLH >= 0 && hit->GetComponent<platform::Rigidbody>()) {
        // A ragdoll limb: the pull goes to the hips, and a ragdoll getting up lies down again.
        platform::Transform* hips = hit->transform();
        // Climbs at most 20 parents to find the hips; a limb without them is left alone.
        for (int i = 0; i < 20 && hips && hips->gameObject()->name() != "hips"; ++i) hips = hips->parent();
        if (!hips || hips->gameObject()->name() != "hips") return;
        const Vector3 offset = hips->position() - hit->transform()->position();
        platform::Rigidbody* body = hips->gameObject()->GetComponent<platform::Rigidbody>();
        if (!body) return;
        if (auto* wakeUper = hips->gameObject()->GetComponentInChildren<RagdollWakeUper>())
            if (wakeUper->CurrentState != RagdollState::Ragdolled) wakeUper->SetRagdollWakeUpStatus(false);
        Push(body, 6.0f, 6.0f, offset);
        return;
    }
    // A body the hit collider belongs to (a vehicle, a loose crate).
    if (auto* body = hit->GetComponentInParent<platform::Rigidbody>()) Push(body, 1.5f, 1.0f, movingTargetOffset);
}

// Throws a body towards the player and upwards. As a velocity change it ignores mass: at distance
// 20 the scale is 20 - 4 - 1 = 15, so a vehicle's multiplier of 1.5 gives 22.5 towards the player.
void AnimationController::Push(platform::Rigidbody* body, float directionMultiplier, float upMultiplier, const Vector3& offset) {
    if (!body) return;
    // Drops the earlier linear motion, so a body already moving fast is pulled just as one at
    // rest.
    body->set_velocity(Vector3::zero());
    const float k = ForceScale(TargetDistance());
    const Vector3 change = Vector3::up() * dragVerticalSpeedComponent * upMultiplier - TargetDirection() * k * directionMultiplier;
    body->AddForceAtPosition(change, body->position() + offset, platform::ForceMode::VelocityChange);
}

}  // namespace Game::Character::CharacterController
