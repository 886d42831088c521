#include "frontend/MenuPanelManager.h"

#include "platform/scene/GameObject.h"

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
        panel->gameObject()->SetActive(true);
        SetOpen(panel, true);
    }
    current_ = panel;
    // The click sound comes with the audio backend.
}
