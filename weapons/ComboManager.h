#pragma once
// The scene's kill-combo counter: kills made in quick succession are counted once over all weapons
// and once per weapon; listeners (the combo controllers, mission combo tasks) hear each count and
// show the combo meter, which the manager only runs down and hides.
#include <cstdint>
#include <string>

#include "economy/WeaponNameList.h"
#include "platform/core/Delegate.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "weapons/BaseBuff.h"
#include "weapons/WeaponController.h"

class ComboManager : public platform::GameBehaviour {
public:
    // One counter, changed in place and handed by reference to every listener.
    struct ComboInfo {
        Game::Shop::WeaponNameList WeaponNameInList = Game::Shop::WeaponNameList::None;
        int32_t ComboMultiplier = 0;
        // Not cleared by a reset.
        platform::Ref<HitEntity> LastVictim;
    };
    using ComboDelegate = platform::Delegate<void(ComboInfo&)>;

    // A combo effect: a timed buff, or an instant reward in the kinds that override the start.
    class BaseComboEffect : public BaseBuff {
    public:
        BaseComboEffect() {
            MaxStacks = 1;
            EffectDuration = 5.0f;
        }
        bool MultAsStackCount = false;
        // Ends its controller's other effects and blocks its combos for EffectDuration.
        bool IsFinisher = false;

        using BaseBuff::StartEffect;
        using BaseBuff::StopEffect;
        virtual void StartEffect(ComboInfo& comboInfo);
        virtual void StopEffect(ComboInfo& comboInfo);
    };

    bool DebugLog = false;
    float MaxTimeBetweenKills = 3.0f;
    // The C of Calculate is the Cyrillic capital Es in the stored name.
    bool AutoCalculateMaxTime = true;
    float AutoCalculateMult = 1.0f;
    platform::Ref<platform::GameObject> ComboPanel;
    platform::Ref<platform::Text> ComboMeterText;
    platform::Ref<platform::Slider> ComboMeterSlider;
    float ComboMeterUpdateCooldown = 0.01f;
    platform::Event<ComboInfo&> OverallComboEvent;
    platform::Event<ComboInfo&> WeaponComboEvent;

    // The cached manager, else the first in the scene.
    static ComboManager* Instance();

    ComboInfo& WeaponComboInfo() { return weaponComboInfo; }
    ComboInfo& OverallComboInfo() { return overallComboInfo; }
    float MaxTimeInForce() const { return maxTimeBetweenKills; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The kill handler of the entity registry.
    void ComboCount(HitEntity* enemy);
    void OnPlayerDie(float deathTime);
    void ResetAllCombos();
    void ResetWeaponCombo();
    void ResetOverallCombo();
    float KillingDellay() const;
    float TimeLeft() const;
    void UpdateComboMeter(int comboMult, const std::string& weaponName, bool turnOff);

    // 90 kills' worth of seconds shared out over the pedestrian density, in whole seconds.
    static float AutoMaxTime(float mult, int pedestrianDensity);
    static std::string WeaponName(Game::Shop::WeaponNameList name);

private:
    void SetMeterActive(bool on);
    // The gun with a weapon identity last fired from the vehicle the player sits in, or none.
    static Weapon* VehicleGun();

    platform::Ref<::Player> player;
    platform::Ref<::WeaponController> weaponController;
    Game::Shop::WeaponNameList previousWeapon = Game::Shop::WeaponNameList::None;
    float maxTimeBetweenKills = 3.0f;
    float previousKillTime = 0.0f;
    float previousComboMeterUpdateTime = 0.0f;
    ComboInfo weaponComboInfo, overallComboInfo;
    bool subscribedToDeaths_ = false;

    static platform::Ref<ComboManager> instance;
};

// Gathers combo effect objects placed elsewhere in the scene under the manager.
class CombosPlaceholder : public platform::GameBehaviour {
public:
    void Start() override;
};
