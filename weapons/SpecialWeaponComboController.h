#pragma once
// Starts combo effects when kills in a row reach designer thresholds: with one weapon (on the
// weapon's object) or with any (weapon-independent). A finisher ends the controller's other effects
// and holds its combos off for the finisher's duration.
#include <cstdint>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "weapons/ComboManager.h"

class Weapon;

class SpecialWeaponComboController : public platform::GameBehaviour {
public:
    struct ComboEffectTrigger {
        int32_t ComboTriggerMultiplier = 0;
        std::vector<platform::Ref<ComboManager::BaseComboEffect>> ComboEffects;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<ComboEffectTrigger>);
    };

    bool DebugLog = false;
    bool WeaponDependent = true;
    platform::Ref<Weapon> LinkedWeapon;
    std::vector<ComboEffectTrigger> comboEffectTriggers;
    bool comboAllowed = true;
    float stopCDTime = 0.0f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnCombo(ComboManager::ComboInfo& comboInfo);
    void StopAllEffects();
    void DisallowCombo(float cooldown);
    void OnPlayerDie(float deathTime);
    void OnPlayerEnterVehicle(bool isIn);

private:
    void HideMeter();
    // The controller the player tells of getting in and out: one at a time, the last to start.
    static platform::Ref<SpecialWeaponComboController> vehicleListener;
    platform::Ref<ComboManager> manager_;
    platform::Ref<platform::GameObject> player_;
};
