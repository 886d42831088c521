/*
 * Turns the combo reports of ComboManager into meter updates and effects. Start subscribes OnCombo
 * to one of the manager's two combo events, and OnCombo does its work only while comboAllowed is
 * true. A finisher or DisallowCombo closes that gate and records an end time in stopCDTime; Update
 * reopens it once that time is reached. The player's death or a vehicle change stops running
 * effects but leaves the gate and its timer alone.
 */
#include "weapons/SpecialWeaponComboController.h"

#include "platform/core/Log.h"
#include "platform/scene/Time.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerInteractionsManager.h"
#include "weapons/Weapon.h"

using platform::Debug;
using platform::Time;

platform::Ref<SpecialWeaponComboController> SpecialWeaponComboController::vehicleListener;

namespace {
using ComboHandler = platform::Event<ComboManager::ComboInfo&>::Handler;
using VehicleHandler = platform::Event<bool>::Handler;
}  // namespace

void SpecialWeaponComboController::Start() {
    if (ComboManager* manager = ComboManager::Instance()) {
        manager_ = manager;
        // The event is picked once, here. Changing WeaponDependent later alters the filter in
        // OnCombo but not the subscription.
        auto& event = WeaponDependent ? manager->WeaponComboEvent : manager->OverallComboEvent;
        event.AddUnique(ComboHandler::Bind(this, &SpecialWeaponComboController::OnCombo));
    }
    if (WeaponDependent && !LinkedWeapon) {
        LinkedWeapon = GetComponent<Weapon>();
        if (!LinkedWeapon) {
            // Update reopens the gate only for a nonzero stopCDTime, so this block has no end of
            // its own. Should a later DisallowCombo run out and lift it, OnCombo still turns away
            // a null weapon.
            comboAllowed = false;
            if (DebugLog) Debug::LogError("Не выставленно комбо-оружие! Комбо заблокированно!");
        }
    }
    if (PlayerDieManager* die = PlayerDieManager::Instance())
        die->PlayerDiedEvent.AddUnique(
            PlayerDieManager::PlayerDied::Handler::Bind(this, &SpecialWeaponComboController::OnPlayerDie));
    if (::Player* player = PlayerInteractionsManager::Player()) {
        // Set, not added: only the last controller to start hears the player get in and out.
        if (SpecialWeaponComboController* previous = vehicleListener.get())
            player->PlayerGetInOutVehicleEvent.Remove(
                VehicleHandler::Bind(previous, &SpecialWeaponComboController::OnPlayerEnterVehicle));
        player->PlayerGetInOutVehicleEvent.AddUnique(
            VehicleHandler::Bind(this, &SpecialWeaponComboController::OnPlayerEnterVehicle));
        vehicleListener = this;
        player_ = player->gameObject();
    }
}

void SpecialWeaponComboController::OnDestroy() {
    if (ComboManager* manager = manager_.get()) {
        // Both events are cleared because WeaponDependent is public and may no longer tell which
        // one Start chose.
        manager->WeaponComboEvent.Remove(ComboHandler::Bind(this, &SpecialWeaponComboController::OnCombo));
        manager->OverallComboEvent.Remove(ComboHandler::Bind(this, &SpecialWeaponComboController::OnCombo));
    }
    if (PlayerDieManager* die = PlayerDieManager::Instance())
        die->PlayerDiedEvent.Remove(
            PlayerDieManager::PlayerDied::Handler::Bind(this, &SpecialWeaponComboController::OnPlayerDie));
    // A controller that was replaced as listener was already unhooked by its successor's Start, so
    // only the current one has anything to remove.
    if (vehicleListener.get() == this) {
        if (platform::GameObject* go = player_.get())
            if (auto* player = go->GetComponent<::Player>())
                player->PlayerGetInOutVehicleEvent.Remove(
                    VehicleHandler::Bind(this, &SpecialWeaponComboController::OnPlayerEnterVehicle));
        vehicleListener = nullptr;
    }
}

void SpecialWeaponComboController::HideMeter() {
    if (ComboManager* manager = ComboManager::Instance()) manager->UpdateComboMeter(0, "", true);
}

void SpecialWeaponComboController::OnCombo(ComboManager::ComboInfo& comboInfo) {
    Weapon* weapon = LinkedWeapon.get();
    if (!comboAllowed || (WeaponDependent && (!weapon || comboInfo.WeaponNameInList != weapon->WeaponNameInList))) {
        HideMeter();
        return;
    }
    if (DebugLog)
        Debug::Log("X" + std::to_string(comboInfo.ComboMultiplier) + " COMBO with " +
                   ComboManager::WeaponName(comboInfo.WeaponNameInList) + "!");
    std::string name;
    if (WeaponDependent)
        name = weapon->Name.empty() ? ComboManager::WeaponName(weapon->WeaponNameInList) : weapon->Name;
    else
        name = ComboManager::WeaponName(comboInfo.WeaponNameInList);
    if (ComboManager* manager = ComboManager::Instance()) manager->UpdateComboMeter(comboInfo.ComboMultiplier, name, false);
    for (ComboEffectTrigger& trigger : comboEffectTriggers) {
        // Thresholds are minimums: with triggers at 3, 5 and 8, a multiplier of 5 starts the
        // effects of the first two, and a later report of 6 starts them again.
        if (trigger.ComboTriggerMultiplier > comboInfo.ComboMultiplier) continue;
        for (auto& link : trigger.ComboEffects) {
            ComboManager::BaseComboEffect* effect = link.get();
            if (!effect) continue;
            if (effect->IsFinisher) {
                // Stopping must come before StartEffect below, or the finisher would stop itself.
                // It also ends effects started earlier in this same loop.
                StopAllEffects();
                // A finisher of 6 seconds started at time 40 keeps combos off until the first
                // Update at 46 or later.
                stopCDTime = Time::time() + effect->EffectDuration;
                comboAllowed = false;
            }
            effect->StartEffect(comboInfo);
        }
    }
}

void SpecialWeaponComboController::Update() {
    // Zero means that no cooldown is pending, so this block runs once for each cooldown.
    if (stopCDTime != 0.0f && Time::time() >= stopCDTime) {
        stopCDTime = 0.0f;
        comboAllowed = true;
        if (ComboManager* manager = ComboManager::Instance()) manager->ResetWeaponCombo();
        HideMeter();
    }
}

void SpecialWeaponComboController::StopAllEffects() {
    for (ComboEffectTrigger& trigger : comboEffectTriggers)
        for (auto& link : trigger.ComboEffects)
            if (ComboManager::BaseComboEffect* effect = link.get()) effect->StopEffect();
}

// Replaces any pending end time, even a later one: 2 seconds asked for at time 10 end at 12
// although a finisher had set 15. Effects already running go on.
void SpecialWeaponComboController::DisallowCombo(float cooldown) {
    stopCDTime = Time::time() + cooldown;
    comboAllowed = false;
}

void SpecialWeaponComboController::OnPlayerDie(float) { StopAllEffects(); }

// The flag is ignored, so getting in and getting out both stop the effects.
void SpecialWeaponComboController::OnPlayerEnterVehicle(bool) { StopAllEffects(); }
