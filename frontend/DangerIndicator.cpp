/*
 * Shows one warning panel and pulses its image between two alpha bounds. Activate and Deactivate
 * switch the panel, while Update turns the fade round at each bound.
 */
#include "frontend/DangerIndicator.h"

#include "platform/core/Log.h"
#include "platform/scene/Instantiate.h"

platform::Ref<DangerIndicator> DangerIndicator::instance;

DangerIndicator* DangerIndicator::Instance() {
    if (!instance) instance = platform::FindObjectOfType<DangerIndicator>();
    return instance.get();
}

void DangerIndicator::Awake() {
    if (!instance) instance = this;
    panelImage = Panel ? Panel->GetComponent<platform::Image>() : nullptr;
    if (!panelImage) platform::Debug::LogError("Set panel for danger indicator and check that panel have component 'Image'");
    // Starts hidden whatever the layout left shown.
    IsActive = true;
    // Does nothing unless IsActive is true, hence the flag set just before.
    Deactivate();
}

void DangerIndicator::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void DangerIndicator::Activate(const std::string& message) {
    // A message that comes while another shows is dropped, not queued.
    if (IsActive) return;
    if (Text) Text->set_text(message);
    if (Panel) Panel->SetActive(true);
    IsActive = true;
}

void DangerIndicator::Deactivate() {
    if (!IsActive) return;
    if (Panel) Panel->SetActive(false);
    IsActive = false;
}

void DangerIndicator::Update() {
    if (!IsActive || !panelImage) return;
    const float a = panelImage->tint().a;
    // The flag holds the current fade's direction, so each bound starts one fade instead of
    // restarting it every frame the alpha stays there.
    if (a >= MaxAlpha && increase) {
        panelImage->CrossFadeAlpha(MinAlpha, Duration, false);
        increase = false;
    } else if (a <= MinAlpha && !increase) {
        panelImage->CrossFadeAlpha(MaxAlpha, Duration, false);
        increase = true;
    }
}
