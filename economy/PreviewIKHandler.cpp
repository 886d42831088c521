/*
 * Blends the left hand towards a target transform, and the elbow towards an optional hint,
 * whenever the animator runs its IK callback with the switch on.
 */
#include "economy/PreviewIKHandler.h"

using platform::IKGoal;
using platform::IKHint;

void PreviewIKHandler::Awake() {
    // An animator that is already linked is kept.
    if (!anim) anim = GetComponent<platform::Animator>();
}

void PreviewIKHandler::OnAnimatorIK(int) {
    platform::Animator* a = anim.get();
    if (!a || !DoIKAnimation || !leftIKHandTarget) return;
    a->SetIKPositionWeight(IKGoal::LeftHand, ikWeightHand);
    a->SetIKRotationWeight(IKGoal::LeftHand, ikWeightHand);
    a->SetIKPosition(IKGoal::LeftHand, leftIKHandTarget->position());
    a->SetIKRotation(IKGoal::LeftHand, leftIKHandTarget->rotation());
    if (leftIKHandHint) {
        a->SetIKHintPositionWeight(IKHint::LeftElbow, ikWeightElbow);
        a->SetIKHintPosition(IKHint::LeftElbow, leftIKHandHint->position());
    }
}
