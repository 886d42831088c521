#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 context. Opening it gives the render system
// its drawing backend and the input system its events; closing it goes back to headless.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Hero City";
    bool resizable = true;
    // Drawn off screen only (tests, captures).
    bool hidden = false;
};

class Window {
public:
    // Whether a display server is there to open a window on.
    static bool DisplayAvailable();
    // False (with a logged warning) when no window or OpenGL 3.3 context can be had.
    static bool Open(const WindowOptions& options = {});
    static void Close();
    static bool IsOpen();
    // The user asked to close the window.
    static bool closeRequested();
    // The last drawn frame as RGBA rows from the top.
    static bool ReadFrame(int& width, int& height, std::vector<std::uint8_t>& rgba);
    // The OpenGL renderer string (diagnostics).
    static std::string RendererName();
};

}  // namespace platform
