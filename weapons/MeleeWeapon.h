#pragma once
// Melee weapons (fists, knife, bat, axe). They do not aim: the body's animation plays a swing the
// weapon chose, a behaviour on the swing's state tells the weapon controller which swing runs, and
// the weapon opens that swing's hit trigger for the damaging part of the clip. Every non-friendly
// entity entering the open trigger is hit once per swing, reported through InflictDamageEvent.
#include <cstdint>
#include <vector>

#include "platform/anim/StateBehaviour.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "player/HitEntity.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponTypes.h"

class MeleeWeapon;
class Player;
class WeaponController;

// A trigger collider of the weapon or the body that deals a swing's hits.
class MeleeDamageTrigger : public platform::GameBehaviour {
public:
    bool DebugLog = false;
    platform::Ref<platform::Collider> DamageTrigger;
    float Damage = 0.0f;

    MeleeDamageTrigger();
    MeleeDamageTrigger(const MeleeDamageTrigger& o);

    void Init(MeleeWeapon* weapon);
    // Opening also forgets who the last swing hit.
    void SetAttackStatus(bool open);
    bool IsOpen() const;
    HitEntity* Owner() const { return owner.get(); }
    MeleeWeapon* ParentWeapon() const { return parentWeapon.get(); }

    void OnTriggerEnter(platform::Collider* other) override;

private:
    platform::Ref<HitEntity> owner;
    platform::Ref<MeleeWeapon> parentWeapon;
    // The entities hit in the current swing.
    std::vector<platform::Ref<HitEntity>> hitedObjectsList;
};

class MeleeWeapon : public Weapon {
public:
    enum class MeleeWeaponType : int32_t { Hand = 0, Knife = 1, DoubleHand = 2, BattleAxe = 3 };

    struct MeleeAnim {
        MeleeAttackState AnimationState = MeleeAttackState::None;
        platform::Ref<MeleeDamageTrigger> DamageTrigger;
        // The swing's clip length at attack speed 1 (scaled at run time).
        float AnimationLength = 0.0f;
    };

    static constexpr float AlarmRange = 5.0f;

    MeleeWeaponType MeleeType = MeleeWeaponType::Hand;
    std::vector<MeleeAnim> MeleeAnimations;
    int animationRandom = 0;
    float meleeWeaponPlayerAttackSpeed = 1.0f;
    float baseDelay = 0.0f;
    std::vector<float> animationsLength;
    platform::Ref<::Player> player;

    MeleeWeapon();
    MeleeWeapon(const MeleeWeapon& o);
    ~MeleeWeapon() override;

    void SetUp() override;
    void Init() override;
    void DeInit() override;
    // Melee attacks come only from the animation.
    void Attack(HitEntity*) override {}
    void Attack(HitEntity*, const platform::Vector3&) override {}
    void Attack(HitEntity*, HitEntity*) override {}

    MeleeAttackState GetMeleeAttackState();
    // A swing of the arms or of the feet only; None when the weapon has no such swing.
    MeleeAttackState GetMeleeAttackState(MeleeLimb limb);
    // Fires the swings of that animation state: each opens its trigger after a fifth of its length
    // and closes it at its end.
    virtual void MeleeAttack(int attackState);
    // Ends the running swings of that state (every swing with None): their timers stop and their
    // triggers close.
    void CancelSwing(MeleeAttackState state = MeleeAttackState::None);
    // A higher player attack speed shortens the swings and the delay; a lower one never slows them.
    virtual void UpdateStats(Player* player);
    void UpdateDelay(float attackSpeed);
    void SetDamage(float newDamage);

    void OnDisable() override;

private:
    struct SwingTimers {
        platform::RoutineHandle open, close;
    };
    platform::Routine SetTriggerAfter(MeleeDamageTrigger* trigger, float seconds, bool open);
    void CloseTriggers(bool deactivate);
    std::vector<SwingTimers> timers;
};

// On the melee animation states: fires one swing per visit of the state through the body's weapon
// controller, and ends it if the state is left first.
class MeleeHitAssistant : public platform::StateBehaviour {
public:
    platform::Ref<WeaponController> weaponController;
    int previousInteger = 0;
    int meleeAttackState = -2;

    void OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
    void OnStateUpdate(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
    void OnStateExit(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
};
