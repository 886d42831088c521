#include "weapons/TargetManager.h"

#include "foundation/BaseProfile.h"
#include "platform/scene/Transform.h"

using platform::Vector3;

platform::Ref<TargetManager> TargetManager::instance;

TargetManager* TargetManager::Instance() { return instance.get(); }

void TargetManager::Awake() { instance = this; }

void TargetManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

Vector3 TargetManager::TargetLocalOffset() const {
    platform::Transform* t = AutoAimTarget.get();
    if (!t) return Vector3::zero();
    return t->right() * autoAimOffset.x + t->up() * autoAimOffset.y + t->forward() * autoAimOffset.z;
}

void TargetManager::LoadAutoAim() { UseAutoAim = BaseProfile::ResolveValue<bool>(AutoAimKey, true); }

void TargetManager::SaveAutoAim() const { BaseProfile::StoreValue<bool>(UseAutoAim, AutoAimKey); }

void TargetManager::ChangeAutoAim() {
    UseAutoAim = !UseAutoAim;
    SaveAutoAim();
}
