#pragma once
// Keys and mouse feed the virtual buttons and look axes, so the game plays without a touch screen.
// It runs at the start of every frame, right after the desktop input is read, so every reader of the
// frame sees the same presses. The move axes need no binding: the preset adds the desktop's
// "Horizontal" and "Vertical" (WASD and arrows) to the stick.
#include <span>

#include "platform/input/KeyCode.h"

class DesktopControls {
public:
    struct Binding {
        const char* button;  // the virtual button
        platform::KeyCode key, altKey;  // KeyCode::None when unused
    };
    static std::span<const Binding> Bindings();

    // The look axes per unit of the desktop's mouse axis. The cameras turn "RotationSpeedX/Y"
    // radians per unit of look axis and frame (8 and 5 by default), tuned for the look pad's small
    // per-frame values; the raw mouse axis is a tenth of a pixel per unit, which would turn the view
    // about 46 degrees per pixel. This scale makes one pixel turn it about a fifth of a degree.
    static constexpr float kMouseLookScale = 0.00436f;

    // Joins the frame once; inactive until SetActive(true).
    static void Install();
    // Off on touch devices. Switching off releases what the keys hold.
    static void SetActive(bool active);
    static bool IsActive();
    // A mouse button held since a press the game took, begun while it held the cursor: a click on
    // the interface (an offer's button, the one that takes the cursor back) is no shot. False
    // while off or for other keys.
    static bool MouseButtonForGame(platform::KeyCode key);
};
