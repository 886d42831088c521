#pragma once
// Locks and hides the mouse cursor while playing on a desktop, so mouse movement turns the camera.
// Escape frees the cursor (for the window and menus); a click in the game locks it again. While the
// game is paused the cursor is free for the panels, and it is locked again when the pause ends.
#include "platform/scene/GameBehaviour.h"

class CursorLocking : public platform::GameBehaviour {
public:
    static bool IsLocked();
    static void Lock(bool locked);

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    bool freedForPause_ = false;  // the pause freed the cursor, so the end of the pause locks it
};
