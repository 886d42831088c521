/*
 * Casts a ray forward on each update and applies a power hit to the entity it meets within
 * MaxLength. PowerHit settles the owner, deals the damage through InflictDamageEvent and then runs
 * the shared aftermath. The Attack overloads only write to the log.
 */
#include "weapons/FlameController.h"

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "weapons/PowerHit.h"

void FlameController::Attack(HitEntity*) { platform::Debug::Log("owner"); }
void FlameController::Attack(HitEntity*, const platform::Vector3&) { platform::Debug::Log("direction"); }
void FlameController::Attack(HitEntity*, HitEntity*) { platform::Debug::Log("victim"); }

void FlameController::InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                                         const platform::Vector3& hitVector, float defenceReduction) {
    // Damage comes from the weapon passed in, or from this object's own value when there is none.
    if (victim) victim->OnHit(DamageType::Energy, owner, weapon ? weapon->Damage : Damage, hitPos, hitVector, defenceReduction);
}

void FlameController::PowerHit(HitEntity* victim, const platform::Vector3& at) {
    // Resolved first, because the damage and the aftermath are both credited to this owner.
    currentOwner = Game::Weapons::PowerOwner(*this, player.get());
    platform::Debug::Log("component");
    InflictDamageEvent(this, currentOwner.get(), victim, at, platform::Vector3::zero(), DefenceIgnorance);
    Game::Weapons::PowerHitAftermath(*this, currentOwner.get(), victim, at);
}

void FlameController::Update() {
    platform::Transform* t = transform();
    platform::RaycastHit hit;
    if (!platform::Physics::Raycast(t->position(), t->forward(), hit, MaxLength, layer)) return;
    platform::Collider* c = hit.collider();
    // Only the struck collider's own object is searched, so an entity held by a parent is not
    // found.
    HitEntity* victim = c && c->gameObject() ? c->gameObject()->GetComponent<HitEntity>() : nullptr;
    if (victim) PowerHit(victim, hit.point());
}
