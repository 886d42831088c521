#pragma once
// The driving axes: the on-screen controls' value plus the desktop keys of the same name (W A S D and
// the arrows), held to -1..1 so a touch and a key together push no harder than either.
#include <algorithm>
#include <string_view>

#include "platform/input/VirtualInput.h"

namespace Game::Vehicle {

inline float DrivingAxis(std::string_view name) {
    return std::clamp(platform::VirtualInput::GetAxisWithDesktop(name), -1.0f, 1.0f);
}

}  // namespace Game::Vehicle
