/*
 * Carries a melee swing from its choice to its hits. GetMeleeAttackState picks a swing once the
 * cooldown is over, and MeleeHitAssistant reports the playing animation state to the body's
 * WeaponController. MeleeAttack then starts two timed routines that open and close the swing's
 * MeleeDamageTrigger, which turns what it touches into an entity and reports it through the
 * weapon's InflictDamageEvent. SetUp records the unscaled delay and clip lengths that later speed
 * changes divide, so it must come before them.
 */
#include "weapons/MeleeWeapon.h"

#include "foundation/GameManager.h"
#include "npc/BodyPartDamageReciever.h"
#include "npc/FactionsManager.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollStatus.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "weapons/WeaponController.h"

using platform::Vector3;
using Game::Character::Stats::StatsList;

// ---- MeleeDamageTrigger

MeleeDamageTrigger::MeleeDamageTrigger() { hitedObjectsList.reserve(8); }

// The owner, parent weapon and hit list are left out, so a copy must go through Init before its
// hits can be credited to anyone.
MeleeDamageTrigger::MeleeDamageTrigger(const MeleeDamageTrigger& o)
    : GameBehaviour(o), DebugLog(o.DebugLog), DamageTrigger(o.DamageTrigger), Damage(o.Damage) {
    hitedObjectsList.reserve(8);
}

void MeleeDamageTrigger::Init(MeleeWeapon* weapon) {
    if (!DamageTrigger) DamageTrigger = GetComponent<platform::Collider>();
    // Looked up through the parents, so the trigger must already be attached under its entity.
    owner = GetComponentInParent<HitEntity>();
    parentWeapon = weapon;
}

void MeleeDamageTrigger::SetAttackStatus(bool open) {
    if (DamageTrigger) DamageTrigger->set_enabled(open);
    if (open) hitedObjectsList.clear();
}

bool MeleeDamageTrigger::IsOpen() const { return DamageTrigger && DamageTrigger->enabled(); }

