#pragma once
// Shows the on-screen control panel of the current control type ("UI/Canvas/Game/Controls").
#include <map>

#include "camera/ControlPanel.h"
#include "camera/ControlsType.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class MenuPanelManager;

class ControlsPanelManager : public platform::GameBehaviour {
public:
    static constexpr const char* Path = "UI/Canvas/Game/Controls";
    // The registered manager, else the one on the object at Path (null when there is none).
    static ControlsPanelManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    // Closes the shown panel and opens the one of `type`. A type without a panel logs an error and
    // changes nothing; the panel already shown is left alone.
    void SwitchPanel(ControlsType type);
    // SwitchPanel, then the sub-panel `subPanelIndex` when the panel has sub-panels.
    void SwitchSubPanel(ControlsType type, int subPanelIndex);
    // Lists the panels under the manager (inactive too) by type, sub-panels left out. Two panels of one
    // type throw ArgumentException.
    void SetUpPanels();
    // The transform of the panel of `type` after listing the panels again (null when there is none).
    platform::Transform* GetControlPanel(ControlsType type);
    // The panel shown first by `mpm`, looking into a nested panel manager on that object.
    ControlPanel* GetControlPanel(MenuPanelManager* mpm);

    ControlPanel* activePanel() const { return activePanel_.get(); }

private:
    MenuPanelManager* panelManager();

    static platform::Ref<ControlsPanelManager> instance;
    platform::Ref<ControlPanel> activePanel_;
    std::map<ControlsType, platform::Ref<ControlPanel>> panels_;
    platform::Ref<MenuPanelManager> panelManager_;
};
