#pragma once
// The gameplay HUD laid out for a 1920 x 1080 reference under the screen canvas: the health and
// stamina bars, the message log and the death screen, switched by their own panel manager. The
// scene's death manager sits on the HUD root with its links to the screen.
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

class HudLayout {
public:
    static constexpr const char* RootName = "Hud";
    static constexpr const char* HealthBarName = "HealthBar";
    static constexpr const char* StaminaBarName = "StaminaBar";
    static constexpr const char* DeathMessage = "Back on your feet";

    // Builds the HUD as the last child of `canvas` and answers its root.
    static platform::RectTransform* Build(platform::Transform* canvas);
};
