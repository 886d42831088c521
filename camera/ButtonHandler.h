#pragma once
// What the on-screen buttons call: press and release a virtual button, or set a virtual axis to -1, 0, 1.
// The UI buttons name the button in their call, so one handler serves a whole panel.
#include <string>
#include <string_view>

#include "platform/scene/GameBehaviour.h"

class ButtonHandler : public platform::GameBehaviour {
public:
    // The button held through this handler, "" when none.
    std::string downedStateName;
    std::string Jump = "Jump", SuperKick = "SuperKick", Flame = "Flame", Laser = "Laser", Webthrow = "Webthrow",
                Ballonthrow = "Ballonthrow", Bubblethrow = "Bubblethrow", ShootRope = "ShootRope", Sprint = "Sprint";

    void SetDownState(std::string_view name);
    void SetUpState(std::string_view name);
    void SetAxisPositiveState(std::string_view name);
    void SetAxisNeutralState(std::string_view name);
    void SetAxisNegativeState(std::string_view name);

    // A button held when its handler goes away is released.
    void OnDisable() override;
};
