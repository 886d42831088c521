#include "frontend/SoundSliderController.h"

#include "platform/ui/Selectable.h"

// Shown without telling the slider's listeners: showing the volume sets nothing.
void SoundSliderController::Awake() {
    if (auto* slider = GetComponent<platform::Slider>())
        slider->SetValueWithoutNotify(Game::Managers::SoundManager::instance().GetValueByType(SoundType));
}
