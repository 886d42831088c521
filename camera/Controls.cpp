/*
 * Passes axis and button reads straight to the virtual input and panel requests to the panel
 * manager. The manager is looked up on each call, so a request made before there is one is
 * dropped, not kept for later. A vehicle kind is turned into a control type and then takes the
 * same path.
 */
#include "camera/Controls.h"

#include "camera/ControlsPanelManager.h"
#include "platform/input/VirtualInput.h"

using platform::VirtualInput;

float Controls::GetAxis(std::string_view axeName) { return VirtualInput::GetAxis(axeName); }
bool Controls::GetButton(std::string_view btnName) { return VirtualInput::GetButton(btnName); }
bool Controls::GetButtonDown(std::string_view btnName) { return VirtualInput::GetButtonDown(btnName); }
bool Controls::GetButtonUp(std::string_view btnName) { return VirtualInput::GetButtonUp(btnName); }

void Controls::SetControlsByType(ControlsType type) {
    if (ControlsPanelManager* m = ControlsPanelManager::Instance()) m->SwitchPanel(type);
}

void Controls::SetControlsSubPanel(ControlsType type, int index) {
    if (ControlsPanelManager* m = ControlsPanelManager::Instance()) m->SwitchSubPanel(type, index);
}

void Controls::SetControlsByVehicle(VehicleType vehicleType) {
    switch (vehicleType) {
        case VehicleType::Car: SetControlsByType(ControlsType::Car); break;
        case VehicleType::Motorbike: SetControlsByType(ControlsType::Moto); break;
        case VehicleType::Bicycle: SetControlsByType(ControlsType::Bike); break;
        case VehicleType::Tank: SetControlsByType(ControlsType::Tank); break;
        case VehicleType::Copter: SetControlsByType(ControlsType::Copter); break;
        case VehicleType::Mech: SetControlsByType(ControlsType::Mech); break;
        // The shown panel stays, so a new vehicle kind with a panel also needs a case here.
        default: break;
    }
}
