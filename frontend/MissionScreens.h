#pragma once
// The missions' part of the gameplay screen, laid out for a 1920 x 1080 reference: the countdown
// of the timed mission at the top, the dialog panel (one of the HUD's panels) at the bottom, the
// target marks, the mission panel at the right (J) and the mission complete panel. Under a template (the scene generator's interface) every part
// is a template, written into the scene with its links.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

namespace Game::UI {

struct MissionScreens {
    static constexpr const char* RootName = "Missions";
    static constexpr const char* TimerName = "QwestTimer";
    static constexpr const char* DialogPanelName = "DialogPanel";
    static constexpr const char* MissionPanelName = "QwestPanel";

    // Adds the missions' screens as the last children of `canvas`; `hud` is the HUD's root.
    static platform::RectTransform* Build(platform::Transform* canvas, platform::RectTransform* hud);
};

// Clicks the button beside it when Enter or Space, pressed while it is active, is let go (the
// desktop's way to a panel's main button).
class KeyClick : public platform::GameBehaviour {
public:
    void Update() override;
    void OnDisable() override;

private:
    bool pressed_ = false;
};

}  // namespace Game::UI
