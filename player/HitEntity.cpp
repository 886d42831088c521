/*
 * Carries a hit from its raw amount to its consequences. OnHit cuts the damage by the defence,
 * records the blow, lowers the health and calls OnDie once nothing is left; both Die overloads
 * take the same road. OnDie raises the Dead flag, then tells the entity manager, the listeners and
 * the mission hub. While Dead is set further hits are ignored, until Initialization or Resurrect
 * clears the flag and registers the entity again.
 */
#include "player/HitEntity.h"

#include <algorithm>

#include "missions/GameEventManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Transform.h"
#include "player/EntityManager.h"
#include "weapons/HitEffects.h"

using platform::Vector3;

HitEntity::HitEntity() {
    Health.Name = "Health";
    Health.Max = 100.0f;
    Health.RegenPerSecond = 0.0f;
}

// Listeners were added to the original at run time; a copy starts without them.
HitEntity::HitEntity(const HitEntity& o)
    : platform::GameBehaviour(o),
      Faction(o.Faction),
      MainCollider(o.MainCollider),
      HitEffect(o.HitEffect),
      Immortal(o.Immortal),
      LastHitVector(o.LastHitVector),
      LastDamage(o.LastDamage),
      LastHitOwner(o.LastHitOwner),
      LastDamageType(o.LastDamageType),
      IsInWater(o.IsInWater),
      Health(o.Health),
      Dead(o.Dead),
      KilledByAbillity(o.KilledByAbillity),
      Defence(o.Defence),
      ExperienceForAKill(o.ExperienceForAKill),
      NpcShootVectorOffset(o.NpcShootVectorOffset),
      IsDebug(o.IsDebug) {}

Vector3 HitEntity::NPCShootVectorOffset() const {
    platform::Transform* t = transform();
    return t->right() * NpcShootVectorOffset.x + t->up() * NpcShootVectorOffset.y + t->forward() * NpcShootVectorOffset.z;
}

void HitEntity::Awake() { Defence.Init(10); }

const ::Defence& HitEntity::DefenceRecord() const {
    const HitEntity* owner = defenceOwner_.get();
    return owner ? owner->Defence : Defence;
}

void HitEntity::Initialization(bool setUpHealth) {
    Dead = false;
    // Listeners of an earlier life are dropped here, so subscribe to DiedEvent after this call.
    // Resurrect keeps them.
    DiedEvent.Clear();
    if (setUpHealth) Health.Setup();
    EntityManager::Instance().Register(this);
    LastDamageType = DamageType::Instant;
}

void HitEntity::Resurrect() {
    if (!Dead) return;
    Health.Setup();
    Dead = false;
    EntityManager::Instance().Register(this);
    ResurrectedEvent.Invoke();
}

// Twice the current health still kills through a defence that absorbs half: 80 health gives 160
// damage, of which 80 arrives.
void HitEntity::Die() { OnHit(DamageType::Instant, nullptr, 2.0f * Health.Current, Vector3::zero(), Vector3::zero(), 0.0f); }

void HitEntity::Die(HitEntity* lastHitOwner) {
    OnHit(DamageType::Instant, lastHitOwner, 2.0f * Health.Current, Vector3::zero(), Vector3::zero(), 0.0f);
}

void HitEntity::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos, const Vector3& hitVector,
                      float defenceReduction) {
    if (Dead) return;
    // A hit never heals: a negative (or undefined) amount is recorded and shown as a hit of no damage.
    if (!(damage >= 0.0f)) damage = 0.0f;
    // The defence is a fraction of the damage: 40 damage against 0.5 with a reduction of 0.2
    // leaves 40 - 0.3 * 40 = 28. A reduction larger than the defence counts as no defence.
    float d = DefenceRecord().GetValue(damageType);
    LastHitVector = hitVector;
    LastHitOwner = owner;
    // Absorption above 100 % (designer data, summed defences) stops at no damage instead of healing.
    float effective = std::max(0.0f, damage - std::max(d - defenceReduction, 0.0f) * damage);
    LastDamage = effective;
    LastDamageType = damageType;
    // An immortal entity still records the hit and shows its effect, but loses no health and
    // raises no events.
    if (!Immortal) {
        Health.Change(-effective);
        OnHitEvent.Invoke(owner);
        if (Health.Current <= 0.0f) OnDie(damageType);
        // Raised after OnDie, so on a fatal hit these listeners already see Dead set, while
        // OnHitEvent listeners ran before it.
        DamageEvent.Invoke(effective, owner);
    }
    SpecifficEffect(hitPos);
}

void HitEntity::SpecifficEffect(const Vector3& hitPos) {
    using namespace Game::Character::Extras;
    switch (HitEffect) {
        case HitEffectType::Blood:
            if (BloodHitEffect* e = BloodHitEffect::Instance()) e->Emit(hitPos);
            break;
        case HitEffectType::Sparks:
            if (SparksHitEffect* e = SparksHitEffect::Instance()) e->Emit(hitPos);
            break;
    }
}

bool HitEntity::OnHealthPickUp(float hp) {
    if (!Dead && Health.Current < Health.Max) Health.Change(hp);
    return false;
}

void HitEntity::OnDieEventCaller() { OnDie(DamageType::Energy); }

void HitEntity::OnDie(DamageType damageType) {
    if (Dead) return;
    // Set before anyone is told, so a listener that hits this entity again cannot start a second
    // death.
    Dead = true;
    platform::Debug::Log("NPC Dead");
    EntityManager::Instance().OnDeath(this);
    DiedEvent.Invoke();
    // Without a mission hub (menus, tests) there is nobody to tell.
    if (auto* hub = Game::GlobalComponent::Qwest::GameEventManager::Instance())
        hub->Event.NpcKilledEvent(transform()->position(), Faction, this, LastHitOwner.get());
}
