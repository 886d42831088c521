#include "player/WingsFly.h"

#include "platform/anim/Animator.h"
#include "platform/scene/Transform.h"

void WingsFly::Update() {
    if (!MainAnimator || !WingsAnimator) return;
    WingsAnimator->SetBool("Flying", MainAnimator->GetBool("IsFlying"));
    WingsAnimator->SetBool("Sprint", MainAnimator->GetBool("Sprint"));
}

void RagdollWingsHelper::Start() {
    IniPos = transform()->localPosition();
    IniRot = transform()->localRotation();
}

void RagdollWingsHelper::LateUpdate() {
    // The ragdoll's physics must not carry the wings away from their place on it.
    transform()->set_localPosition(IniPos);
    transform()->set_localRotation(IniRot);
}
