/*
 * Switches the touch widgets of the vehicle panels on and off as the panels open and close.
 * Opening a bike or mech panel also starts a countdown that Update runs down before it shows the
 * get-out button; closing cancels it and hides the button. The tank and mech panels register
 * themselves in Awake, so Instance throws before that.
 */
#include "camera/VehicleControlPanels.h"

#include "camera/ControlButtonManager.h"
#include "camera/JoyPad.h"
#include "camera/Joystick.h"
#include "platform/core/Exception.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

using platform::GameObject;

void CarControlPanel::SetWidgets(bool on) {
    for (Joystick* j : gameObject()->GetComponentsInChildren<Joystick>(true)) j->set_enabled(on);
    for (JoyPad* p : gameObject()->GetComponentsInChildren<JoyPad>(true)) p->set_enabled(on);
}

void DelayedGetOut::Update() {
    if (getOutIn_ < 0.0f) return;
    getOutIn_ -= platform::Time::deltaTime();
    if (getOutIn_ > 0.0f) return;
    // Back to the idle value, so the button is raised once per opening. A length of 0 still counts
    // as pending and shows it on the next Update.
    getOutIn_ = -1.0f;
    if (GetOutButton) GetOutButton->SetActive(true);
}

void DelayedGetOut::CancelGetOut() {
    getOutIn_ = -1.0f;
    if (GetOutButton) GetOutButton->SetActive(false);
}

void BikeControlPanel::OnOpen() {
    for (auto& j : Joysticks) {
        if (j) j->set_enabled(true);
    }
    if (ButtonManager) ButtonManager->set_enabled(true);
    ScheduleGetOut();
}

void BikeControlPanel::OnClose() {
    for (auto& j : Joysticks) {
        if (j) j->set_enabled(false);
    }
    if (ButtonManager) ButtonManager->set_enabled(false);
    CancelGetOut();
}

platform::Ref<TankControlPanel> TankControlPanel::instance;

TankControlPanel* TankControlPanel::Instance() {
    if (!instance) throw platform::Exception("TankControlPanel is not initialized");
    return instance.get();
}
void TankControlPanel::Awake() { instance = this; }
void TankControlPanel::OnDestroy() {
    // Clears the reference only if it is still this panel's, as a newer one may have taken it over
    // in Awake.
    if (instance.get() == this) instance = nullptr;
}

platform::Ref<MechControlPanel> MechControlPanel::instance;

MechControlPanel* MechControlPanel::Instance() {
    if (!instance) throw platform::Exception("MechControlPanel is not initialized");
    return instance.get();
}
void MechControlPanel::Awake() { instance = this; }
void MechControlPanel::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void MechControlPanel::OnOpen() {
    Widgets().Open();
    ScheduleGetOut();
}

void MechControlPanel::OnClose() {
    Widgets().Close();
    CancelGetOut();
    // Opening does not bring these two back; EnableToSideRotationButtons has to be called again.
    if (RotateLeft) RotateLeft->SetActive(false);
    if (RotateRight) RotateRight->SetActive(false);
}

void MechControlPanel::EnableToSideRotationButtons() {
    if (RotateLeft) RotateLeft->SetActive(true);
    if (RotateRight) RotateRight->SetActive(true);
}
