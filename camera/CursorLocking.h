#pragma once
// Locks and hides the mouse cursor while playing on a desktop, so mouse movement turns the camera.
// Escape frees the cursor (for the window and menus); a click in the game locks it again.
#include "platform/scene/GameBehaviour.h"

class CursorLocking : public platform::GameBehaviour {
public:
    static bool IsLocked();
    static void Lock(bool locked);

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
};
