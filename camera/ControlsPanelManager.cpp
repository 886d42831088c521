/*
 * Keeps a map from control type to panel and swaps the active one. On waking it lists the panels,
 * takes the one holding the menu manager's first animator as active and opens it. A later switch
 * closes the old panel, has the menu manager open the new one's animator, then opens the panel
 * itself; sub-panel requests make that switch first.
 */
#include "camera/ControlsPanelManager.h"

#include <string>

#include "frontend/MenuPanelManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

using platform::GameObject;

platform::Ref<ControlsPanelManager> ControlsPanelManager::instance;

ControlsPanelManager* ControlsPanelManager::Instance() {
    if (instance) return instance.get();
    GameObject* go = GameObject::Find(Path);
    return go ? go->GetComponent<ControlsPanelManager>() : nullptr;
}

void ControlsPanelManager::Awake() {
    instance = this;
    SetUpPanels();
    activePanel_ = GetControlPanel(GetComponent<MenuPanelManager>());
    activePanel_->OnOpen();
}

void ControlsPanelManager::OnDestroy() {
    // A manager destroyed after a newer one has registered must not clear the newer one's entry.
    if (instance.get() == this) instance = nullptr;
}

MenuPanelManager* ControlsPanelManager::panelManager() {
    if (!panelManager_) panelManager_ = GetComponent<MenuPanelManager>();
    return panelManager_.get();
}

void ControlsPanelManager::SetUpPanels() {
    panels_.clear();
    for (ControlPanel* p : gameObject()->GetComponentsInChildren<ControlPanel>(true)) {
        if (dynamic_cast<SubPanel*>(p)) continue;
        // emplace keeps the first entry and reports false on a repeated type, so a duplicate is
        // caught instead of replacing a panel.
        if (!panels_.emplace(p->ControlsType, p).second) {
            throw platform::ArgumentException(std::string("An item with the same key has already been added. Key: ") +
                                              ControlsTypeName(p->ControlsType));
        }
    }
}

void ControlsPanelManager::SwitchPanel(ControlsType type) {
    auto it = panels_.find(type);
    if (it == panels_.end()) {
        // Vehicle set-up asks for every kind; a scene without that panel keeps the one it shows.
        platform::Debug::LogError(std::string("No control panel for the control type ") + ControlsTypeName(type));
        return;
    }
    ControlPanel* panel = it->second.get();
    // The entry is null once its panel has been destroyed. Returning for the active panel avoids
    // closing and reopening it.
    if (!panel || panel == activePanel_.get()) return;
    if (ControlPanel* old = activePanel_.get()) old->OnClose();
    if (MenuPanelManager* mpm = panelManager()) mpm->OpenPanel(panel->panelAnimator());
    panel->OnOpen();
    activePanel_ = panel;
}

void ControlsPanelManager::SwitchSubPanel(ControlsType type, int subPanelIndex) {
    SwitchPanel(type);
    if (auto* sub = dynamic_cast<SubPanelsController*>(activePanel_.get())) sub->OnOpen(subPanelIndex);
}

platform::Transform* ControlsPanelManager::GetControlPanel(ControlsType type) {
    // Picks up panels added or removed since waking.
    SetUpPanels();
    auto it = panels_.find(type);
    return it != panels_.end() && it->second ? it->second->transform() : nullptr;
}

ControlPanel* ControlsPanelManager::GetControlPanel(MenuPanelManager* mpm) {
    GameObject* first = mpm && mpm->FirstOpen ? mpm->FirstOpen->gameObject() : nullptr;
    if (first) {
        if (auto* panel = first->GetComponent<ControlPanel>()) return panel;
        auto* nested = first->GetComponent<MenuPanelManager>();
        // Excluding `mpm` itself stops endless recursion when its first object is its own; a
        // nested manager is followed to its first panel.
        if (nested && nested != mpm) return GetControlPanel(nested);
    }
    platform::Debug::LogWarning("Check this GameObject for having 'ControlPanel' or 'MenuPanelManager' component.");
    throw platform::ArgumentNullException("Can't find ControlPanel component or MenuPanelManager");
}
