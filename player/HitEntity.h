#pragma once
// Everything that can be hurt: one damage path (OnHit), a health stat, a defence and the last-hit record.
#include "economy/WeaponNameList.h"
#include "npc/Faction.h"
#include "platform/core/Delegate.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/CharacterStat.h"
#include "player/DamageType.h"
#include "player/Defence.h"

class Collider;

class HitEntity : public platform::GameBehaviour {
public:
    enum class HitEffectType { Blood = 0, Sparks = 1 };

    using HealthChagedEvent = platform::Event<HitEntity*>;
    using AliveStateChagedEvent = platform::Event<>;
    using ApplyDamage = platform::Event<float, HitEntity*>;

    HitEntity();
    HitEntity(const HitEntity& other);

    ::Faction Faction = ::Faction::NoneFaction;
    platform::Ref<platform::Component> MainCollider;
    HitEffectType HitEffect = HitEffectType::Blood;
    bool Immortal = false;
    platform::Vector3 LastHitVector;
    float LastDamage = 0.0f;
    platform::Ref<HitEntity> LastHitOwner;
    ::DamageType LastDamageType = ::DamageType::Instant;
    bool IsInWater = false;
    Game::Character::Stats::CharacterStat Health;
    bool Dead = false;
    Game::Shop::WeaponNameList KilledByAbillity = Game::Shop::WeaponNameList::None;
    ::Defence Defence;
    float ExperienceForAKill = 100.0f;
    platform::Vector3 NpcShootVectorOffset;
    HealthChagedEvent OnHitEvent;
    AliveStateChagedEvent DiedEvent;
    AliveStateChagedEvent ResurrectedEvent;
    bool IsDebug = false;
    ApplyDamage DamageEvent;

    bool IsDead() const { return Dead; }

    // The defence hits on this entity are reduced by: its own, or the defence of the entity it
    // stands for (a seated driver for the player or the NPC at the wheel) while that one lives.
    const ::Defence& DefenceRecord() const;
    void UseDefenceOf(HitEntity* owner) { defenceOwner_ = owner == this ? nullptr : owner; }
    bool DeadByDamage(float damage) const { return damage >= Health.Current; }

    // The aim point offset in world axes of the entity's current rotation.
    platform::Vector3 NPCShootVectorOffset() const;
    void set_NPCShootVectorOffset(const platform::Vector3& v) { NpcShootVectorOffset = v; }

    void Awake() override;
    void Start() override {}
    virtual void Initialization(bool setUpHealth);
    virtual void Drowning(float waterHeight, float drowningDamageCounter) {}
    void Update() override {}
    void FixedUpdate() override {}
    virtual void Resurrect();
    virtual void Die();
    virtual void Die(HitEntity* lastHitOwner);
    virtual void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
                       const platform::Vector3& hitVector, float defenceReduction);
    virtual void SpecifficEffect(const platform::Vector3& hitPos);
    virtual bool OnHealthPickUp(float hp);
    virtual void OnDieEventCaller();
    virtual void OnDie(DamageType damageType);

private:
    platform::Ref<HitEntity> defenceOwner_;
};
