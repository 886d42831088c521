#pragma once
// Re-binds the scene's managers and on-screen controls to a new player body.
#include <array>

#include "camera/ControlsType.h"

namespace platform {
class GameObject;
}
class PlayerSetuperHelper;

class PlayerSetuper {
public:
    // The vehicle panels that carry a "Transformation" and a "GetOutButton" element (Mech is listed twice).
    static constexpr std::array<ControlsType, 6> allControlsPanels{ControlsType::Moto, ControlsType::Car,  ControlsType::Copter,
                                                                   ControlsType::Mech, ControlsType::Mech, ControlsType::Tank};

    // The ui root defaults to the scene's in-game interface.
    static void SetUpManagers(PlayerSetuperHelper* setup, platform::GameObject* uiRoot);
    static void SetUpUI(PlayerSetuperHelper* setup, PlayerSetuperHelper* defaultSetup, platform::GameObject* uiRoot);
};
