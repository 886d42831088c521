/*
 * Switches the main menu between its screens and carries out what its buttons ask for. Screen
 * requests go through SetScreen, which remembers the previous and current types, sets the top bar,
 * title, back and exit buttons, and swaps the screen objects. Starting over and quitting first ask
 * through the shared yes/no panel, which keeps an action and runs it on Yes; that action then
 * drives the panel manager and scene loader. A separate presetter adjusts the time scale and the
 * first panel to open in its own Awake.
 */
#include "frontend/UIMenu.h"

#include "economy/AdMob_Wend.h"
#include "economy/AdsManager.h"
#include "economy/BraneController.h"
#include "frontend/LoadSceneController.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/UniversalYesNoPanel.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Time.h"
#include "platform/services/Services.h"
#include "platform/store/SettingsStore.h"
#include "player/PlayerInfoManager.h"

namespace Game::UI {

platform::TypeInfo& DescribeType(platform::TypeTag<ScreenType>) {
    return platform::TypeBuilder<ScreenType>("Game.UI.ScreenType")
        .Value("Main", ScreenType::Main)
        .Value("Mode", ScreenType::Mode)
        .Value("Store", ScreenType::Store)
        .Value("Purchase", ScreenType::Purchase)
        .Value("Exit", ScreenType::Exit)
        .Value("Settings", ScreenType::Settings)
        .Value("Achievment", ScreenType::Achievment)
        .Value("Loading", ScreenType::Loading)
        .Info();
}

platform::TypeInfo& DescribeType(platform::TypeTag<ScreenObj>) {
    return platform::TypeBuilder<ScreenObj>("Game.UI.ScreenObj")
        .Field("Name", &ScreenObj::Name)
        .Field("Type", &ScreenObj::Type)
        .Field("HasTopbar", &ScreenObj::HasTopbar)
        .Field("_Object", &ScreenObj::_Object)
        .Info();
}

void UIMenu::Awake() {
    // Start switches this object off again, so this activation lasts only until then.
    if (storeScreen) storeScreen->SetActive(true);
}

void UIMenu::Start() {
    if (TopBanner) TopBanner->SetActive(true);
    if (storeScreen) storeScreen->SetActive(false);
    if (AdsManager* ads = AdsManager::Instance()) ads->HideBanner();
    AdMob_Wend::ShowBanner();
    // The menu opens on its main screen (the first SetScreen(Exit) would change nothing).
    SetScreen(ScreenType::Main);
}

void UIMenu::SetScreen(ScreenType type, bool) {
    // A repeated request must stop here: going on would copy the current screen into prevScreen
    // and lose the way back.
    if (type == currentScreen) return;
    prevScreen = currentScreen;
    currentScreen = type;
    for (ScreenObj& s : Screens) {
        if (s.Type == currentScreen) {
            currentObject = s._Object;
            if (topBar) topBar->SetActive(s.HasTopbar);
            if (backBtn) backBtn->SetActive(type != ScreenType::Main);
            // Exit is the opposite of back, so back must be set first. The test is on visibility
            // in the hierarchy, so a back button under an inactive parent also brings up exit.
            if (exitBtn) exitBtn->SetActive(!(backBtn && backBtn->activeInHierarchy()));
            if (ScreenTitleText) ScreenTitleText->set_text(s.Name);
        } else if (s._Object && s._Object->activeSelf()) {
            s._Object->SetActive(false);
        }
    }
    // The new screen goes on only after the loop above has switched the others off. If a type is
    // listed twice, only its first entry is activated.
    for (ScreenObj& s : Screens)
        if (s.Type == currentScreen) {
            if (s._Object) s._Object->SetActive(true);
            break;
        }
}

void UIMenu::OnStoreScreen() {
    if (TopBanner) TopBanner->SetActive(false);
    SetScreen(ScreenType::Store);
    if (AdsCaller) AdsCaller->SetActive(true);
}

void UIMenu::OnBackButton() {
    switch (currentScreen) {
        case ScreenType::Main: SetScreen(ScreenType::Exit); break;
        case ScreenType::Store:
            SetScreen(ScreenType::Main);
            // Puts back the banner that OnStoreScreen switched off.
            if (TopBanner) TopBanner->SetActive(true);
            break;
        case ScreenType::Mode:
        case ScreenType::Purchase:
        case ScreenType::Exit:
        case ScreenType::Settings:
        case ScreenType::Achievment: SetScreen(ScreenType::Main); break;
        // Loading ends up here. Entered from Settings, it finds Settings in prevScreen and returns
        // there.
        default: SetScreen(prevScreen); break;
    }
}

void UIMenu::Play() {
    if (PanelManager && LoadingPanel) PanelManager->OpenPanel(LoadingPanel.get());
    if (SceneController) SceneController->Load();
}

void UIMenu::StartNewGame() {
    UniversalYesNoPanel* box = UniversalYesNoPanel::Instance();
    if (!box) return;
    box->DisplayOffer("START A NEW GAME?", "All progress will be lost.",
                      [this] {
                          // This runs on the Yes click, after StartNewGame has returned, so the
                          // menu must outlive the open box. The saves are reset before the load
                          // begins.
                          if (PanelManager) PanelManager->ResetSaves();
                          if (PanelManager && LoadingPanel) PanelManager->OpenPanel(LoadingPanel.get());
                          if (SceneController) SceneController->Load();
                          if (Background1) Background1->SetActive(false);
                      },
                      nullptr, false, true);
}

void UIMenu::CloseApplication() {
    UniversalYesNoPanel* box = UniversalYesNoPanel::Instance();
    if (!box) return;
    box->DisplayOffer("EXIT GAME", "ARE YOU SURE YOU WANT TO QUIT THE GAME?",
                      [this] {
                          if (PanelManager) PanelManager->ExitApplication();
                      },
                      nullptr, false, true);
}

void UIMenu::FreeCashWatchVideo(int price) {
    if (Brane::Controller* hub = Brane::Controller::Instance())
        hub->RewardedVideo([price](bool granted) {
            if (!granted) return;
            PlayerInfoManager::set_Gems(PlayerInfoManager::Gems() + price);
            // Stores the total read back from the manager rather than the sum. With 50 gems and a
            // price of 20, the setter is given 70.
            platform::SettingsStore::SetInt("Gems", PlayerInfoManager::Gems());
        });
}

void UIMenu::MoreGames() {
    const std::string url = platform::SettingsStore::GetString("MoreGamesUrl", "");
    if (!url.empty()) platform::Services::Host().OpenURL(url);
}

void UIMenu::Rateus() {
    // The store's details address and the application's identifier are settings.
    const std::string store = platform::SettingsStore::GetString("StoreDetailsUrl", "");
    const std::string id = platform::SettingsStore::GetString("ApplicationId", "");
    // Both settings are needed; with either one empty nothing opens.
    if (!store.empty() && !id.empty()) platform::Services::Host().OpenURL(store + "?id=" + id);
}

void MenuPreSetter::Awake() {
    // The time scale is global, so a value left by an earlier scene, such as 0 from a pause, would
    // otherwise still hold in the menu.
    platform::Time::set_timeScale(1.0f);
    if (MApplication::MenuState == Constants::MenuState::Levels) {
        if (MenuPanelManager && LevelsPanel) MenuPanelManager->FirstOpen = LevelsPanel;
        // Clearing the state uses the request up, so a later visit does not open on the levels
        // panel unless it is set again.
        MApplication::MenuState = Constants::MenuState::None;
    }
}

}  // namespace Game::UI
