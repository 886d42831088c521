/*
 * Caches a panel's animator and swaps the active sub-panel object, telling the panel on each about
 * the change.
 */
#include "camera/ControlPanel.h"

using platform::GameObject;

platform::Animator* ControlPanel::panelAnimator() {
    if (!panelAnimator_) panelAnimator_ = GetComponent<platform::Animator>();
    return panelAnimator_.get();
}

void SubPanelsController::OnOpen(int index) {
    // With two sub-panels and 0 shown, 0, -1 and 2 return here. An index that passes also proves
    // the list is not empty, so the starting index 0 is valid below.
    if (index == currentPanelIndex_ || index < 0 || index >= static_cast<int>(ControlPanels.size())) return;
    if (GameObject* old = ControlPanels[static_cast<size_t>(currentPanelIndex_)].get()) {
        old->SetActive(false);
        CheckControlPanel(old, false);
    }
    if (GameObject* next = ControlPanels[static_cast<size_t>(index)].get()) {
        next->SetActive(true);
        CheckControlPanel(next, true);
    }
    currentPanelIndex_ = index;
}

void SubPanelsController::CheckControlPanel(GameObject* panel, bool open) {
    if (!panel) return;
    if (auto* p = panel->GetComponent<ControlPanel>()) {
        if (open) p->OnOpen();
        else p->OnClose();
    }
}
