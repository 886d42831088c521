/*
 * Keeps an on/off switch and one stored volume in step, in both directions. A flip of the toggle
 * goes through ToggleAction into the SoundManager, while a volume event comes back through
 * ValueChanged, which only redraws. Changes picks the event for Type, so subscribing and
 * unsubscribing use the same one.
 */
#include "frontend/SoundButtonToggle.h"

#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

using Game::Managers::SoundManager;

platform::Event<float>& SoundButtonToggle::Changes() const {
    SoundManager& sound = SoundManager::instance();
    switch (Type) {
        case SoundManager::SoundType::Music: return sound.MusicChanged;
        case SoundManager::SoundType::GameSound: return sound.GameSoundChanged;
        case SoundManager::SoundType::Sound: break;
    }
    return sound.SoundChanged;
}

void SoundButtonToggle::Awake() {
    Changes().Add(platform::Delegate<void(float)>::Bind(this, &SoundButtonToggle::ValueChanged));
    if (auto* toggle = GetComponent<platform::Toggle>())
        toggle->onValueChanged.Add(platform::Delegate<void(bool)>::Bind(this, &SoundButtonToggle::ToggleAction));
}

// Binding the same object and method again matches the delegate added in Awake; left in place, the
// event would still call a destroyed switch.
void SoundButtonToggle::OnDestroy() { Changes().Remove(platform::Delegate<void(float)>::Bind(this, &SoundButtonToggle::ValueChanged)); }

void SoundButtonToggle::Start() { ValueChanged(SoundManager::instance().GetValueByType(Type)); }

// Shown without telling the switch's listeners, so following a change never makes one; the knob
// goes straight to its place.
void SoundButtonToggle::ValueChanged(float v) {
    if (auto* toggle = GetComponent<platform::Toggle>()) toggle->SetIsOnWithoutNotify(v > 0.0f);
    PlaceKnob(v > 0.0f ? kKnobOn : kKnobOff, 0.0f);
}

void SoundButtonToggle::ToggleAction(bool isChecked) {
    SoundManager& sound = SoundManager::instance();
    const float current = sound.GetValueByType(Type);
    // Switching on keeps a volume above 0 (0.3 stays 0.3) and otherwise starts at 0.5; switching
    // off stores 0.
    const float volume = isChecked ? (current > 0.0f ? current : 0.5f) : 0.0f;
    PlaceKnob(isChecked ? kKnobOn : kKnobOff, 0.5f);
    sound.SetValueByType(volume, Type);
    if (ValueSlider) {
        // The linked slider is touched only when it disagrees about being at zero.
        if (!isChecked && ValueSlider->value() > 0.0f) ValueSlider->SetValueWithoutNotify(0.0f);
        else if (isChecked && ValueSlider->value() == 0.0f) ValueSlider->SetValueWithoutNotify(volume);
    }
}

void SoundButtonToggle::PlaceKnob(float x, float seconds) {
    auto* knob = Slider ? dynamic_cast<platform::RectTransform*>(Slider->transform()) : nullptr;
    if (!knob) return;
    const platform::Vector2 to(x, knob->anchoredPosition().y);
    // Stops a slide still running, which would otherwise pull the knob away from its new place.
    platform::Tweens::Kill(knob);
    if (seconds <= 0.0f) knob->set_anchoredPosition(to);
    else platform::Tweens::MoveAnchored(knob, to, seconds).SetUpdate(true).SetTarget(knob);
}
