/*
 * Keeps the screen's size, density, orientation and full-screen flag in file-level variables that
 * the getters read. A requested size goes through the resize hook when one is set; width and
 * height then change only when Internal_SetSize is called.
 */
#include "platform/render/Screen.h"

namespace platform {
namespace {
int g_width = 1280, g_height = 720;
float g_dpi = 96.0f;
bool g_fullScreen = false;
ScreenOrientation g_orientation = ScreenOrientation::LandscapeLeft;
Screen::ResizeHook g_hook = nullptr;
}  // namespace

int Screen::sleepTimeout = -2;

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
ScreenOrientation Screen::orientation() { return g_orientation; }
void Screen::set_orientation(ScreenOrientation o) { g_orientation = o; }
bool Screen::fullScreen() { return g_fullScreen; }
void Screen::set_fullScreen(bool on) { SetResolution(g_width, g_height, on); }

void Screen::SetResolution(int w, int h, bool fullscreen) {
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    g_fullScreen = fullscreen;
    // With a hook set the stored size is not touched here, while the full-screen flag above
    // changes either way.
    if (g_hook) g_hook(w, h, fullscreen);
    else Internal_SetSize(w, h);
}

void Screen::Internal_SetSize(int w, int h) {
    g_width = w < 1 ? 1 : w;
    g_height = h < 1 ? 1 : h;
}
void Screen::Internal_SetDpi(float d) {
    if (d > 0.0f) g_dpi = d;
}
void Screen::Internal_SetResizeHook(ResizeHook hook) { g_hook = hook; }

}  // namespace platform
