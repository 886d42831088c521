/*
 * Links one slider to two stored limits: moving it writes both the pedestrian and the vehicle
 * count, while showing it reads the pedestrian count alone. Awake must find the slider before
 * Start displays the value.
 */
#include "frontend/TrafficSlider.h"

#include "frontend/QualityManager.h"

namespace Game::Traffic {

using Game::GlobalComponent::Quality::QualityManager;
using Moved = platform::Delegate<void(float)>;

// Without telling the slider's listeners, or showing a value would store it again.
void TrafficSlider::UpdteValue() {
    if (DensitySlider) DensitySlider->SetValueWithoutNotify(static_cast<float>(QualityManager::CountPedestrians()));
}

void TrafficSlider::ChangeDensity(float density) {
    // The fraction is dropped, so 7.9 stores 7 in both limits.
    QualityManager::SetCountPedestrians(static_cast<int>(density));
    QualityManager::SetCountVehicles(static_cast<int>(density));
}

void TrafficSlider::Awake() {
    DensitySlider = GetComponent<platform::Slider>();
    if (DensitySlider) DensitySlider->onValueChanged.Add(Moved::Bind(this, &TrafficSlider::ChangeDensity));
}

void TrafficSlider::Start() { UpdteValue(); }

void TrafficSlider::OnDestroy() {
    // Asks its own object, since the static DensitySlider may already point to another instance's
    // slider.
    if (auto* s = GetComponent<platform::Slider>()) s->onValueChanged.Remove(Moved::Bind(this, &TrafficSlider::ChangeDensity));
}

}  // namespace Game::Traffic
