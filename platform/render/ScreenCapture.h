#pragma once
// Saves the game's view to a PNG file.
#include <string>

namespace platform {

class ScreenCapture {
public:
    // Written after this frame is drawn, at `superSize` times the screen size (1 to 8). While headless
    // a blank frame of that size is written at once.
    static void CaptureScreenshot(const std::string& path, int superSize = 1);
};

}  // namespace platform
