#pragma once
// The weapon interface of the game screen: the HUD's weapon button (the current weapon's icon; it
// opens the choice panel) and the hidden choice panel with one button per slot of the player's set.
// Made as templates under a template screen, so the scene generator writes them into the scene.
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

class ChooseWeaponPanel;
class UIWeaponHelper;

namespace WeaponPanelLayout {

inline constexpr const char* ButtonName = "WeaponButton";
inline constexpr const char* PanelName = "WeaponChoicePanel";
inline constexpr int SlotCount = 6;

// Builds both under `gameUi`; returns the panel.
ChooseWeaponPanel* Build(platform::RectTransform* gameUi);
// Hands the built interface to the scene's services found among `roots`: the player's weapon
// controller shows its weapon on the button's icon, the weapon manager closes the panel.
void Link(const std::vector<platform::GameObject*>& roots);

}  // namespace WeaponPanelLayout

// Desktop keys for the panel (on the HUD's weapon button): Tab opens and closes it, 1 to 6 press the
// slot buttons while it is open.
class WeaponPanelKeys : public platform::GameBehaviour {
public:
    platform::Ref<ChooseWeaponPanel> Panel;
    std::vector<platform::Ref<UIWeaponHelper>> Slots;

    void Update() override;
};
