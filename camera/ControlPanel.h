#pragma once
// One on-screen control panel per control type, and the panels that hold sub-panels.
#include <vector>

#include "camera/ControlsType.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

class ControlPanel : public platform::GameBehaviour {
public:
    ::ControlsType ControlsType = ::ControlsType::None;

    // The panel's animator, looked up on first use.
    platform::Animator* panelAnimator();
    // Shown: the panel switches its widgets on. Hidden: off.
    virtual void OnOpen() {}
    virtual void OnClose() {}

private:
    platform::Ref<platform::Animator> panelAnimator_;
};

// A panel inside another; the panel manager does not list it by type.
class SubPanel : public ControlPanel {};

// A panel whose content is one of several sub-panel objects (the character on foot and in flight).
class SubPanelsController : public ControlPanel {
public:
    std::vector<platform::Ref<platform::GameObject>> ControlPanels;
    int IndexForFirstPanel = 0;

    void OnOpen() override {}
    // Hides the shown sub-panel and shows the one at `index`; the same or an out-of-range index does nothing.
    void OnOpen(int index);
    void OnOpen(::ControlsType) {}
    // Opens or closes the panel on `panel`, when it has one.
    void CheckControlPanel(platform::GameObject* panel, bool open);
    int currentPanelIndex() const { return currentPanelIndex_; }

private:
    int currentPanelIndex_ = 0;
};
