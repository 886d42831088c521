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

    // Joins the frame once; inactive until SetActive(true).
    static void Install();
    // Off on touch devices. Switching off releases what the keys hold.
    static void SetActive(bool active);
    static bool IsActive();
};
