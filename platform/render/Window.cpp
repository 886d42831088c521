/*
 * Keeps the process's single SDL2 window and connects it to the engine. Open starts video, creates
 * the window, context and renderer in that order, then registers PumpEvents, ApplyCursor,
 * ApplyVSync and ApplyResolution as hooks, so that input, cursor, quality and screen changes
 * arrive here. All of it shares g, where a non-null window means open. SDL events flow through
 * PumpEvents to InputEvents, Screen or the close flag. Close unhooks everything before it frees
 * the renderer, context and window, and puts back the earlier screen size.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/DevGui.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"

namespace platform {
namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Owned here, while the render system gets only the raw pointer; Close therefore takes the
    // backend away before it resets this.
    std::unique_ptr<GLRenderer> renderer;
    bool closeRequested = false;
    int savedWidth = 1280, savedHeight = 720;
};
WindowState g;

void Present(void*) { SDL_GL_SwapWindow(g.window); }
void DrawableSize(void*, int& w, int& h) { SDL_GL_GetDrawableSize(g.window, &w, &h); }

// The letter, digit, keypad and F key ranges are mapped by offset, so the KeyCode values of each
// range must stay consecutive: SDLK_c is SDLK_a + 2 and becomes KeyCode::A + 2. A key without a
// match gives None, which is still passed on to InputEvents.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_CLEAR: return KeyCode::Clear;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
        // Zero stands apart because SDL numbers the keypad digits 1 to 9 and then 0, so it does
        // not fit the range below.
        case SDLK_KP_0: return KeyCode::Keypad0;
        default: break;
    }
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    return KeyCode::None;
}

// SDL counts left 1, middle 2, right 3, while input gets left 0, right 1, middle 2. Extra buttons
// move down by one, so SDL's 4 becomes 3; 0 gives -1, which PumpEvents drops.
int MapButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return b >= 4 ? b - 1 : -1;
    }
}

// Window coordinates (top left) to screen pixels from the bottom left.
Vector2 ToScreen(int x, int y) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(g.window, &ww, &wh);
    SDL_GL_GetDrawableSize(g.window, &dw, &dh);
    // On a high-density display the drawable has more pixels than the window has units. With a
    // 1280 x 720 window and a 2560 x 1440 drawable both scales are 2, so the point (100, 50)
    // becomes (200, 1340).
    float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    return Vector2(x * sx, dh - y * sy);
}

void PumpEvents() {
    if (!g.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        DevGui::Internal_Event(&e);
        switch (e.type) {
            case SDL_QUIT: g.closeRequested = true; break;
            case SDL_KEYDOWN:
                // Repeats are dropped, so a held key counts as one press; repeated characters
                // still come through SDL_TEXTINPUT.
                if (!e.key.repeat) InputEvents::KeyDown(MapKey(e.key.keysym.sym));
                break;
            case SDL_KEYUP: InputEvents::KeyUp(MapKey(e.key.keysym.sym)); break;
            case SDL_MOUSEMOTION:
                // In relative mode only movement is passed on, not scaled to drawable pixels.
                // SDL's y grows downwards, and the minus sign turns it upwards to agree with
                // ToScreen.
                if (SDL_GetRelativeMouseMode()) InputEvents::MouseDelta(Vector2(static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)));
                else InputEvents::MouseMove(ToScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (int b = MapButton(e.button.button); b >= 0) InputEvents::MouseButtonDown(b);
                break;
            case SDL_MOUSEBUTTONUP:
                if (int b = MapButton(e.button.button); b >= 0) InputEvents::MouseButtonUp(b);
                break;
            case SDL_TEXTINPUT: InputEvents::Text(e.text.text); break;
            case SDL_MOUSEWHEEL: InputEvents::Scroll(Vector2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y))); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // SDL sends this for resizes by the user and by SDL_SetWindowSize alike. The
                    // drawable is measured again because the event carries window units, not
                    // pixels.
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int w = 0, h = 0;
                        SDL_GL_GetDrawableSize(g.window, &w, &h);
                        Screen::Internal_SetSize(w, h);
                        break;
                    }
                    case SDL_WINDOWEVENT_FOCUS_GAINED: InputEvents::Focus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: InputEvents::Focus(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED: InputEvents::Pause(true); break;
                    case SDL_WINDOWEVENT_RESTORED: InputEvents::Pause(false); break;
                    case SDL_WINDOWEVENT_CLOSE: g.closeRequested = true; break;
                    default: break;
                }
                break;
            default: break;
        }
    }
}

// Sets all three SDL states on every call, so moving from one mode to another also undoes the
// earlier one. A locked cursor is hidden even when visible is true.
void ApplyCursor(CursorLockMode mode, bool visible) {
    if (!g.window) return;
    SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(g.window, mode == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible && mode != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

void ApplyVSync(int count) {
    if (g.context) SDL_GL_SetSwapInterval(count > 0 ? 1 : 0);
}

void ApplyResolution(int w, int h, bool fullscreen) {
    if (!g.window) return;
    // Desktop fullscreen keeps the desktop's resolution, so w and h count only when windowed. The
    // real drawable size is read back and reported, as it can differ from the request in both
    // cases.
    SDL_SetWindowFullscreen(g.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen) SDL_SetWindowSize(g.window, w, h);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(g.window, &dw, &dh);
    Screen::Internal_SetSize(dw, dh);
}

}  // namespace

bool Window::DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// When a window is already open the options are ignored. Each failure path undoes the steps before
// it, so Open can be tried again.
bool Window::Open(const WindowOptions& o) {
    if (g.window) return true;
    if (!DisplayAvailable()) {
        Debug::LogWarning("No display: running without a window");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Debug::LogWarning(std::string("Cannot start video: ") + SDL_GetError());
        return false;
    }
    // These must come before SDL_CreateWindow, which picks the pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    int w = o.width > 0 ? o.width : 1280, h = o.height > 0 ? o.height : 720;
    g.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!g.window) {
        Debug::LogWarning(std::string("Cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    g.context = SDL_GL_CreateContext(g.window);
    // epoxy_gl_version gives major times ten plus minor, so 33 is 3.3. It needs a current context,
    // so the null test has to come first.
    if (!g.context || epoxy_gl_version() < 33) {
        Debug::LogWarning("OpenGL 3.3 is not available: running without a window");
        if (g.context) SDL_GL_DeleteContext(g.context);
        SDL_DestroyWindow(g.window);
        g.window = nullptr;
        g.context = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    g.closeRequested = false;
    // Must be read before Internal_SetSize below replaces them with the window's size.
    g.savedWidth = Screen::width();
    g.savedHeight = Screen::height();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(g.window, &dw, &dh);
    Screen::Internal_SetSize(dw, dh);
    int display = SDL_GetWindowDisplayIndex(g.window);
    float ddpi = 0.0f;
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) Screen::Internal_SetDpi(ddpi);
    ApplyVSync(QualitySettings::vSyncCount());
    g.renderer = GLRenderer::Create(Present, nullptr, DrawableSize);
    RenderSystem::Instance().SetBackend(g.renderer.get());
    DevGui::Internal_Start(g.window, g.context);
    InputEvents::SetPump(PumpEvents);
    Cursor::Internal_SetHook(ApplyCursor);
    QualitySettings::Internal_SetVSyncHook(ApplyVSync);
    Screen::Internal_SetResizeHook(ApplyResolution);
    // Brings the window into line with a cursor state chosen before it was open, when this hook
    // was not yet set.
    ApplyCursor(Cursor::lockState(), Cursor::visible());
    return true;
}

void Window::Close() {
    if (!g.window) return;
    RenderSystem::Instance().SetBackend(nullptr);
    InputEvents::SetPump(nullptr);
    Cursor::Internal_SetHook(nullptr);
    QualitySettings::Internal_SetVSyncHook(nullptr);
    Screen::Internal_SetResizeHook(nullptr);
    DevGui::Internal_Stop();
    // The renderer goes while its context still exists, and the context before the window it was
    // made for.
    g.renderer.reset();
    SDL_GL_DeleteContext(g.context);
    SDL_DestroyWindow(g.window);
    g.window = nullptr;
    g.context = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Screen::Internal_SetSize(g.savedWidth, g.savedHeight);
}

bool Window::IsOpen() { return g.window != nullptr; }
// Stays true after Close; the next successful Open clears it.
bool Window::closeRequested() { return g.closeRequested; }

bool Window::ReadFrame(int& w, int& h, std::vector<std::uint8_t>& rgba) {
    // Without a renderer this returns false and leaves the outputs untouched.
    return g.renderer && g.renderer->Capture(1, w, h, rgba);
}

std::string Window::RendererName() {
    if (!g.context) return {};
    const GLubyte* s = glGetString(GL_RENDERER);
    // A null from the driver becomes an empty string, as std::string cannot be built from a null
    // pointer.
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace platform
