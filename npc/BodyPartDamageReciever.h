#pragma once
// The hit entity of one body part; the hits really go to the body's owner, scaled by the part.
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class BodyPartDamageReciever : public HitEntity {
public:
    platform::Ref<HitEntity> RerouteEntity;
    // Scales every damage type but melee; 0 unless the template sets it.
    float DamageCounter = 0.0f;

    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override {
        if (HitEntity* e = RerouteEntity.get())
            e->OnHit(damageType, owner, damageType == DamageType::MeleeHit ? damage : damage * DamageCounter, hitPos, hitVector,
                     defenceReduction);
    }
};
