#pragma once
// Cosmetic wings: their state machine follows the character's flight and sprint, and wings on a
// ragdoll stay where they were put on it.
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace platform {
class Animator;
}

class WingsFly : public platform::GameBehaviour {
public:
    platform::Ref<platform::Animator> MainAnimator;
    platform::Ref<platform::Animator> WingsAnimator;

    void Update() override;
};

class RagdollWingsHelper : public platform::GameBehaviour {
public:
    platform::Vector3 IniPos;
    platform::Quaternion IniRot;

    void Start() override;
    void LateUpdate() override;
};
