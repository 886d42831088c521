/*
 * Hands the look input from the touch pad to the joy pad while a pointer is down, and holds the
 * named buttons for that time. OnPointerDown makes the switch; ResertLookControlsSwitcher undoes
 * it on release, on disable and on a focus change.
 */
#include "camera/LookControlsSwitcher.h"

#include "camera/ButtonHandler.h"
#include "camera/JoyPad.h"
#include "camera/TouchPad.h"
#include "platform/core/Log.h"
#include "platform/scene/Transform.h"

void LookControlsSwitcher::Awake() {
    if (!TouchPad) {
        platform::Transform* parent = transform()->parent();
        TouchPad = parent ? parent->gameObject()->GetComponentInChildren<::TouchPad>(true) : nullptr;
    }
    if (!JoyPad) JoyPad = GetComponent<::JoyPad>();
    if (!ButtonHandler) ButtonHandler = GetComponent<::ButtonHandler>();
    bool ok = true;
    if (!TouchPad) platform::Debug::LogError("Can't find TouchPad"), ok = false;
    if (!JoyPad) platform::Debug::LogError("Can't find JoyPad"), ok = false;
    if (!ButtonHandler) platform::Debug::LogError("Can't find ButtonHandler"), ok = false;
    // One missing part switches the component off. The other methods still check each pointer,
    // since disabling itself runs the reset.
    if (!ok) set_enabled(false);
}

void LookControlsSwitcher::Start() {
    if (JoyPad) JoyPad->Start();
}

void LookControlsSwitcher::OnEnable() {
    if (JoyPad) JoyPad->ResetJoypadPosition();
}

void LookControlsSwitcher::OnDisable() { ResertLookControlsSwitcher(); }
void LookControlsSwitcher::OnApplicationFocus(bool) { ResertLookControlsSwitcher(); }
void LookControlsSwitcher::OnPointerUp(platform::PointerEventData&) { ResertLookControlsSwitcher(); }

void LookControlsSwitcher::OnPointerDown(platform::PointerEventData& e) {
    if (TouchPad) TouchPad->set_enabled(false);
    if (JoyPad) {
        JoyPad->set_enabled(true);
        // The press is passed on by hand after enabling, so the pad starts from this same event.
        JoyPad->OnPointerDown(e);
    }
    if (ButtonHandler) {
        for (const std::string& name : InputButtons) ButtonHandler->SetDownState(name);
    }
}

// Also runs with no press before it, for instance on gaining focus, so SetUpState can come without
// a SetDownState.
void LookControlsSwitcher::ResertLookControlsSwitcher() {
    if (JoyPad) {
        JoyPad->set_enabled(false);
        JoyPad->ResetJoyPad();
    }
    if (TouchPad) TouchPad->set_enabled(true);
    if (ButtonHandler) {
        for (const std::string& name : InputButtons) ButtonHandler->SetUpState(name);
    }
}
