#pragma once
// Pause, resume and screenshots.
#include <string>

#include "platform/core/DateTime.h"

class GameplayUtils {
public:
    // The time scale is 0.
    static bool OnPause();
    static void PauseGame();
    static void ResumeGame();
    // The banner choice changes nothing here.
    static void ResumeGame(bool ShowBanner);

    static void PerformScreenshot() { PerformScreenshot(0); }
    static void PerformScreenshot(int superSize);
    // persistent data folder + "/screen-WxH-yyMMdd-HHmmss.png", sizes already multiplied.
    static std::string ScreenshotFileName(int width, int height, const platform::DateTime& localTime);
    // Sizes below 2 capture at the screen's own resolution.
    static int ScreenshotScale(int superSize) { return superSize < 2 ? 1 : superSize; }

    // The time scale restored on resume (1 at start; lives for the whole run).
    static float CurrentTimeScale() { return _currentTimeScale; }

private:
    static float _currentTimeScale;
};
