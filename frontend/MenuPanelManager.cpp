/*
 * Keeps one menu panel current and swaps panels by switching their objects on and off, with an
 * animator flag set alongside. OpenPanel and SwitchPanel share current_ and the click sound, but
 * differ when asked for the panel already showing: the first does nothing, the second goes back to
 * FirstOpen.
 */
#include "frontend/MenuPanelManager.h"

#include "economy/BraneController.h"
#include "foundation/BaseProfile.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Services.h"
#include "platform/store/SettingsStore.h"

namespace {

// An animator that is not initialised or has no controller is switched by activation alone.
void SetOpen(platform::Animator* a, bool open) {
    if (a && a->isInitialized() && a->runtimeAnimatorController()) a->SetBool(MenuPanelManager::AnimKey, open);
}

}  // namespace

void MenuPanelManager::Start() {
    if (FirstOpen && !current_) OpenPanel(FirstOpen.get());
    else OpenPanel(current_.get());
}

void MenuPanelManager::OpenPanel(platform::Animator* panel) {
    if (panel == current_.get()) return;
    if (platform::Animator* old = current_.get()) {
        SetOpen(old, false);
        old->gameObject()->SetActive(false);
    }
    if (panel) {
        // Activation comes first because SetOpen skips an animator that is not initialised.
        panel->gameObject()->SetActive(true);
        SetOpen(panel, true);
    }
    current_ = panel;
    PlayClick();
}

void MenuPanelManager::SwitchPanel(platform::Animator* panel) {
    platform::Animator* old = current_.get();
    // Asking for the current panel acts as a toggle: it closes and FirstOpen takes its place.
    if (panel == old) {
        if (old) {
            SetOpen(old, false);
            old->gameObject()->SetActive(false);
        }
        if (platform::Animator* first = FirstOpen.get()) {
            first->gameObject()->SetActive(true);
            SetOpen(first, false);
        }
        current_ = FirstOpen;
    } else {
        if (old) {
            SetOpen(old, false);
            old->gameObject()->SetActive(false);
        }
        if (panel) {
            SetOpen(panel, false);
            panel->gameObject()->SetActive(true);
        }
        current_ = panel;
    }
    PlayClick();
}

void MenuPanelManager::PlayClick() {
    auto* click = GetComponent<platform::AudioSource>();
    // With no audio source, or a disabled one, panels change silently.
    if (click && click->isActiveAndEnabled()) click->Play();
}

void MenuPanelManager::ResetSaves() { BaseProfile::ClearBaseProfileWithoutSystemSettings(); }

void MenuPanelManager::ExitApplication() { platform::Application::Quit(); }

void MenuPanelManager::PrivacyPolicy() {
    const std::string url = platform::SettingsStore::GetString("PrivacyPolicyUrl", "");
    // When no address is stored, the button does nothing.
    if (!url.empty()) platform::Services::Host().OpenURL(url);
}

void MenuPanelManager::FreeCashWatchVedio() {
    if (Brane::Controller* hub = Brane::Controller::Instance())
        hub->RewardedVideo([](bool granted) {
            if (granted) platform::Debug::LogError("Here Rewarded User");
        });
}

void MenuPanelManager::FreeCashGranted() { platform::Debug::LogError("Here Rewarded User"); }
