#pragma once
// The thrown powers (balloon, net, bubble): the guided object flies until a collider on one of the
// hittable layers enters its trigger; a hit entity there that is not the player is hit, and the
// object is gone on any such contact.
#include "platform/scene/Ref.h"
#include "player/DamageType.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "weapons/Weapon.h"


namespace Game::Weapons {

// The layers a thrown power stops at: 8, 13, 14 and 15 (bodies and the ground props).
bool ThrownPowerStopsAt(int layer);

// The parts the three thrown powers share; each fixes its own damage type.
class ThrownPower : public Weapon {
public:
    int layer = ~0;
    platform::Ref<HitEntity> currentOwner;
    platform::Ref<::Player> player;
    float DefenceIgnorance = 0.0f;

    void Attack(HitEntity* owner) override;
    void Attack(HitEntity* owner, const platform::Vector3& direction) override;
    void Attack(HitEntity* owner, HitEntity* victim) override;
    void InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                            const platform::Vector3& hitVector, float defenceReduction);
    void PowerHit(HitEntity* victim, const platform::Vector3& at);
    void OnTriggerEnter(platform::Collider* other) override;

protected:
    explicit ThrownPower(DamageType type) : fixedType(type) {}

private:
    DamageType fixedType;
};

class NetThrowController : public ThrownPower {
public:
    NetThrowController() : ThrownPower(DamageType::Net) {}
};

}  // namespace Game::Weapons

class BallonThrowController : public Game::Weapons::ThrownPower {
public:
    BallonThrowController() : ThrownPower(DamageType::Ballon) {}
};

class BubbleThrowController : public Game::Weapons::ThrownPower {
public:
    BubbleThrowController() : ThrownPower(DamageType::Bubble) {}
};

// A plain net that only disappears at its first contact off layer 15; it never hurts.
class NetThrowController : public platform::GameBehaviour {
public:
    int layer = ~0;
    void OnTriggerEnter(platform::Collider* other) override;
};
