/*
 * Lets a slider edit the stored draw distance and keeps it in step when the quality changes
 * elsewhere. Awake finds the slider and subscribes in both directions; OnDestroy undoes both.
 */
#include "frontend/QualitySlider.h"

#include "foundation/BaseProfile.h"
#include "frontend/QualityManager.h"

namespace Game::GlobalComponent::Quality {

using Refresh = platform::Delegate<void()>;
using Moved = platform::Delegate<void(float)>;

// The fraction is cut off before storing on either path: 312.7 is stored as 312.
void QualitySlider::ChangeValue(float value) {
    if (ApplyNow) QualityManager::Instance().ChangeCameraCliping(value);
    else BaseProfile::StoreValue<int>(static_cast<int>(value), "FarClipPlane");
}

// Shown without telling the slider's listeners: showing the stored value stores nothing.
void QualitySlider::UpdateSlider() {
    if (slider) slider->SetValueWithoutNotify(static_cast<float>(QualityManager::FarClipPlane()));
}

void QualitySlider::Awake() {
    slider = GetComponentInChildren<platform::Slider>(true);
    if (slider) {
        slider->set_minValue(static_cast<float>(QualityManager::MinFarClipPlane));
        slider->set_maxValue(static_cast<float>(QualityManager::MaxFarClipPlane));
        // Added after the limits are set, so a value clamped by them doesn't reach ChangeValue and
        // overwrite the stored distance.
        slider->onValueChanged.Add(Moved::Bind(this, &QualitySlider::ChangeValue));
    }
    QualityManager::updateQuality.Add(Refresh::Bind(this, &QualitySlider::UpdateSlider));
}

void QualitySlider::OnEnable() { UpdateSlider(); }

void QualitySlider::OnDestroy() {
    QualityManager::updateQuality.Remove(Refresh::Bind(this, &QualitySlider::UpdateSlider));
    if (slider) slider->onValueChanged.Remove(Moved::Bind(this, &QualitySlider::ChangeValue));
}

}  // namespace Game::GlobalComponent::Quality
