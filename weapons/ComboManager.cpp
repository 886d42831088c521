/*
 * Counts kills that follow each other within a time window, over all weapons and per weapon, and
 * raises events for listeners. Kills arrive from the entity registry in ComboCount, which picks
 * the weapon, updates both counters and invokes the events; Update closes the window when it runs
 * out, and the player's death closes it early. Both counters share previousKillTime and
 * previousWeapon, so resetting either one also forgets the last weapon.
 */
#include "weapons/ComboManager.h"

#include <algorithm>

#include "frontend/QualityManager.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponController.h"

using platform::Debug;
using platform::Time;
using Game::Shop::WeaponNameList;

platform::Ref<ComboManager> ComboManager::instance;

ComboManager* ComboManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<ComboManager>();
    return instance.get();
}

float ComboManager::AutoMaxTime(float mult, int pedestrianDensity) {
    // Zero density returns early to avoid a division by zero. The division below is between
    // integers: a density of 40 gives 90 / 40 = 2 before mult is applied, and a density above 90
    // gives 0.
    if (pedestrianDensity == 0) return 0.0f;
    return mult * static_cast<float>(90 / pedestrianDensity);
}

std::string ComboManager::WeaponName(WeaponNameList name) {
    const platform::EnumMember* m = platform::TypeOf<WeaponNameList>().FindEnumValue(static_cast<int64_t>(name));
    return m ? m->name : std::to_string(static_cast<int>(name));
}

void ComboManager::Start() {
    if (!instance) instance = this;
    if (DebugLog) Debug::Log("Combo manager started");
    EntityManager::Instance().PlayerKillEvent.AddUnique(
        EntityManager::PlayerKill::Handler::Bind(this, &ComboManager::ComboCount));
    if (PlayerDieManager* die = PlayerDieManager::Instance()) {
        die->PlayerDiedEvent.AddUnique(PlayerDieManager::PlayerDied::Handler::Bind(this, &ComboManager::OnPlayerDie));
        // Remembered so that OnDestroy looks for the die manager only when there is a handler to
        // take off.
        subscribedToDeaths_ = true;
    }
    player = PlayerInteractionsManager::Player();
    if (player) weaponController = player->WeaponController();
    // The calculated window replaces the value set on the component. Counting uses the private
    // copy taken next, so a later change to MaxTimeBetweenKills does not reach it.
    if (AutoCalculateMaxTime) MaxTimeBetweenKills = AutoMaxTime(AutoCalculateMult, Game::GlobalComponent::Quality::QualityManager::CountPedestrians());
    maxTimeBetweenKills = MaxTimeBetweenKills;
    if (ComboPanel && ComboMeterText && ComboMeterSlider)
        SetMeterActive(false);
    else
        Debug::LogWarning("Some components of ComboManager was NOT be seted. It's may cause some problems.");
}

void ComboManager::OnDestroy() {
    // Both handlers are bound to this object, so they have to come off before it is gone.
    EntityManager::Instance().PlayerKillEvent.Remove(
        EntityManager::PlayerKill::Handler::Bind(this, &ComboManager::ComboCount));
    if (subscribedToDeaths_)
        if (PlayerDieManager* die = PlayerDieManager::Instance())
            die->PlayerDiedEvent.Remove(PlayerDieManager::PlayerDied::Handler::Bind(this, &ComboManager::OnPlayerDie));
    // Another manager may hold the slot; only the holder clears it.
    if (instance.get() == this) instance = nullptr;
}

void ComboManager::ComboCount(HitEntity* enemy) {
    // Destroyed vehicles are entities too, but they do not count towards a combo.
    if (!enemy || dynamic_cast<Game::Vehicle::VehicleStatus*>(enemy)) return;
    const float gap = Time::time() - previousKillTime;
    WeaponNameList w = WeaponNameList::None;
    // A kill counts inside the window, or when no previous weapon is known. The second case is the
    // state after a reset and lets the first kill of a new combo through however long the gap was.
    if (gap <= maxTimeBetweenKills || previousWeapon == WeaponNameList::None) {
        // The ability that made the kill comes first; the vehicle's gun and then the weapon in
        // hand are asked only while the answer is still None.
        w = enemy->KilledByAbillity;
        // From the seat of a vehicle the kill is the gun fired from it, not the hand weapon put away.
        if (w == WeaponNameList::None)
            if (Weapon* gun = VehicleGun()) w = gun->WeaponNameInList;
        if (w == WeaponNameList::None) {
            // The controller taken at start may belong to a body replaced since.
            if (!weaponController) {
                player = PlayerInteractionsManager::Player();
                if (player) weaponController = player->WeaponController();
            }
            if (weaponController)
                if (Weapon* current = weaponController->CurrentWeapon()) w = current->WeaponNameInList;
        }
        overallComboInfo.LastVictim = enemy;
        overallComboInfo.WeaponNameInList = w;
        ++overallComboInfo.ComboMultiplier;
        weaponComboInfo.WeaponNameInList = w;
        weaponComboInfo.LastVictim = enemy;
        // Another weapon restarts this count while the overall one goes on: pistol, pistol, rifle
        // gives weapon counts of 1, 2, 1 and overall counts of 1, 2, 3.
        weaponComboInfo.ComboMultiplier = w == previousWeapon ? weaponComboInfo.ComboMultiplier + 1 : 1;
    }
    // Stored only now, because the gap and the weapon comparison above need the values of the kill
    // before. Listeners called next already see the new window in TimeLeft.
    previousKillTime = Time::time();
    previousWeapon = w;
    OverallComboEvent.Invoke(overallComboInfo);
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    // While the player sits in a vehicle only the overall event is raised, although the weapon
    // counter has been updated as well.
    if (!interactions || !interactions->inVehicle) WeaponComboEvent.Invoke(weaponComboInfo);
    if (DebugLog) {
        const std::string name = enemy->gameObject() ? enemy->gameObject()->name() : std::string();
        Debug::Log(name + " killed. X" + std::to_string(overallComboInfo.ComboMultiplier) + " overallCOMBO by " +
                   WeaponName(overallComboInfo.WeaponNameInList));
        Debug::Log(name + " killed. X" + std::to_string(weaponComboInfo.ComboMultiplier) + " weaponCOMBO by " +
                   WeaponName(weaponComboInfo.WeaponNameInList));
    }
}

