#pragma once
// A static prop (bench, bin, hydrant) that stays a cheap static collider until something hits it
// hard, kicks it or blows it up; then it becomes a body. Deactivated (its sector stashed) it goes
// back to its place and becomes static again.
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace platform {
class Rigidbody;
}

class PseudoDynamicObject : public platform::GameBehaviour {
public:
    static constexpr float RigidbodyClampSpeedPeriod = 5.0f;

    int32_t BodyMass = 100;
    float StayImpulse = 1000.0f;
    float MaxVelocity = 75.0f;
    bool isAnimated = false;
    platform::Ref<platform::Behaviour> animation;
    bool IsDebug = false;

    // Makes it a body (once) and adds `force` as an impulse and `direction` as an angular impulse.
    void ReplaceOnDynamic(const platform::Vector3& force, const platform::Vector3& direction);
    bool IsDynamic() const { return alreadyDynamic; }
    platform::Rigidbody* OwnRigidbody() const;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

private:
    platform::Vector3 initialPosition;
    platform::Quaternion initialRotation;
    platform::Ref<platform::Rigidbody> ownRigidbody;
    bool alreadyDynamic = false;
    float clampRemaining = 0.0f;
};
