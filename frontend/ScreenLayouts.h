#pragma once
// The game's screens laid out for a 1920 x 1080 reference: the gameplay screen's pause button,
// pause panel, yes/no box, free-gold offer and no-connection notice (linked into its `UIGame`), and
// the menu's screens. Under a template (the scene generator's interface) every part is a template.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Game::UI {

class UIGame;

struct ScreenLayouts {
    static constexpr const char* PauseButtonName = "PauseButton";
    static constexpr const char* PausePanelName = "PausePanel";
    static constexpr const char* YesNoPanelName = "YesNoPanel";

    // Adds the gameplay screen's panels as the last children of `canvas`, linked into `screen`.
    static void BuildGame(platform::Transform* canvas, UIGame* screen);
    // The menu's interface, under a new root "UI" (canvas, screens, yes/no box, loading panel).
    // `achievements` is the template holding the achievements the menu's list shows.
    static platform::GameObject* BuildMenu(bool asTemplate, platform::GameObject* achievements = nullptr);
};

// Lays out the menu's interface when the menu scene starts.
class MenuLayout : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> Achievements;
    void Awake() override;
};

}  // namespace Game::UI
