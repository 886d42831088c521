#pragma once
// The hit entity of one ragdoll bone: what hits the bone really hurts the ragdoll's status.
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class RagdollStatus;
namespace platform {
class Transform;
}

class RagdollDamageReciever : public HitEntity {
public:
    platform::Ref<platform::Transform> rootParent;
    platform::Ref<RagdollStatus> RdStatus;

    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override;
};
