#pragma once
// The screen the game draws on: the window's drawable size, or a fixed size while headless.
namespace platform {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static ScreenOrientation orientation();
    static void set_orientation(ScreenOrientation o);
    static bool fullScreen();
    static void set_fullScreen(bool on);
    // Asks the window for a new size; while headless the size is taken as is (at least 1x1).
    static void SetResolution(int width, int height, bool fullscreen);
    // -1 never dims the screen, -2 uses the system setting (kept for game code).
    static int sleepTimeout;

    // The window reports its size and density here.
    static void Internal_SetSize(int width, int height);
    static void Internal_SetDpi(float dpi);
    // Set by the window to apply SetResolution and fullScreen.
    using ResizeHook = void (*)(int width, int height, bool fullscreen);
    static void Internal_SetResizeHook(ResizeHook hook);
};

}  // namespace platform
