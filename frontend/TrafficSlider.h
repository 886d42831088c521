#pragma once
// The traffic-density slider of the settings panels: the people and vehicle limits together.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

namespace Game::Traffic {

class TrafficSlider : public platform::GameBehaviour {
public:
    static inline platform::Ref<platform::Slider> DensitySlider;

    // Shows the stored pedestrian limit on the density slider, when there is one.
    static void UpdteValue();
    // The slider's action.
    void ChangeDensity(float density);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Game::Traffic
