/*
 * Switches the helicopter's touch controls on and off with the panel and starts the get-out delay
 * afresh at each opening.
 */
#include "vehicles/HelicopterControlPanel.h"

#include "camera/JoyPad.h"
#include "camera/Joystick.h"
#include "camera/TouchPad.h"

platform::Ref<HelicopterControlPanel> HelicopterControlPanel::instance;

void HelicopterControlPanel::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void HelicopterControlPanel::OnOpen() {
    if (RotatePad) RotatePad->set_enabled(true);
    if (MoveJoystick) MoveJoystick->set_enabled(true);
    if (ClimbJoystick) ClimbJoystick->set_enabled(true);
    // The aim stick stays off even while the panel is open.
    if (AimJoystick) AimJoystick->set_enabled(false);
    // Whatever an earlier opening left scheduled is cancelled before the new delay starts.
    CancelGetOut();
    ScheduleGetOut();
}

void HelicopterControlPanel::OnClose() {
    if (RotatePad) RotatePad->set_enabled(false);
    if (MoveJoystick) MoveJoystick->set_enabled(false);
    if (ClimbJoystick) ClimbJoystick->set_enabled(false);
    if (AimJoystick) AimJoystick->set_enabled(false);
    CancelGetOut();
}
