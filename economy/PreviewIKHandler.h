#pragma once
// The shop preview dummy's left hand on the shown gun: while switched on, the hand is pulled to its
// target and the elbow towards its hint during the animator's limb pass.
#include "platform/anim/Animator.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class PreviewIKHandler : public platform::GameBehaviour {
public:
    platform::Ref<platform::Animator> anim;
    float ikWeightHand = 1.0f;
    float ikWeightElbow = 1.0f;
    bool DoIKAnimation = false;
    platform::Ref<platform::Transform> leftIKHandTarget, leftIKHandHint;

    void Awake() override;
    void OnAnimatorIK(int layerIndex) override;
    // Bound to animation events and controls.
    void TurnThisShitOn() { DoIKAnimation = true; }
    void TurnThisShitOff() { DoIKAnimation = false; }
};
