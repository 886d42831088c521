#pragma once
// The driving axes: the on-screen controls' value plus the desktop keys of the same name (W A S D and
// the arrows for "Horizontal" and "Vertical", the pairs below for the vehicle-only axes), held to
// -1..1 so a touch and a key together push no harder than either; the guns' buttons likewise. The
// README lists the same keys.
#include <algorithm>
#include <span>
#include <string_view>

#include "camera/DesktopControls.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"

namespace Game::Vehicle {

struct VehicleAxisKeys {
    const char* axis;
    platform::KeyCode negative, positive;
};

// Lean: Q back (front wheel up), E forward. Climb: Space up, Left Shift down.
inline constexpr VehicleAxisKeys kVehicleAxisKeys[] = {
    {"Lean", platform::KeyCode::Q, platform::KeyCode::E},
    {"Vertical_Heli", platform::KeyCode::LeftShift, platform::KeyCode::Space},
};

inline float DrivingAxis(std::string_view name) {
    float v = platform::VirtualInput::GetAxisWithDesktop(name);
    for (const VehicleAxisKeys& k : kVehicleAxisKeys) {
        if (name != k.axis) continue;
        if (platform::Input::GetKey(k.positive)) v += 1.0f;
        if (platform::Input::GetKey(k.negative)) v -= 1.0f;
    }
    return std::clamp(v, -1.0f, 1.0f);
}

struct VehicleButtonKey {
    const char* button;
    platform::KeyCode key;
};

// The vehicle guns: the left mouse button fires the first, the right one the second (rockets, the
// mech's launcher).
inline constexpr VehicleButtonKey kVehicleButtonKeys[] = {
    {"Fire", platform::KeyCode::Mouse0},
    {"Fire2", platform::KeyCode::Mouse1},
};

// A driving button: the on-screen one or its desktop mouse button, pressed while the game held the
// cursor (a click on the interface fires no gun).
inline bool DrivingButton(std::string_view name) {
    if (platform::VirtualInput::GetButton(name)) return true;
    for (const VehicleButtonKey& k : kVehicleButtonKeys)
        if (name == k.button && DesktopControls::MouseButtonForGame(k.key)) return true;
    return false;
}

}  // namespace Game::Vehicle
