#pragma once
// The developer GUI: immediate-mode windows and widgets for developer and cheat tools, drawn last
// over the frame in a window (Dear ImGui over SDL2 and OpenGL 3). Panels are functions called once
// a frame while the GUI runs; the widget calls are valid only inside them. Without a window
// (headless) the GUI is off: panels are not called and widgets do nothing.
#include <functional>
#include <string>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

namespace platform {

class DevGui {
public:
    using Panel = std::function<void()>;
    // A panel runs each frame until removed; returns its id.
    static int AddPanel(Panel panel);
    static void RemovePanel(int id);
    // Whether the GUI is running (a window is open and it started).
    static bool active();
    // Whether the GUI wants the mouse (the pointer is over one of its windows) or the keyboard.
    static bool WantsPointer();
    static bool WantsKeyboard();

    // A window placed at `initial` (screen pixels from the top left) the first time it shows. With
    // `open`, it has a close box that clears it. Returns whether its contents show; call End either way.
    static bool Begin(const std::string& title, bool* open = nullptr, const Rect& initial = Rect(20, 20, 320, 240));
    static void End();
    static void Label(const std::string& text);
    static bool Button(const std::string& label);
    // True when changed.
    static bool Toggle(const std::string& label, bool& value);
    static bool Slider(const std::string& label, float& value, float min, float max);
    static bool SliderInt(const std::string& label, int& value, int min, int max);
    static bool TextField(const std::string& label, std::string& text);
    // A grid of buttons, one selected; returns the selected index.
    static int SelectionGrid(int selected, const std::vector<std::string>& items, int columns);
    static void BeginScrollView(const std::string& id, const Vector2& size);
    static void EndScrollView();
    static void SameLine();
    static void Separator();

    // The window's side of it (platform/render only).
    static void Internal_Start(void* sdlWindow, void* glContext);
    static void Internal_Stop();
    static void Internal_Event(const void* sdlEvent);
    // Runs the panels and draws the GUI over the window's framebuffer.
    static void Internal_Draw();
};

}  // namespace platform
