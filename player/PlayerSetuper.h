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
    // A robot body's transformation model made anew from `modelTemplate` where `oldModel` stood
    // (same parent and pose), hidden until a transformation shows it; the old one is destroyed.
    static platform::GameObject* SwitchTransformationModel(PlayerSetuperHelper* setup, platform::GameObject* modelTemplate,
                                                           platform::GameObject* oldModel);
    // Puts a new character model from `modelTemplate` in the place of `oldModel` (same parent and
    // pose): the hand holders move over to its hands, its skinned renderers cast shadows but
    // receive none and use no probes, and the body's motor and animator take it. The new model.
    static platform::GameObject* SwitchModel(PlayerSetuperHelper* setup, platform::GameObject* modelTemplate, platform::GameObject* oldModel);
};
