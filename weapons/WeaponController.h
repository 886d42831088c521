#pragma once
// The component on every armed character that owns its weapons: the typed slots, the one current
// weapon whose notifications it holds, the attack requests it records and fires, and the damage it
// applies to the victims of the current weapon's hits.
#include <string>
#include <vector>

#include "platform/anim/StateBehaviour.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "weapons/WeaponSet.h"

class RangedWeapon;
namespace Game::Items {
class GameItemWeapon;
}

class WeaponController : public platform::GameBehaviour {
public:
    bool DebugLog = false;
    platform::Ref<platform::AudioSource> AudioSource;
    platform::Ref<HitEntity> Owner;
    platform::Ref<platform::Text> AmmoText;
    platform::Ref<platform::Image> WeaponImage;
    platform::Ref<platform::Image> ControllerWeaponImage;
    std::vector<platform::Ref<Weapon>> Weapons;
    ::WeaponSet WeaponSet;

    Weapon* CurrentWeapon() const { return currentWeapon.get(); }
    int CurrentSlotIndex() const { return currentSlotIndex; }
    const ::AttackTargetParameters& AttackTargetParameters() const { return attackTargetParameters; }
    float MeleeWeaponDamageMultipler() const { return meleeWeaponDamageMultipler; }

    void Initialization();
    // Leaves the current weapon (also when the game quits).
    virtual void Deinitialization();

    // Attack requests (the player step, the humanoid's attack); ignored without a current weapon.
    void Attack();
    void Attack(HitEntity* victim);
    void Attack(const platform::Vector3& direction);
    // Fires the recorded request with the current weapon (the attack state's behaviour).
    void AttackWithWeapon();
    void MeleeWeaponAttack(int attackState);

    void ChooseSlot(int index);
    void ActivateFists();
    // The item ID the loadout held for the slot before (0 for none), or -1 when refused.
    int EquipWeapon(Game::Items::GameItemWeapon* item, int slotIndex, bool temporary);
    void UnEquipWeapon(int slotIndex);
    static WeaponSlotTypes GetTargetSlot(const Weapon* weapon);
    bool WeaponSlotIsEmpty(int index) const { return WeaponSet.SlotIsEmpty(index); }
    void LockWeponSet() { WeaponSet.Locked = true; }
    void UnlockWeponSet() { WeaponSet.Locked = false; }

    void HideWeapon();
    void ShowWeapon();
    void UpdatePlayerStats();
    void UpdateAmmoText();
    void UpdateAmmoText(RangedWeapon* weapon);
    void CheckReloadOnWakeUp();
    bool CheckIsThisWeaponControllerWeapon(const Weapon* weapon) const { return weapon && weapon == currentWeapon.get(); }
    void Aim() {}
    void Hold() {}

    // The alternative weapon list (only the humanoid archetype switch uses it).
    void SwitchWeapon(bool right);
    Weapon* GetWeapon(const std::string& name) const;
    bool ActivateWeaponByType(WeaponArchetype archetype);
    void AddWeaponInList(Weapon* weapon);
    void RemoveWeaponFromList(Weapon* weapon);
    void LostCurrentWeapon() {}

    // The notification handlers the current weapon is given.
    void OnInflictDamage(Weapon* weapon, HitEntity* owner, HitEntity* victim, const platform::Vector3& hitPos,
                         const platform::Vector3& hitVector, float defenceReduction);
    void OnPerformAttack(Weapon* weapon);
    void OnAmmoChanged(Weapon* weapon);
    void OnRechargeStarted(Weapon* weapon);

    void OnDestroy() override;

private:
    void InitWeapon();
    void DeInitWeapon();
    void MakeListWeaponCurrent(int index);
    void OnExitToMenu();
    // The refusal of an index outside the set, with an error line; true when refused.
    bool RefuseSlotIndex(int index, const char* operation) const;

    platform::Ref<Weapon> currentWeapon;
    int currentSlotIndex = 0;
    int currentWeaponIndex = 0;
    ::AttackTargetParameters attackTargetParameters;
    platform::Ref<::Player> player;
    float meleeWeaponDamageMultipler = 1.0f;
    bool exitHandlerAdded = false;
};

// On the attack states: fires the controller's recorded attack when the state begins and, past 0.9
// of its normalised time, on every update; the weapon's own cooldown decides which calls shoot.
class ShootingAssistant : public platform::StateBehaviour {
public:
    platform::Ref<WeaponController> weaponController;
    bool shooted = false;

    void OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
    void OnStateUpdate(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
};
