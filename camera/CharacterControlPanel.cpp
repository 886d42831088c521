/*
 * Switches the character's three touch widgets between their open and closed states, testing each
 * reference first so that a panel may leave some unset.
 */
#include "camera/CharacterControlPanel.h"

#include "camera/JoyPad.h"
#include "camera/Joystick.h"
#include "camera/TouchPad.h"

void CharacterWidgets::Open() {
    if (AimJoystick) AimJoystick->set_enabled(false);
    if (RotatePad) RotatePad->set_enabled(true);
    if (MoveJoystick) MoveJoystick->set_enabled(true);
}

void CharacterWidgets::Close() {
    if (AimJoystick) AimJoystick->set_enabled(false);
    if (RotatePad) RotatePad->set_enabled(false);
    if (MoveJoystick) MoveJoystick->set_enabled(false);
}
