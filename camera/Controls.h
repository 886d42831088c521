#pragma once
// The one way gameplay code reads the on-screen controls (virtual axes and buttons by name) and
// chooses which control panel is shown.
#include <string_view>

#include "camera/ControlsType.h"
#include "vehicles/VehicleType.h"

class Controls {
public:
    static float GetAxis(std::string_view axeName);
    // Held now.
    static bool GetButton(std::string_view btnName);
    // Pressed or released this frame.
    static bool GetButtonDown(std::string_view btnName);
    static bool GetButtonUp(std::string_view btnName);

    // Without a panel manager in the scene these change nothing.
    static void SetControlsByType(ControlsType type);
    static void SetControlsSubPanel(ControlsType type, int index);
    // Car, Motorbike, Bicycle, Tank, Copter and Mech have panels; other kinds switch nothing.
    static void SetControlsByVehicle(VehicleType vehicleType);
};
