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
    if (IsLocked()) {
        if (Input::GetKeyDown(KeyCode::Escape)) Lock(false);
    } else if (Input::GetMouseButtonDown(0) && platform::Time::timeScale() > 0.0f) {
        // A paused game's clicks are for its panels: the cursor stays free to reach them.
        Lock(true);
    }
}

void CursorLocking::OnDisable() {
    if (IsLocked()) Lock(false);
}
