#pragma once
// A sound or music switch: it turns its volume off or back on, slides its knob across, brings a
// volume slider of the same kind along, and follows changes of that volume made elsewhere.
#include "foundation/SoundManager.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

class SoundButtonToggle : public platform::GameBehaviour {
public:
    static constexpr float kKnobOn = -72.0f, kKnobOff = 72.0f;

    Game::Managers::SoundManager::SoundType Type = Game::Managers::SoundManager::SoundType::Sound;
    platform::Ref<platform::GameObject> Slider;          // the knob that is moved
    platform::Ref<platform::Slider> ValueSlider;         // optional slider of the same volume

    // The switch's handler.
    void ToggleAction(bool isChecked);
    // A change of the volume: the switch is on exactly when it is above 0.
    void ValueChanged(float v);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Event<float>& Changes() const;
    void PlaceKnob(float x, float seconds);
};
