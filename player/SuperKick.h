#pragma once
// The super kick: a trigger volume in front of the player picks a target; the kick button, while
// standing close enough, rested and with the stamina, plays the kick and half a second later flings
// the target (a person into a ragdoll, a ragdoll, a vehicle or a loose prop).
#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "weapons/Explosion.h"

class Player;
namespace platform {
class Rigidbody;
}
namespace Game::Character::CharacterController {
class AnimationController;
}

class SuperKick : public platform::GameBehaviour {
public:
    static constexpr const char* SuperKickAxisName = "SuperKick";
    static constexpr float MaxKickDistance = 5.0f;
    // A kick is under way (shared by every kick component); vehicle entry waits for it.
    static bool isInKickState;

    platform::Ref<platform::GameObject> SuperKickButton;
    float TimeOffsetForAnimation = 0.5f;
    float kickDamage = 100.0f;
    float HorizontalPushForce = 700.0f;
    float VerticalPushForce = 250.0f;
    // Scale the push by the body's mass, so light and heavy bodies fly alike.
    bool IgnoreMass = true;
    int32_t staminaForKick = 50;
    Game::Weapons::ForceMultipliers multipliers;

    platform::Ref<platform::GameObject> lastTarget;
    platform::Vector3 hitPosition;
    float distance = 0.0f;
    float currentMultipler = 0.0f;
    float kickTimer = 0.0f;
    bool isAbleToKick = false;
    bool isGrounded = false;
    bool isEnoughStamina = false;
    bool isEnoughClose = false;

    platform::Ref<Game::Character::CharacterController::AnimationController> animationController;
    platform::Ref<::Player> player;

    bool KickConditions() const;
    // The delayed hit of a kick.
    void Kick();
    void Push(platform::Rigidbody* body, float multiplier);
    void Reset();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnTriggerStay(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;

private:
    void CheckStamina();
    void PlayAtKicker(int type) const;
    platform::Transform* Kicker() const;
};
