#pragma once
// The draw-distance slider of the settings panels, over [100, 650] metres; it shows the stored
// distance and follows every quality change.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

namespace Game::GlobalComponent::Quality {

class QualitySlider : public platform::GameBehaviour {
public:
    bool ApplyNow = false;  // the camera's draw distance now (needs a QualityManager), else only store
    platform::Ref<platform::Slider> slider;

    // The slider's action.
    void ChangeValue(float value);
    void UpdateSlider();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace Game::GlobalComponent::Quality
