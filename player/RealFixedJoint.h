#pragma once
// A two-bone arm on its upper-arm bone: after each frame's animation the upper arm and forearm are
// turned so the hand reaches `Target`, blended with the animated pose by `Transition`.
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Game::GlobalComponent {

class RealFixedJoint : public platform::GameBehaviour {
public:
    bool Debug = false;
    platform::Ref<platform::Transform> Forearm, Hand, Target, RooTransform;
    platform::Vector3 OfsetRotation{90.0f, 0.0f, 0.0f};
    platform::Vector3 ForearmOfsetRotation{90.0f, 0.0f, 0.0f};
    platform::Vector3 HandOfsetRotation{90.0f, 0.0f, 0.0f};
    float Transition = 0.1f;
    float elbowAngle = 0.0f;  // degrees

    float UpperArmLength() const { return upperArmLength; }
    float ForearmLength() const { return forearmLength; }
    // The shoulder angle of the last frame, NaN when the target was too close to fold to.
    float LastShoulderAngle() const { return lastShoulderAngle; }

    void Start() override;
    void LateUpdate() override;

private:
    // Turns `bone` so that its child at `child` points at `point`, keeping the bone's own twist.
    void Aim(platform::Transform* bone, const platform::Vector3& child, const platform::Vector3& point);

    platform::Ref<platform::Transform> armIK, armRotation;
    float upperArmLength = 0.0f, forearmLength = 0.0f, armLength = 0.0f;
    float lastShoulderAngle = 0.0f;
};

}  // namespace Game::GlobalComponent
