#pragma once
// A fighting NPC's weapons: a pooled weapon set hung on the NPC's hands, one weapon of it in hand,
// switched between ranged and melee on request; the attack state of each frame; and the damage the
// weapons report, applied with the NPC as the attacker. Two behaviours on the NPC's attack states
// fire the weapon at the right moment of the animation.
#include <vector>

#include "platform/anim/StateBehaviour.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/AttackState.h"
#include "player/HitEntity.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponTypes.h"

class BaseNPC;
class SmartHumanoidWeaponController;

// On a pooled weapon-set template: the set's weapons are its children, under the two hand holders.
class WeaponForSmartHumanoidNPC : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> RightHandWeaponPlaceholder;
    platform::Ref<platform::GameObject> LeftHandWeaponPlaceholder;
    std::vector<platform::Ref<Weapon>> weaponsInCase;
    // Each ranged weapon's reserve at first use (0 for the others): a pooled set comes back refilled.
    std::vector<int> weaponsStartAmmo;
    platform::Ref<SmartHumanoidWeaponController> currentWeaponController;

    void Init(BaseNPC* npc, SmartHumanoidWeaponController* controller);
    void DeInit();
    void WeaponsInitialize();
    // Hangs the holder at the target's origin.
    static void MovePlaceholder(platform::GameObject* placeholder, platform::Transform* target);

private:
    bool collected = false;
};


class SmartHumanoidWeaponController : public platform::GameBehaviour {
public:
    bool DebugLog = false;
    platform::Ref<platform::AudioSource> WeaponAudio;
    std::vector<platform::Ref<Weapon>> Weapons;

    struct AttackTargetParameters {
        enum class Method { None = 0, AttackEntity = 1 } AttackMethod = Method::None;
        platform::Ref<HitEntity> Victim;
    } attackTargetParameters;

    void Init(BaseNPC* npc);
    void DeInit();
    void OnEnable() override;
    void Update() override;

    ::AttackState UpdateAttackState(bool attack);
    bool ActivateWeaponByType(WeaponArchetype archetype);
    void ChangeWeapon(Weapon* w);
    bool CheckCurrentWeaponAmmoExist() const;
    Weapon* CurrentWeapon() const { return currentWeapon.get(); }
    // The archetype of the weapon in hand; Melee with an empty hand.
    WeaponArchetype CurrentArchetype() const;
    void Attack(HitEntity* entity);
    void AttackWithWeapon();
    void InvokedAttack() { AttackWithWeapon(); }
    void MeleeWeaponAttack(int attackState);
    // A gun in hand with an empty cartridge is loaded at once when the NPC wakes.
    void CheckReloadOnWakeUp();
    void HideWeapon();
    void ShowWeapon();

    HitEntity* ControllerOwner() const { return controllerOwner.get(); }
    WeaponForSmartHumanoidNPC* CurrentSet() const { return currentInitedWeapons.get(); }

private:
    void TakeWeapon(Weapon* w);
    void PutAway();
    void OnAttackPerformed(Weapon* w);
    void OnDamage(Weapon* w, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos, const platform::Vector3& hitVector,
                  float defenceReduction);
    void OnRechargeStarted(Weapon* w);

    platform::Ref<HitEntity> controllerOwner;
    platform::Ref<WeaponForSmartHumanoidNPC> usingWeapons;
    platform::Ref<WeaponForSmartHumanoidNPC> currentInitedWeapons;
    platform::Ref<Weapon> currentWeapon;
    ::AttackState attackState;
};

// On an NPC's shooting states: one shot per shooting cycle, the cycle lasting the weapon's attack delay.
class NPCShootingAssistant : public platform::StateBehaviour {
public:
    platform::Ref<SmartHumanoidWeaponController> weaponController;
    bool shooted = false;
    void OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
    void OnStateUpdate(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
};

// On an NPC's melee states: one blow per visit of the state.
class NPCMeleeHitAssistant : public platform::StateBehaviour {
public:
    platform::Ref<SmartHumanoidWeaponController> weaponController;
    int meleeAttackState = -2;
    bool hitted = false;
    void OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
    void OnStateUpdate(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
};

// The weapon controller of the combat controller now driving the NPC whose animator this is.
SmartHumanoidWeaponController* FindNpcWeaponController(platform::Animator* animator);
