#pragma once
// The flame breath: an effect the motor puts on the body for a few seconds. Every frame its ray
// hurts the first thing with a hit entity in front of it, once per frame (not scaled by time).
#include "platform/scene/Ref.h"
#include "player/DamageType.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "weapons/Weapon.h"


class FlameController : public Weapon {
public:
    FlameController() { HitDamageType = DamageType::Energy; }

    float MaxLength = 10.0f;
    int layer = ~0;
    DamageType HitDamageType = DamageType::Energy;
    platform::Ref<HitEntity> currentOwner;
    platform::Ref<::Player> player;
    float DefenceIgnorance = 0.0f;

    // Never made current by a controller: the attack forms only log.
    void Attack(HitEntity* owner) override;
    void Attack(HitEntity* owner, const platform::Vector3& direction) override;
    void Attack(HitEntity* owner, HitEntity* victim) override;
    // The damage with the flame's own type.
    void InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                            const platform::Vector3& hitVector, float defenceReduction);
    void PowerHit(HitEntity* victim, const platform::Vector3& at);

    void Update() override;
};
