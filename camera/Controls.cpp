#include "camera/Controls.h"

#include "platform/input/VirtualInput.h"

using platform::VirtualInput;

float Controls::GetAxis(std::string_view axeName) { return VirtualInput::GetAxis(axeName); }
bool Controls::GetButton(std::string_view btnName) { return VirtualInput::GetButton(btnName); }
bool Controls::GetButtonDown(std::string_view btnName) { return VirtualInput::GetButtonDown(btnName); }
bool Controls::GetButtonUp(std::string_view btnName) { return VirtualInput::GetButtonUp(btnName); }
