/*
 * Feeds hand poses to the animator through transforms that two sides share. A grip component
 * copies its own pose onto the hand target in Update, and ShootinIKHandler reads that target in
 * OnAnimatorIK and sets it as an IK goal. Enabling a grip looks up its handler, raises
 * DoIKAnimation and borrows the target transforms; disabling it lowers the flag.
 */
#include "player/ShootinIKHandler.h"

#include "economy/PreviewIKHandler.h"
#include "platform/scene/Instantiate.h"
#include "player/AnimationController.h"

using platform::IKGoal;
using platform::IKHint;

// References already assigned are kept; just the empty ones are looked up on this object.
void ShootinIKHandler::Start() {
    if (!anim) anim = GetComponent<platform::Animator>();
    if (!animationController) animationController = GetComponent<Game::Character::CharacterController::AnimationController>();
}

void ShootinIKHandler::OnAnimatorIK(int) {
    if (!anim) return;
    if (DoIKAnimation && animationController && animationController->isAiming && leftIKHandTarget) {
        anim->SetIKPositionWeight(IKGoal::LeftHand, ikWeightHand);
        anim->SetIKPosition(IKGoal::LeftHand, leftIKHandTarget->position());
        anim->SetIKRotation(IKGoal::LeftHand, leftIKHandTarget->rotation());
        if (leftIKHandHint) {
            anim->SetIKHintPositionWeight(IKHint::LeftElbow, ikWeightElbow);
            anim->SetIKHintPosition(IKHint::LeftElbow, leftIKHandHint->position());
        }
    }
    // Runs after the aiming block, so on a bike the left hand's goal ends up on the handlebar even
    // while aiming. Both points must be set, or neither hand is moved here.
    if (isOnBike && lefthandIkPoint && righthandIkPoint) {
        for (auto [goal, point] : {std::pair{IKGoal::LeftHand, lefthandIkPoint.get()}, std::pair{IKGoal::RightHand, righthandIkPoint.get()}}) {
            anim->SetIKPositionWeight(goal, ikWeightHand);
            anim->SetIKRotationWeight(goal, ikWeightHand);
            anim->SetIKPosition(goal, point->position());
            anim->SetIKRotation(goal, point->rotation());
        }
    }
}

namespace IKanimations {

void IKPointOnGun::OnEnable() {
    IKHandler = platform::FindObjectOfType<ShootinIKHandler>();
    // Without a handler the targets keep their previous values, and OnDisable has no flag to
    // lower.
    if (!IKHandler) return;
    IKHandler->DoIKAnimation = true;
    LeftHandTargetOnPlayer = IKHandler->leftIKHandTarget;
    LeftHandHintOnPlayer = IKHandler->leftIKHandHint;
}

void IKPointOnGun::OnDisable() {
    if (IKHandler) IKHandler->DoIKAnimation = false;
}

namespace {

// Hand and elbow are handled apart: a missing hint on either side leaves the elbow hint where it
// was and still moves the hand.
void FollowGrip(platform::Transform* grip, platform::Transform* target, platform::Transform* weaponHint, platform::Transform* hint) {
    if (target) {
        target->set_position(grip->position());
        target->set_rotation(grip->rotation());
    }
    if (weaponHint && hint) hint->set_position(weaponHint->position());
}

}  // namespace

void IKPointOnGun::Update() { FollowGrip(transform(), LeftHandTargetOnPlayer.get(), LeftHandHintOnWeapon.get(), LeftHandHintOnPlayer.get()); }

void PreviewHandTarget::OnEnable() {
    IKHandler = platform::FindObjectOfType<PreviewIKHandler>();
    if (!IKHandler) return;
    IKHandler->DoIKAnimation = true;
    LeftHandTargetOnPlayer = IKHandler->leftIKHandTarget;
    LeftHandHintOnPlayer = IKHandler->leftIKHandHint;
}

void PreviewHandTarget::OnDisable() {
    if (IKHandler) IKHandler->DoIKAnimation = false;
}

void PreviewHandTarget::Update() {
    FollowGrip(transform(), LeftHandTargetOnPlayer.get(), LeftHandHintOnWeapon.get(), LeftHandHintOnPlayer.get());
}

}  // namespace IKanimations
