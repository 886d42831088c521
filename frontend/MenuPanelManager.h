#pragma once
// Switches the panels of one interface (menu, gameplay controls): one panel is current at a time, and
// each panel's animator hears "Open" as it comes and goes.
#include "platform/anim/Animator.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class MenuPanelManager : public platform::GameBehaviour {
public:
    static constexpr const char* AnimKey = "Open";
    // Opened when the scene starts.
    platform::Ref<platform::Animator> FirstOpen;

    void Start() override;
    // Nothing for the current panel; else the current one closes and is hidden, the new one is shown.
    void OpenPanel(platform::Animator* panel);
    platform::Animator* GetCurrentPanel() const { return current_.get(); }

private:
    platform::Ref<platform::Animator> current_;
};
