/*
 * Ties one button to one quality level: a click goes to QualityManager::ChangeQuality, whose
 * updateQuality event then has the buttons compare the stored level with their own again.
 */
#include "frontend/QualityButton.h"

namespace Game::GlobalComponent::Quality {

using Refresh = platform::Delegate<void()>;

void QualityButton::SetQualityLvl() { QualityManager::ChangeQuality(QualityLvl, ApplyNow); }

void QualityButton::UpdateButtonState() {
    const bool on = QualityManager::QualityLvl() == QualityLvl;
    if (OnStateObject) OnStateObject->SetActive(on);
    if (OffStateObject) OffStateObject->SetActive(!on);
}

void QualityButton::Awake() { QualityManager::updateQuality.Add(Refresh::Bind(this, &QualityButton::UpdateButtonState)); }
void QualityButton::OnEnable() { UpdateButtonState(); }
// The event is static and outlives the button, so its delegate has to go.
void QualityButton::OnDestroy() { QualityManager::updateQuality.Remove(Refresh::Bind(this, &QualityButton::UpdateButtonState)); }

}  // namespace Game::GlobalComponent::Quality
