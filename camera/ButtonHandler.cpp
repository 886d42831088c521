/*
 * Passes UI button calls on to the virtual input and remembers the last pressed button, so that
 * disabling the handler can let go of it.
 */
#include "camera/ButtonHandler.h"

#include "platform/input/VirtualInput.h"

using platform::VirtualInput;

void ButtonHandler::SetDownState(std::string_view name) {
    downedStateName = name;
    VirtualInput::Press(name);
}

void ButtonHandler::SetUpState(std::string_view name) {
    downedStateName.clear();
    VirtualInput::Release(name);
}

void ButtonHandler::SetAxisPositiveState(std::string_view name) { VirtualInput::SetAxis(name, 1.0f); }
void ButtonHandler::SetAxisNeutralState(std::string_view name) { VirtualInput::SetAxis(name, 0.0f); }
void ButtonHandler::SetAxisNegativeState(std::string_view name) { VirtualInput::SetAxis(name, -1.0f); }

void ButtonHandler::OnDisable() {
    // Passes a copy, because SetUpState clears downedStateName before it releases the name, and a
    // view of that field would change under it.
    if (!downedStateName.empty()) SetUpState(std::string(downedStateName));
}
