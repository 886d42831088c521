/*
 * Registers an input axis while enabled and passes button values to it.
 */
#include "camera/ControlButtonManager.h"

void ControlButtonManager::OnEnable() { VirtualAxis = platform::VirtualInput::RegisterAxis(AxisName); }

void ControlButtonManager::OnDisable() {
    if (!VirtualAxis) return;
    platform::VirtualInput::UnregisterAxis(AxisName);
    VirtualAxis.reset();
}

void ControlButtonManager::SetAxis(float value) {
    // Values set while disabled are dropped.
    if (VirtualAxis) VirtualAxis->Update(value);
}
