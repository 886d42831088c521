#pragma once
// A virtual axis that UI pedal buttons set ("Vertical" by default), present while the manager is enabled.
#include <memory>
#include <string>

#include "platform/input/VirtualInput.h"
#include "platform/scene/GameBehaviour.h"

class ControlButtonManager : public platform::GameBehaviour {
public:
    std::string AxisName = "Vertical";
    std::shared_ptr<platform::VirtualAxis> VirtualAxis;

    void OnEnable() override;
    void OnDisable() override;
    void SetAxis(float value);
};
