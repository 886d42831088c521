#include "foundation/GameplayUtils.h"

#include "foundation/SoundManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/store/SettingsStore.h"
#include "player/PlayerInfoManager.h"

#include "platform/render/Screen.h"
#include "platform/render/ScreenCapture.h"

float GameplayUtils::_currentTimeScale = 1.0f;

bool GameplayUtils::OnPause() { return platform::Time::timeScale() == 0.0f; }

void GameplayUtils::PauseGame() {
    if (platform::Time::timeScale() > 0.0f) _currentTimeScale = platform::Time::timeScale();
    platform::Time::set_timeScale(0.0f);
    Game::Managers::SoundManager::instance().set_GameSoundMuted(true);
    // The plain money mirror, flushed with the next save of the store. Only a live counters
    // service knows the money: without one, writing would store 0 over the player's money.
    if (PlayerInfoManager::Instance()) platform::SettingsStore::SetInt("Money", PlayerInfoManager::Money());
}

void GameplayUtils::ResumeGame() {
    Game::Managers::SoundManager::instance().set_GameSoundMuted(false);
    platform::Time::set_timeScale(_currentTimeScale);
}

void GameplayUtils::ResumeGame(bool ShowBanner) { ResumeGame(); }

std::string GameplayUtils::ScreenshotFileName(int width, int height, const platform::DateTime& localTime) {
    // 24-hour clock: two shots twelve hours apart must not share a name.
    return platform::Application::persistentDataPath() + "/screen-" + std::to_string(width) + "x" +
           std::to_string(height) + "-" + localTime.ToString("yyMMdd-HHmmss") + ".png";
}

void GameplayUtils::PerformScreenshot(int superSize) {
    int s = ScreenshotScale(superSize);
    std::string path =
        ScreenshotFileName(s * platform::Screen::width(), s * platform::Screen::height(), platform::DateTime::Now());
    platform::ScreenCapture::CaptureScreenshot(path, s);
    platform::Debug::Log("Screenshot saved to location: " + path);
}
