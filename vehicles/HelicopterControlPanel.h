#pragma once
// The helicopter's on-screen panel: the camera's control panel with the rocket launcher's reload image.
#include "camera/ControlPanel.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"

namespace Game::Vehicle {

class HelicopterControlPanel : public ControlPanel {
public:
    platform::Ref<platform::Image> ReloadIndicator;

    // None when the scene has no helicopter panel.
    static HelicopterControlPanel* Instance() { return instance.get(); }
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance.get() == this) instance = nullptr;
    }

private:
    static inline platform::Ref<HelicopterControlPanel> instance;
};

}  // namespace Game::Vehicle
