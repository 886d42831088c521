#pragma once
// The missions' part of the gameplay screen, laid out for a 1920 x 1080 reference: the countdown
// of the timed mission at the top and the dialog panel (one of the HUD's panels) at the bottom. Under a template (the scene generator's interface) every part
// is a template, written into the scene with its links.
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

namespace Game::UI {

struct MissionScreens {
    static constexpr const char* RootName = "Missions";
    static constexpr const char* TimerName = "QwestTimer";
    static constexpr const char* DialogPanelName = "DialogPanel";

    // Adds the missions' screens as the last children of `canvas`; `hud` is the HUD's root.
    static platform::RectTransform* Build(platform::Transform* canvas, platform::RectTransform* hud);
};

}  // namespace Game::UI
