#pragma once
// The root of the gameplay screen: the pause with its ads and banners, the two notifications other
// parts save their state on, the way back to the menu after a confirmation, the free-gold offer
// after 40 s of play, the no-connection notice and the level-end screens of the level mode.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Delegate.h"
#include "platform/input/KeyCode.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include "frontend/MenuPanelManager.h"

namespace Game::UI {

class UIGame : public platform::GameBehaviour {
public:
    // Seconds of unpaused play before the free gold is offered.
    static constexpr float FreeGoldAdsTimeLimit = 40.0f;
    static constexpr int FreeGoldGems = 500;

    // Registered when created; absent outside the gameplay scene.
    static UIGame* Instance() { return instance.get(); }
    static bool IsCompleted() { return _isCompleted; }

    platform::KeyCode ScreenshotKey = platform::KeyCode::Keypad0;
    platform::KeyCode PauseKey = platform::KeyCode::KeypadPeriod;
    platform::Ref<MenuPanelManager> PanelManager;
    platform::Ref<platform::GameObject> achievmentUI;
    platform::Ref<platform::Animator> LoosePanel, WinPanel;
    platform::Ref<platform::Text> Timer, Score;
    platform::Ref<platform::Slider> ProgeressBar, HpBar;
    bool HDScreenshots = false;

    platform::Event<> OnPausePanelOpen;
    platform::Event<> OnExitInMenu;
    // The throw powers' cooldown texts; each text's parent holds the power's button.
    platform::Ref<platform::Text> netTimerText;
    platform::Ref<platform::Text> ballonTimerText;
    platform::Ref<platform::Text> bubbleTimerText;
    platform::Ref<platform::GameObject> pausePanel;
    platform::Ref<platform::GameObject> FreeGoldPanel;
    platform::Ref<platform::GameObject> NoInternetPanel;
    platform::Ref<platform::GameObject> Interstitialads;
    platform::Ref<platform::GameObject> AdaptiveBanner, TopBanner;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    // Raises OnPausePanelOpen, asks for an interstitial, pauses the game (time stopped, game sounds
    // muted, the money mirror written) and swaps the banners.
    void Pause();
    void Resume();
    // The pause panel with the game paused, as its button opens it; Resume closes both.
    void OpenPause();
    void ClosePause();
    void ExitInMenu();
    void OnFreeGoldButtons(bool IsYes);
    void FreeGoldYes() { OnFreeGoldButtons(true); }
    void FreeGoldNo() { OnFreeGoldButtons(false); }
    void FreeCashWatchVideo(int price);
    void OnOkInternetConnectionPanel();
    void Complete(bool won, int starsCount);
    void Win() { Complete(true, 2); }
    void Loose() { Complete(false, 0); }
    void SetProgress(float v);
    void SetHP(float v);
    // "mm:ss.f" of the time of day given in seconds.
    void SetTime(double seconds);
    void SetScore(int s);
    void OnInteractionButton(const std::string&) {}
    void OnInteractionWatchAdButton(platform::GameObject*) {}

    // The hold before the menu loads after the confirmed exit, in milliseconds (tests shorten it).
    static inline int ExitHoldMilliseconds = 500;

private:
    static platform::Ref<UIGame> instance;
    static inline bool _isCompleted = false;
};

}  // namespace Game::UI
