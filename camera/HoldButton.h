#pragma once
// Scene glue between an on-screen button and its panel's ButtonHandler: a finger down holds the named
// virtual button (or pushes the named axis to +1 or -1), the finger up lets go.
#include <string>

#include "camera/ButtonHandler.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"

class HoldButton : public platform::GameBehaviour, public platform::PointerDownHandler, public platform::PointerUpHandler {
public:
    enum class Kind { Button = 0, AxisPositive = 1, AxisNegative = 2 };

    platform::Ref<ButtonHandler> Handler;
    std::string Name;
    Kind kind = Kind::Button;

    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
    // A finger still down when the button goes away lets go.
    void OnDisable() override;

private:
    bool held_ = false;
};
