#pragma once
// Maps the back key (Escape) to the most recently enabled back button: a dialog over a screen
// answers first, the screen once the dialog's button is gone.
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

class BackButton : public platform::GameBehaviour {
public:
    static inline bool BackButtonsActive = true;
    static void ChangeBackButtonsStatus(bool active) { BackButtonsActive = active; }
    static const std::vector<platform::Ref<platform::Button>>& Buttons() { return s_Buttons; }
    // Empties the list (a scene load); nothing registers it for scene loads.
    static void SceneManager_sceneLoaded() { s_Buttons.clear(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    static inline std::vector<platform::Ref<platform::Button>> s_Buttons;
    // The frame of the press that clicked, while that press lasts.
    static inline int clickedFrame = -1;
    platform::Ref<platform::Button> button;
};