Weapon* ComboManager::VehicleGun() {
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    if (!interactions || !interactions->inVehicle) return nullptr;
    Game::Vehicle::DrivableVehicle* vehicle = interactions->LastDrivableVehicle.get();
    Weapon* gun = vehicle ? vehicle->LastFiredGun() : nullptr;
    // A gun without a list name counts as no gun, so ComboCount goes on to the weapon in hand.
    return gun && gun->WeaponNameInList != WeaponNameList::None ? gun : nullptr;
}

void ComboManager::Update() {
    // Strictly greater, to match ComboCount, where a kill exactly on the limit still counts.
    if (Time::time() - previousKillTime > maxTimeBetweenKills) ResetAllCombos();
    const float t = TimeLeft();
    // Zero in previousKillTime means that no window is running, so this block acts once per window
    // and then waits for the next kill.
    if (t <= 0.001f && previousKillTime != 0.0f) {
        UpdateComboMeter(0, "", true);
        previousKillTime = 0.0f;
    }
    if (platform::Slider* slider = ComboMeterSlider.get())
        if (slider->gameObject()->activeInHierarchy() && maxTimeBetweenKills > 0.0f)
            slider->SetValueWithoutNotify(t / maxTimeBetweenKills);
}

void ComboManager::OnPlayerDie(float) { ResetAllCombos(); }

void ComboManager::ResetAllCombos() {
    UpdateComboMeter(0, "", true);
    ResetWeaponCombo();
    ResetOverallCombo();
}

void ComboManager::ResetWeaponCombo() {
    weaponComboInfo.WeaponNameInList = WeaponNameList::None;
    weaponComboInfo.ComboMultiplier = 0;
    previousWeapon = WeaponNameList::None;
}

void ComboManager::ResetOverallCombo() {
    overallComboInfo.WeaponNameInList = WeaponNameList::None;
    overallComboInfo.ComboMultiplier = 0;
    previousWeapon = WeaponNameList::None;
}

float ComboManager::KillingDellay() const { return Time::time() - previousKillTime; }

float ComboManager::TimeLeft() const {
    return std::max(previousKillTime + maxTimeBetweenKills - Time::time(), 0.0f);
}

// Uses all three meter parts without a check, so a caller must test them first, as Start and
// UpdateComboMeter do.
void ComboManager::SetMeterActive(bool on) {
    ComboPanel->SetActive(on);
    ComboMeterText->gameObject()->SetActive(on);
    ComboMeterSlider->gameObject()->SetActive(on);
}

void ComboManager::UpdateComboMeter(int comboMult, const std::string& weaponName, bool turnOff) {
    if (!ComboPanel || !ComboMeterText || !ComboMeterSlider) return;
    if (DebugLog) Debug::Log("Обновляю стату на экране.");
    if (turnOff) {
        SetMeterActive(false);
        ComboMeterText->set_text("");
    } else {
        // The cooldown holds back only updates that show the meter; hiding it goes through at
        // once.
        if (Time::time() - previousComboMeterUpdateTime < ComboMeterUpdateCooldown) return;
        SetMeterActive(true);
        ComboMeterText->set_text("X" + std::to_string(comboMult) + " COMBO with " + weaponName);
    }
    previousComboMeterUpdateTime = Time::time();
}

void ComboManager::BaseComboEffect::StartEffect(ComboInfo& comboInfo) {
    // Set before the plain start, so that it already finds the combo's count in place.
    if (MultAsStackCount) currStacks = comboInfo.ComboMultiplier;
    StartEffect();
}

void ComboManager::BaseComboEffect::StopEffect(ComboInfo&) { StopEffect(); }

void CombosPlaceholder::Start() {
    if (ComboManager* manager = ComboManager::Instance()) transform()->SetParent(manager->transform(), true);
}
