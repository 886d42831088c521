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
    // The toggling form for buttons: the current panel again goes back to FirstOpen. Unlike
    // OpenPanel it leaves "Open" false on the panel it shows.
    void SwitchPanel(platform::Animator* panel);
    platform::Animator* GetCurrentPanel() const { return current_.get(); }
    // The new-game reset of the profile (the system settings and lifetime totals stay).
    void ResetSaves();
    void ExitApplication();
    // Opens the privacy-policy page; its address is the setting "PrivacyPolicyUrl".
    void PrivacyPolicy();
    // A rewarded video; on success it logs "Here Rewarded User" and grants nothing.
    void FreeCashWatchVedio();
    void FreeCashGranted();

private:
    void PlayClick();
    platform::Ref<platform::Animator> current_;
};

// A button's way to one panel of a manager.
class OpenPanelButton : public platform::GameBehaviour {
public:
    platform::Ref<MenuPanelManager> Manager;
    platform::Ref<platform::Animator> Panel;
    void Open() {
        if (Manager && Panel) Manager->OpenPanel(Panel.get());
    }
};
