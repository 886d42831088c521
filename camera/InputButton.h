#pragma once
// Lets a virtual button (or a key bound to it) click the interface button on the same object.
#include <string>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Button.h"

class InputButton : public platform::GameBehaviour {
public:
    std::string InputButtonName;

    void Update() override;

private:
    platform::Ref<platform::Button> button_;
};