void MeleeDamageTrigger::OnTriggerEnter(platform::Collider* other) {
    if (!other || !IsOpen()) return;
    HitEntity* victim = other->gameObject()->GetComponent<HitEntity>();
    // Body parts and ragdoll bones stand for a whole entity. Swapping them before the list is
    // searched makes an arm and a leg touched in one swing count as one hit.
    if (auto* part = dynamic_cast<BodyPartDamageReciever*>(victim))
        victim = part->RerouteEntity.get();
    else if (auto* bone = dynamic_cast<RagdollDamageReciever*>(victim))
        victim = bone->RdStatus.get();
    // Tested after the swap, so the attacker's own limbs are ruled out too, as is a part that
    // leads to no entity.
    if (!victim || victim == owner.get()) return;
    for (const auto& done : hitedObjectsList)
        if (done.get() == victim) return;
    if (DebugLog && Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Boom");
    const Faction ownerFaction = owner ? owner->Faction : Faction::NoneFaction;
    // A friend is not remembered: it is tested again if it comes back in.
    if (Game::Factions::FactionsManager::Instance()->GetRelations(ownerFaction, victim->Faction) == Relations::Friendly) return;
    const Vector3 here = transform()->position();
    const Vector3 toAim = victim->transform()->position() + victim->NPCShootVectorOffset() - here;
    // A unit vector from the trigger to the victim's aim point: an offset of (3, 0, 4) has length
    // 5 and gives (0.6, 0, 0.8). If the points coincide there is no direction, and zero is passed
    // on.
    const Vector3 hitVector = toAim.magnitude() > 1e-5f ? toAim.normalized() : Vector3::zero();
    MeleeWeapon* weapon = parentWeapon.get();
    if (weapon && weapon->InflictDamageEvent) weapon->InflictDamageEvent(weapon, owner.get(), victim, here, hitVector, 0.0f);
    if (weapon) weapon->PlayHitSound(here);
    hitedObjectsList.emplace_back(victim);
}

// ---- MeleeWeapon

MeleeWeapon::MeleeWeapon() { Archetype = WeaponArchetype::Melee; }

MeleeWeapon::~MeleeWeapon() = default;

// The timers and the player are not copied: the handles belong to the original's running routines,
// and SetUp finds the player again.
MeleeWeapon::MeleeWeapon(const MeleeWeapon& o)
    : Weapon(o),
      MeleeType(o.MeleeType),
      MeleeAnimations(o.MeleeAnimations),
      animationRandom(o.animationRandom),
      meleeWeaponPlayerAttackSpeed(o.meleeWeaponPlayerAttackSpeed),
      baseDelay(o.baseDelay),
      animationsLength(o.animationsLength) {
    // The set-up of the first draw in play fills these: their room comes with the copy.
    animationsLength.reserve(MeleeAnimations.size());
    timers.reserve(MeleeAnimations.size());
}

void MeleeWeapon::SetUp() {
    Weapon::SetUp();
    Archetype = WeaponArchetype::Melee;
    // Set-up may run inside the first Init, before the owner is known: look it up the same way.
    HitEntity* owner = WeaponOwner();
    if (!owner) {
        owner = GetComponentInParent<HitEntity>();
        if (auto* part = dynamic_cast<BodyPartDamageReciever*>(owner)) owner = part->RerouteEntity.get();
    }
    player = dynamic_cast<::Player*>(owner);
    // Must be recorded before UpdateDelay overwrites the weapon's own numbers, because each
    // scaling divides these and not the previous result.
    animationsLength.clear();
    for (const MeleeAnim& a : MeleeAnimations) animationsLength.push_back(a.AnimationLength);
    baseDelay = AttackDelay;
    timers.assign(MeleeAnimations.size(), SwingTimers{});
    for (MeleeAnim& a : MeleeAnimations) {
        if (MeleeDamageTrigger* t = a.DamageTrigger.get()) {
            t->Init(this);
            t->Damage = Damage;
            t->SetAttackStatus(false);
        }
    }
    if (::Player* p = player.get()) {
        const float speed = p->stats.GetPlayerStat(StatsList::MeleeWeaponAttackSpeed);
        // This is the starting mark for UpdateStats, which afterwards accepts only a higher speed.
        meleeWeaponPlayerAttackSpeed = speed;
        UpdateDelay(speed);
    }
}

void MeleeWeapon::UpdateDelay(float attackSpeed) {
    // A speed of 0 would make every swing endless; such a stat leaves the weapon as it is.
    if (!IsSetUp() || attackSpeed <= 0.0f) return;
    // A base delay of 0.6 at speed 1.5 becomes 0.4, and a clip of 1.2 seconds becomes 0.8.
    // Starting from the recorded base keeps repeated calls from compounding.
    AttackDelay = baseDelay / attackSpeed;
    for (size_t i = 0; i < MeleeAnimations.size() && i < animationsLength.size(); ++i)
        MeleeAnimations[i].AnimationLength = animationsLength[i] / attackSpeed;
}

void MeleeWeapon::UpdateStats(Player* p) {
    if (!p) return;
    const float speed = p->stats.GetPlayerStat(StatsList::MeleeWeaponAttackSpeed);
    // If the stat rises from 1 to 1.5 and falls back to 1, the weapon stays at 1.5.
    if (speed > meleeWeaponPlayerAttackSpeed) {
        UpdateDelay(speed);
        meleeWeaponPlayerAttackSpeed = speed;
    }
}

void MeleeWeapon::SetDamage(float newDamage) {
    Damage = newDamage;
    for (MeleeAnim& a : MeleeAnimations)
        if (a.DamageTrigger) a.DamageTrigger->Damage = newDamage;
}

void MeleeWeapon::Init() {
    Weapon::Init();
    for (MeleeAnim& a : MeleeAnimations) {
        if (MeleeDamageTrigger* t = a.DamageTrigger.get()) {
            // Closed before the object is activated, so it cannot come back with its window open.
            // The activation undoes what DeInit did when the weapon was put away.
            t->SetAttackStatus(false);
            t->gameObject()->SetActive(true);
            t->Damage = Damage;
        }
    }
}

void MeleeWeapon::DeInit() {
    // The timers go first, so no pending open can undo the closing. CloseTriggers then also
    // reaches swings that have no timer entry and deactivates the objects.
    CancelSwing();
    CloseTriggers(true);
}

void MeleeWeapon::OnDisable() {
    // A weapon switched off or deactivated mid-swing must not leave a trigger open for later.
    CancelSwing();
}

void MeleeWeapon::CloseTriggers(bool deactivate) {
    for (MeleeAnim& a : MeleeAnimations) {
        if (MeleeDamageTrigger* t = a.DamageTrigger.get()) {
            t->SetAttackStatus(false);
            if (deactivate) t->gameObject()->SetActive(false);
        }
    }
}

void MeleeWeapon::CancelSwing(MeleeAttackState state) {
    // Bounded by both lists, since timers is sized separately and may be shorter before SetUp.
    for (size_t i = 0; i < MeleeAnimations.size() && i < timers.size(); ++i) {
        if (state != MeleeAttackState::None && MeleeAnimations[i].AnimationState != state) continue;
        StopRoutine(timers[i].open);
        StopRoutine(timers[i].close);
        timers[i] = SwingTimers{};
        if (MeleeDamageTrigger* t = MeleeAnimations[i].DamageTrigger.get()) t->SetAttackStatus(false);
    }
}

MeleeAttackState MeleeWeapon::GetMeleeAttackState() {
    // Idle means the cooldown is still running, None that there is no swing to offer. With a delay
    // of 0.5 and the last attack at 10.0, a call at 10.3 gives Idle and one at 10.5 may pick.
    if (AttackDelay > platform::Time::time() - lastAttackTime) return MeleeAttackState::Idle;
    if (MeleeAnimations.empty()) return MeleeAttackState::None;
    // Choosing starts no timer and no cooldown; both wait until MeleeAttack receives the state.
    animationRandom = platform::Random::Range(0, static_cast<int>(MeleeAnimations.size()));
    return MeleeAnimations[static_cast<size_t>(animationRandom)].AnimationState;
}

MeleeAttackState MeleeWeapon::GetMeleeAttackState(MeleeLimb limb) {
    if (limb == MeleeLimb::Any) return GetMeleeAttackState();
    if (AttackDelay > platform::Time::time() - lastAttackTime) return MeleeAttackState::Idle;
    // Kicks are the swings numbered from LowKickLeft1 up to the ground smash.
    auto matches = [limb](MeleeAttackState s) {
        const int v = static_cast<int>(s);
        const bool foot = v >= static_cast<int>(MeleeAttackState::LowKickLeft1) && v < static_cast<int>(MeleeAttackState::GroundSmash);
        // Negative states match neither limb. All others outside the kick range count as arm
        // swings, the ground smash included.
        return v >= 0 && (limb == MeleeLimb::Foot) == foot;
    };
    int count = 0;
    for (const MeleeAnim& a : MeleeAnimations) count += matches(a.AnimationState) ? 1 : 0;
    if (count == 0) return MeleeAttackState::None;
    // Draws among the matches only, then counts down to the chosen one. If entries 1, 3 and 4
    // match and the pick is 1, entry 1 lowers it to 0 and entry 3 is taken.
    int pick = platform::Random::Range(0, count);
    for (size_t i = 0; i < MeleeAnimations.size(); ++i)
        if (matches(MeleeAnimations[i].AnimationState) && pick-- == 0) {
            animationRandom = static_cast<int>(i);
            return MeleeAnimations[i].AnimationState;
        }
    return MeleeAttackState::None;
}

platform::Routine MeleeWeapon::SetTriggerAfter(MeleeDamageTrigger* trigger, float seconds, bool open) {
    // The routine outlives this call, so it holds a Ref across the wait and tests it afterwards,
    // in case the trigger has been destroyed.
    platform::Ref<MeleeDamageTrigger> link = trigger;
    co_await platform::WaitForSeconds(seconds);
    if (MeleeDamageTrigger* t = link.get()) t->SetAttackStatus(open);
}

void MeleeWeapon::MeleeAttack(int attackState) {
    if (!isActiveAndEnabled()) return;
    // Covers an animation list whose size changed since SetUp; the handles of the entries that
    // remain are kept.
    if (timers.size() != MeleeAnimations.size()) timers.resize(MeleeAnimations.size());
    for (size_t i = 0; i < MeleeAnimations.size(); ++i) {
        MeleeAnim& a = MeleeAnimations[i];
        // The loop goes on after a match, so entries that share a state all swing, and each raises
        // PerformAttackEvent.
        if (static_cast<int>(a.AnimationState) != attackState) continue;
        lastAttackTime = platform::Time::time();
        // A new swing of the same kind replaces one still running, so its late close cannot cut
        // the new window short.
        StopRoutine(timers[i].open);
        StopRoutine(timers[i].close);
        if (MeleeDamageTrigger* t = a.DamageTrigger.get()) {
            // A clip of 1 second opens its trigger at 0.2 and closes it at 1.0. The length is read
            // now, so a speed change during the swing does not move these two times.
            timers[i].open = StartRoutine(SetTriggerAfter(t, a.AnimationLength / 5.0f, true));
            timers[i].close = StartRoutine(SetTriggerAfter(t, a.AnimationLength, false));
        }
        if (PerformAttackEvent) PerformAttackEvent(this);
    }
    // Sounds for a player's attack even when no swing matched and nothing was hit.
    if (::Player* p = player.get()) EntityManager::Instance().OverallAlarm(p, nullptr, transform()->position(), AlarmRange);
}

// ---- MeleeHitAssistant

void MeleeHitAssistant::OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot&, int) {
    // Zero marks a visit whose swing has not been sent; OnStateUpdate sets 1, so later frames send
    // nothing.
    previousInteger = 0;
    if (!animator) return;
    // Kept from entry on, because the parameter may have changed by the time OnStateExit must
    // cancel this same swing.
    meleeAttackState = animator->GetInteger("Melee");
    if (!weaponController) weaponController = animator->GetComponent<WeaponController>();
    if (!weaponController && Game::Managers::GameManager::ShowDebugs) platform::Debug::LogError("Can't find WeaponController");
}

void MeleeHitAssistant::OnStateUpdate(platform::Animator*, const platform::AnimatorStateSnapshot&, int) {
    if (previousInteger != 0) return;
    previousInteger = 1;
    if (WeaponController* c = weaponController.get()) c->MeleeWeaponAttack(meleeAttackState);
}

void MeleeHitAssistant::OnStateExit(platform::Animator*, const platform::AnimatorStateSnapshot&, int) {
    // Left before the swing ended (a hit, a fall, another action): its window closes with it.
    WeaponController* c = weaponController.get();
    // Still 0 means the state was left before its first update, so no swing was sent.
    if (!c || previousInteger == 0) return;
    if (auto* melee = dynamic_cast<MeleeWeapon*>(c->CurrentWeapon())) melee->CancelSwing(static_cast<MeleeAttackState>(meleeAttackState));
}
