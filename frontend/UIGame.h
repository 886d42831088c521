#pragma once
// The root of the gameplay screen: its pause and exit notifications.
#include "platform/core/Delegate.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Text.h"

namespace Game::UI {

class UIGame : public platform::GameBehaviour {
public:
    // Registered when created; absent outside the gameplay scene.
    static UIGame* Instance() { return instance.get(); }

    platform::Event<> OnPausePanelOpen;
    platform::Event<> OnExitInMenu;
    // The throw powers' cooldown texts; each text's parent holds the power's button.
    platform::Ref<platform::Text> netTimerText;
    platform::Ref<platform::Text> ballonTimerText;
    platform::Ref<platform::Text> bubbleTimerText;

    void Awake() override;
    void OnDestroy() override;
    // Raises OnPausePanelOpen, then pauses the game (time stopped, game sounds muted); the banners
    // come with the screen itself.
    void Pause();
    // Resumes the game; the banners come with the screen itself.
    void Resume();

private:
    static platform::Ref<UIGame> instance;
};

}  // namespace Game::UI
