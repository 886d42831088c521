/*
 * Polls the named virtual button every frame and invokes the click event on the frame it goes
 * down.
 */
#include "camera/InputButton.h"

#include "platform/input/VirtualInput.h"

void InputButton::Update() {
    if (!platform::VirtualInput::GetButtonDown(InputButtonName)) return;
    // Looked up at the first press and then kept; a failed lookup is tried again at the next
    // press.
    if (!button_) button_ = GetComponent<platform::Button>();
    if (platform::Button* b = button_.get()) b->onClick.Invoke();
}
