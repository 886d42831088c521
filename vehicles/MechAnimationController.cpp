#include "vehicles/MechAnimationController.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/MechGunController.h"

using platform::Vector3;

namespace Game::Mech {

MechAnimationController::MechAnimationController() = default;

MechAnimationController::MechAnimationController(const MechAnimationController& o)
    : GameBehaviour(o), isSpider(o.isSpider), groundLayerMask(o.groundLayerMask), forwardValue(o.forwardValue),
      turnLeftValue(o.turnLeftValue), turnRightValue(o.turnRightValue) {}

void MechAnimationController::Awake() {
    animator = GetComponent<platform::Animator>();
    if (!animator) animator = GetComponentInChildren<platform::Animator>(true);
    drivableMech = GetComponent<Game::Vehicle::DrivableMech>();
    using platform::Animator;
    turnHash = Animator::StringToHash("Turn");
    forwardHash = Animator::StringToHash("Forward");
    upHash = Animator::StringToHash("Up");
    downHash = Animator::StringToHash("Down");
    right90Hash = Animator::StringToHash("Right90");
    left90Hash = Animator::StringToHash("Left90");
    turn180Hash = Animator::StringToHash("Turn180");
    makeShootHash = Animator::StringToHash("MakeShoot");
    slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { CheckGround(); }, 0.1f);
}

void MechAnimationController::FixedUpdate() {
    if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

// Ground is any solid within half a metre below: a ray that passes trigger volumes finds the nearest
// solid one, which is all the check needs, and asks for no list of hits (it runs every 0.1 s).
void MechAnimationController::CheckGround() {
    const Vector3 from = transform()->position() + Vector3::up() * 0.1f;
    if (platform::Physics::Raycast(from, Vector3::down(), 0.5f, groundLayerMask, platform::QueryTriggerInteraction::Ignore))
        OnGround = true;
}

void MechAnimationController::Move(const MechInputs& in) {
    platform::Animator* a = animator.get();
    if (!a) return;
    a->SetFloat(forwardHash, in.move.y);
    a->SetFloat(turnHash, in.move.x);
    if (isSpider) return;
    makeShoot = false;
    if (buttonsAvailableForUse) {
        if (in.right90) {
            a->SetTrigger(right90Hash);
            buttonsAvailableForUse = false;
        } else if (in.left90) {
            a->SetTrigger(left90Hash);
            buttonsAvailableForUse = false;
        } else if (in.move.y <= turnBackInputValue) {
            a->SetTrigger(turn180Hash);
            buttonsAvailableForUse = false;
        }
    } else if (!in.right90 && !in.left90 && in.move.y >= turnBackInputValue) {
        buttonsAvailableForUse = true;
    }
    const bool standing = in.move.y < 0.1f && std::fabs(in.move.x) < 0.1f;
    // Only its gun controller can say where it may shoot: an unarmed mech does not.
    const Game::Vehicle::DrivableMech* body = drivableMech.get();
    const MechGunController* gun = body ? body->Gun() : nullptr;
    if (standing && in.fire && gun) {
        // Along the view; with no camera (a mech nobody watches) along its own facing.
        platform::Camera* cam = platform::Camera::main();
        makeShoot = gun->DirectionPermittedForShooting(cam ? cam->transform()->forward() : transform()->forward());
    }
    a->SetBool(makeShootHash, makeShoot);
}

// Upright again, still facing the way it was parked (a world-identity turn would swing every mech
// to the north when it stands up).
void MechAnimationController::StandUp() {
    transform()->set_rotation(platform::Quaternion::Euler(0.0f, transform()->eulerAngles().y, 0.0f));
    if (platform::Animator* a = animator.get()) {
        a->set_enabled(true);
        a->SetTrigger(upHash);
    }
}

void MechAnimationController::Down() {
    if (platform::Animator* a = animator.get()) a->SetTrigger(downHash);
    Invoke("DisableAnimator", 2.8f);
}

void MechAnimationController::DisableAnimator() {
    if (platform::Animator* a = animator.get()) a->set_enabled(false);
}

}  // namespace Game::Mech
