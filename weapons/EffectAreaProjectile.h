#pragma once
// A ballistic projectile that, where it lands, hits what it struck, leaves an explosion and drops an
// effect area (a burning patch, a gas cloud) that stays for the area's duration.
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "weapons/EffectArea.h"
#include "weapons/Projectile.h"

class EffectAreaProjectile : public BallisticProjectile {
public:
    platform::Ref<platform::GameObject> AreaEffectPrefab;
    // Seconds the dropped area stays pooled-out after its effect has run.
    float ReturnToPoolDelay = 5.0f;
    platform::Ref<platform::GameObject> effectArea;
    platform::Ref<EffectArea> effectAreaScript;

    void OnCollision(const platform::Collision& collision) override;
    void DeInit() override;
};
