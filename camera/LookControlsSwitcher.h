#pragma once
// The look area: while a finger is on it the player aims and fires, and the aim pad takes the camera
// from the touch pad; lifting the finger gives it back.
#include <string>
#include <vector>

#include "camera/ButtonHandler.h"
#include "camera/JoyPad.h"
#include "camera/TouchPad.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"

class LookControlsSwitcher : public platform::GameBehaviour,
                             public platform::PointerDownHandler,
                             public platform::PointerUpHandler {
public:
    platform::Ref<::TouchPad> TouchPad;
    platform::Ref<::JoyPad> JoyPad;
    platform::Ref<::ButtonHandler> ButtonHandler;
    std::vector<std::string> InputButtons = {"Aim", "Fire"};

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

    void ResertLookControlsSwitcher();
};
