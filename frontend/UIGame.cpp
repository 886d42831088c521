/*
 * Runs the gameplay screen: Update counts play time towards the free-gold offer and watches the
 * connection, while button handlers pause, resume, leave or answer offers. Pausing and resuming go
 * through GameplayUtils, with the ad objects and banners switched alongside. Complete ends a level
 * once, shows the result panel and records a win in the profile. The panels are optional
 * references, checked before use.
 */
#include "frontend/UIGame.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <cstdio>
#include <thread>

#include "economy/AdMob_Wend.h"
#include "economy/AdsManager.h"
#include "economy/BraneController.h"
#include "foundation/BaseProfile.h"
#include "foundation/GameplayUtils.h"
#include "frontend/Constants.h"
#include "frontend/InGameLogManager.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/UniversalYesNoPanel.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/services/Services.h"
#include "platform/store/SettingsStore.h"
#include "player/PlayerInfoManager.h"

namespace Game::UI {

platform::Ref<UIGame> UIGame::instance;

namespace {
void PlayAudioOn(platform::Animator* panel) {
    if (!panel) return;
    if (auto* a = panel->GetComponent<platform::AudioSource>()) a->Play();
}
}  // namespace

void UIGame::Awake() {
    // A previous screen may have ended paused, by the pause panel or by Complete, so play is
    // resumed here. The static completed flag also outlives a screen and has to be cleared, or
    // Complete would return at once in the next level.
    GameplayUtils::ResumeGame();
    _isCompleted = false;
    instance = this;
}

void UIGame::Start() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowBanner();
    AdMob_Wend::HideBanner();
}

void UIGame::OnDestroy() {
    // Clears the pointer only if it is still this screen's, so a newer screen that has already
    // registered stays reachable.
    if (instance.get() == this) instance = nullptr;
}

void UIGame::Update() {
    if (platform::Input::GetKeyDown(ScreenshotKey)) GameplayUtils::PerformScreenshot(HDScreenshots ? 2 : 1);
    // The editor's pause request: a player build has no editor to ask.
    AdMob_Wend::OneMinuteTime += platform::Time::deltaTime();
    // The timer keeps growing while the offer is open or held back by the pause panel; only an
    // answer sets it to 0, so the next offer needs more than 40 further seconds.
    if (AdMob_Wend::OneMinuteTime > FreeGoldAdsTimeLimit && !(pausePanel && pausePanel->activeSelf()) && FreeGoldPanel &&
        !FreeGoldPanel->activeSelf())
        // The offer waits at the top while the play goes on: a held cursor stays held, so riding,
        // flying and aiming keep the mouse; Escape frees it to answer.
        FreeGoldPanel->SetActive(true);
    // Checked on each update, so a notice closed while the host is still offline comes back on the
    // next one.
    if (!platform::Services::Host().internetReachable() && NoInternetPanel && !NoInternetPanel->activeSelf()) NoInternetPanel->SetActive(true);
}

void UIGame::OnFreeGoldButtons(bool IsYes) {
    if (FreeGoldPanel) FreeGoldPanel->SetActive(false);
    AdMob_Wend::OneMinuteTime = 0.0f;
    if (!IsYes) {
        AdMob_Wend::ShowInterstitial(false);
        return;
    }
    if (Brane::Controller* hub = Brane::Controller::Instance())
        hub->RewardedVideo([](bool granted) {
            // The callback may report that no reward was earned; gems are added only when it was
            // granted.
            if (!granted) return;
            PlayerInfoManager::set_Gems(PlayerInfoManager::Gems() + FreeGoldGems);
            if (InGameLogManager* log = InGameLogManager::InstanceOrNull())
                log->RegisterNewMessage(MessageType::Gems, std::to_string(FreeGoldGems));
        });
}

void UIGame::FreeCashWatchVideo(int price) {
    if (Brane::Controller* hub = Brane::Controller::Instance())
        hub->RewardedVideo([price](bool granted) {
            if (!granted) return;
            PlayerInfoManager::set_Gems(PlayerInfoManager::Gems() + price);
            platform::SettingsStore::SetInt("Gems", PlayerInfoManager::Gems());
        });
}

void UIGame::OnOkInternetConnectionPanel() {
    platform::HostService& host = platform::Services::Host();
    if (host.internetReachable()) {
        if (NoInternetPanel) NoInternetPanel->SetActive(false);
        return;
    }
    // Only a phone host has Wi-Fi settings to send the player to; elsewhere the notice simply stays.
    if (!host.CanOpenWifiSettings()) return;
    platform::Debug::Log("Internet On Start");
    try {
        host.OpenWifiSettings();
    } catch (const std::exception& e) {
        platform::Debug::LogError(e.what());
        return;
    }
    platform::Debug::Log("Internet On end");
}

