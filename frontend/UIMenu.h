#pragma once
// The main menu: screens chosen by type, with a top bar, a title, back and exit buttons, the
// new-game and quit confirmations, the store's interstitial and the menu banner.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Text.h"

#include "frontend/MenuPanelManager.h"
#include "frontend/LoadSceneController.h"

namespace Game::UI {

enum class ScreenType : int32_t { Main = 0, Mode = 1, Store = 2, Purchase = 3, Exit = 4, Settings = 5, Achievment = 6, Loading = 7 };
platform::TypeInfo& DescribeType(platform::TypeTag<ScreenType>);

struct ScreenObj {
    std::string Name;
    ScreenType Type = ScreenType::Main;
    bool HasTopbar = true;
    platform::Ref<platform::GameObject> _Object;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<ScreenObj>);
};

class UIMenu : public platform::GameBehaviour {
public:
    std::vector<ScreenObj> Screens;
    platform::Ref<platform::GameObject> topBar;
    platform::Ref<platform::Text> ScreenTitleText;
    platform::Ref<platform::GameObject> backBtn, exitBtn, storeScreen;
    platform::Ref<MenuPanelManager> PanelManager;
    platform::Ref<LoadSceneController> SceneController;
    platform::Ref<platform::Animator> LoadingPanel;
    platform::Ref<platform::GameObject> Background1;
    platform::Ref<platform::GameObject> AdsCaller;
    platform::Ref<platform::GameObject> TopBanner;
    platform::Ref<platform::GameObject> currentObject;
    ScreenType prevScreen = ScreenType::Main;
    ScreenType currentScreen = ScreenType::Exit;

    void Awake() override;
    void Start() override;

    // ShowAd has no effect.
    void SetScreen(ScreenType type, bool ShowAd = false);
    void OnMainScreen() { SetScreen(ScreenType::Main); }
    void OnStoreScreen();
    void OnAchievmentScreen() { SetScreen(ScreenType::Achievment); }
    void OnModeSelectionScreen() { SetScreen(ScreenType::Mode); }
    void OnSettingsScreen() { SetScreen(ScreenType::Settings); }
    void OnBackButton();
    void StartNewGame();
    // Goes on with the saved progress: the loading panel, then the city.
    void Play();
    void CloseApplication();
    void FreeCashWatchVideo(int price);
    void MoreGames();
    void Rateus();
};

// Prepares the menu scene before its panel manager opens the first panel.
class MenuPreSetter : public platform::GameBehaviour {
public:
    platform::Ref<::MenuPanelManager> MenuPanelManager;
    platform::Ref<platform::Animator> LevelsPanel;
    void Awake() override;
};

}  // namespace Game::UI
