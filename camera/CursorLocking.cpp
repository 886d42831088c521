#include "camera/CursorLocking.h"

#include "platform/input/Input.h"
#include "platform/scene/Time.h"

using platform::Cursor;
using platform::CursorLockMode;
using platform::Input;
using platform::KeyCode;

bool CursorLocking::IsLocked() { return Cursor::lockState() == CursorLockMode::Locked; }

void CursorLocking::Lock(bool locked) {
    Cursor::set_lockState(locked ? CursorLockMode::Locked : CursorLockMode::None);
    Cursor::set_visible(!locked);
}

void CursorLocking::OnEnable() {
    // Touch screens have no cursor to lock.
    if (!Input::touchSupported()) Lock(true);
}

void CursorLocking::Update() {
    if (Input::touchSupported()) return;
    // A paused game's clicks are for its panels (the weapon choice, a yes/no box): the cursor is
    // freed to reach them, and taken back when the panel lets the play go on.
    const bool paused = platform::Time::timeScale() <= 0.0f;
    if (IsLocked()) {
        if (Input::GetKeyDown(KeyCode::Escape)) {
            Lock(false);
            freedForPause_ = false;
        } else if (paused) {
            Lock(false);
            freedForPause_ = true;
        }
    } else if (paused) {
        // Escape frees the cursor and pauses; a free cursor during a pause is the pause's, so the
        // end of the pause takes it back, however the pause ends.
        freedForPause_ = true;
    } else if (freedForPause_ || Input::GetMouseButtonDown(0)) {
        Lock(true);
        freedForPause_ = false;
    }
}

void CursorLocking::OnDisable() {
    if (IsLocked()) Lock(false);
    freedForPause_ = false;
}