void UIGame::Pause() {
    OnPausePanelOpen.Invoke();
    if (Interstitialads) Interstitialads->SetActive(true);
    GameplayUtils::PauseGame();
    if (AdaptiveBanner) AdaptiveBanner->SetActive(false);
    if (TopBanner) TopBanner->SetActive(true);
}

void UIGame::Resume() {
    if (TopBanner) TopBanner->SetActive(false);
    if (AdaptiveBanner) AdaptiveBanner->SetActive(true);
    GameplayUtils::ResumeGame();
}

void UIGame::OpenPause() {
    // An open panel ends the call here, so OnPausePanelOpen is not raised a second time for one
    // pause. Without a panel the game is still paused.
    if (pausePanel && pausePanel->activeSelf()) return;
    if (pausePanel) pausePanel->SetActive(true);
    Pause();
}

void UIGame::ClosePause() {
    if (pausePanel && !pausePanel->activeSelf()) return;
    // A question opened from the pause panel, such as the exit one, must not stay on screen once
    // play resumes.
    if (UniversalYesNoPanel* box = UniversalYesNoPanel::Instance(); box && box->IsOpen()) box->HidePanel();
    if (pausePanel) pausePanel->SetActive(false);
    Resume();
}

void UIGame::ExitInMenu() {
    UniversalYesNoPanel* box = UniversalYesNoPanel::Instance();
    if (!box) return;
    box->DisplayOffer("Exit game", "ARE YOU SURE YOU WANT TO QUIT THE GAME?",
                      [this] {
                          // Listeners run first, while the gameplay scene still exists, so they
                          // can save from it. The wait then blocks this thread before the menu
                          // scene is requested.
                          OnExitInMenu.Invoke();
                          std::this_thread::sleep_for(std::chrono::milliseconds(ExitHoldMilliseconds));
                          platform::SceneManager::LoadScene(Constants::SceneName(Constants::Scenes::Menu));
                      },
                      nullptr, false, true);
}

void UIGame::Complete(bool won, int starsCount) {
    // The first result counts: a Loose after a Win changes nothing until Awake clears the flag.
    if (_isCompleted) return;
    _isCompleted = true;
    GameplayUtils::PauseGame();
    platform::Animator* panel = won ? WinPanel.get() : LoosePanel.get();
    if (PanelManager && panel) PanelManager->OpenPanel(panel);
    PlayAudioOn(panel);
    if (!won) return;
    // The level mode's record: stars raised (never lowered), the next level opened.
    auto key = [](int level, const char* what) { return "LevelInfo_" + std::to_string(level) + "_" + what; };
    // Level 3 keeps its stars under "LevelInfo_3_LevelInfo.StarsCount". The key texts, including
    // the spelling "isAvaiable", identify saved data, so changing them would lose existing
    // progress.
    const int level = MApplication::CurrentLevel;
    if (starsCount > BaseProfile::ResolveValue<int>(key(level, "LevelInfo.StarsCount"), 0))
        BaseProfile::StoreValue<int>(starsCount, key(level, "LevelInfo.StarsCount"));
    // Runs only for a next level that is still closed; replaying this one therefore cannot reset
    // stars already earned there.
    if (!BaseProfile::ResolveValue<bool>(key(level + 1, "LevelInfo.isAvaiable"), false)) {
        BaseProfile::StoreValue<bool>(true, key(level + 1, "LevelInfo.isAvaiable"));
        BaseProfile::StoreValue<int>(0, key(level + 1, "LevelInfo.StarsCount"));
    }
}

void UIGame::SetProgress(float v) {
    if (ProgeressBar) ProgeressBar->set_value(v);
}

void UIGame::SetHP(float v) {
    if (HpBar) HpBar->set_value(v);
}

void UIGame::SetTime(double seconds) {
    if (!Timer) return;
    // Negative time becomes 0 and whole hours are dropped: 3725 s leaves 125 s, shown as
    // "02:05.0".
    const double s = std::fmod(std::max(seconds, 0.0), 3600.0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%04.1f", static_cast<int>(s / 60.0), std::fmod(s, 60.0));
    Timer->set_text(buf);
}

void UIGame::SetScore(int s) {
    if (Score) Score->set_text(std::to_string(s));
}

}  // namespace Game::UI
