#pragma once
// Keeps the fast-moving player body from passing through walls between two physics steps: each
// step a ray follows the body's movement since the last one, and a solid in the way puts the body
// back in front of it with its speed cut.
#include "platform/math/LayerMask.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Ref.h"
#include "player/AnimationController.h"

class DontGoThroughThings : public platform::GameBehaviour {
public:
    static constexpr float minDeltaTime = 0.3f;
    // The speed a caught body keeps at most.
    static constexpr float MaxSpeedAfterCatch = 5.0f;

    bool sendTriggerMessage = false;
    platform::LayerMask layerMask = platform::LayerMask(~0);
    float skinWidth = 0.1f;
    float minimumExtent = 0.0f;
    float partialExtent = 0.0f;
    float previousTime = 0.0f;
    platform::Vector3 previousPosition;
    platform::Ref<platform::Rigidbody> myRigidbody;
    platform::Ref<platform::Collider> myCollider;
    platform::Ref<Game::Character::CharacterController::AnimationController> controller;
    // The tested point above the body's origin: the middle of a standing body, not its feet.
    platform::Vector3 offset{0.0f, 1.0f, 0.0f};

    void Start() override;
    void FixedUpdate() override;

    void SetPrevPostion();
    void SetPrevPostion(const platform::Vector3& position) { previousPosition = position; }
};
