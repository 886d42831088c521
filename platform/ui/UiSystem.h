#pragma once
// The user interface's place in the frame: after input is read, canvases are placed over the screen
// and pointer events are sent; before drawing, layouts are rebuilt. Internal to platform/ui.
#include <functional>

namespace platform {

class UiSystem {
public:
    // Joins the frame once.
    static void Ensure();
    // Called after layouts are rebuilt in the render phase (the drawing pass hooks in here).
    using RenderHook = std::function<void()>;
    static void SetRenderHook(RenderHook hook);
    // Places canvases and rebuilds layouts now (what the render phase does before drawing).
    static void UpdateLayouts();
};

}  // namespace platform
