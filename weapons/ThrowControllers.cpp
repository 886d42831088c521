/*
 * Ends the flight of thrown objects when they touch a trigger, with the layer of the touched
 * object deciding whether they react. ThrownPower damages a victim and runs the shared aftermath
 * before destroying itself, while NetThrowController only destroys itself.
 */
#include "weapons/ThrowControllers.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "weapons/PowerHit.h"

namespace Game::Weapons {

bool ThrownPowerStopsAt(int layer) { return layer == 8 || layer == 13 || layer == 14 || layer == 15; }

void ThrownPower::Attack(HitEntity*) { platform::Debug::Log("owner"); }
void ThrownPower::Attack(HitEntity*, const platform::Vector3&) { platform::Debug::Log("direction"); }
void ThrownPower::Attack(HitEntity*, HitEntity*) { platform::Debug::Log("victim"); }

void ThrownPower::InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                                     const platform::Vector3& hitVector, float defenceReduction) {
    // The weapon's damage takes precedence; this object's own Damage serves when no weapon is
    // passed.
    if (victim) victim->OnHit(fixedType, owner, weapon ? weapon->Damage : Damage, hitPos, hitVector, defenceReduction);
}

void ThrownPower::PowerHit(HitEntity* victim, const platform::Vector3& at) {
    // Resolved at the moment of impact, so the damage and the aftermath name the same owner.
    currentOwner = PowerOwner(*this, player.get());
    platform::Debug::Log("component");
    InflictDamageEvent(this, currentOwner.get(), victim, at, platform::Vector3::zero(), DefenceIgnorance);
    PowerHitAftermath(*this, currentOwner.get(), victim, at);
}

void ThrownPower::OnTriggerEnter(platform::Collider* other) {
    platform::GameObject* o = other ? other->gameObject() : nullptr;
    if (!o) return;
    platform::Debug::Log(std::to_string(o->layer()));
    if (!ThrownPowerStopsAt(o->layer())) return;
    platform::Debug::Log(o->name());
    HitEntity* victim = o->GetComponent<HitEntity>();
    // An object tagged Player takes no damage, yet on a stopping layer it still uses up the
    // projectile below.
    if (victim && !o->CompareTag("Player")) PowerHit(victim, o->transform()->position());
    platform::Object::Destroy(gameObject());
}

}  // namespace Game::Weapons

void NetThrowController::OnTriggerEnter(platform::Collider* other) {
    platform::GameObject* o = other ? other->gameObject() : nullptr;
    if (!o) return;
    platform::Debug::Log(std::to_string(o->layer()));
    // Layer 15 is passed through here, although it stops a ThrownPower; every other layer destroys
    // this object.
    if (o->layer() == 15) return;
    platform::Debug::Log(o->name());
    platform::Object::Destroy(gameObject());
}
