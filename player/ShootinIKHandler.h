#pragma once
// Hand targets on the player's rig: the left hand on a two-handed gun's grip while aiming, both hands
// on the handlebar while riding a bike; and the grip point on a gun that moves the hand target.
#include "platform/anim/Animator.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

#include "economy/PreviewIKHandler.h"

namespace Game::Character::CharacterController {
class AnimationController;
}

class ShootinIKHandler : public platform::GameBehaviour {
public:
    platform::Ref<platform::Animator> anim;
    float ikWeightHand = 1.0f;
    float ikWeightElbow = 1.0f;
    bool DoIKAnimation = false;
    platform::Ref<platform::Transform> leftIKHandTarget, leftIKHandHint;
    platform::Ref<Game::Character::CharacterController::AnimationController> animationController;
    bool isOnBike = false;
    platform::Ref<platform::Transform> lefthandIkPoint, righthandIkPoint;

    void Start() override;
    void OnAnimatorIK(int layerIndex) override;
};

namespace IKanimations {

// On a gun's left-hand grip point: while the gun is out, the player's left-hand target follows it.
class IKPointOnGun : public platform::GameBehaviour {
public:
    platform::Ref<ShootinIKHandler> IKHandler;
    platform::Ref<platform::Transform> LeftHandTargetOnPlayer, LeftHandHintOnWeapon, LeftHandHintOnPlayer;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

// The same for the shop preview dummy's hand.
class PreviewHandTarget : public platform::GameBehaviour {
public:
    platform::Ref<PreviewIKHandler> IKHandler;
    platform::Ref<platform::Transform> LeftHandTargetOnPlayer, LeftHandHintOnWeapon, LeftHandHintOnPlayer;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace IKanimations
