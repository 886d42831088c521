#pragma once
// One slot button of the weapon choice panel: shows what the player's slot holds (its weapon's icon,
// the empty mark, or the locked caption) and chooses the slot when clicked.
#include <memory>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

class WeaponController;
class WeaponSlot;

class UIWeaponHelper : public platform::GameBehaviour {
public:
    int RelatedSlotIndex = 0;
    platform::Ref<platform::Button> Button;
    platform::Ref<platform::Image> ButtonIcon;
    platform::Ref<platform::Image> WeaponIcon;
    std::shared_ptr<platform::Sprite> EmptySlotIcon;
    platform::Ref<platform::GameObject> WaterMark;
    platform::Ref<platform::Text> AdTxt;

    void Start() override;
    void OnEnable() override;
    // Shows the slot's state; the button takes clicks only where a click does something.
    void Refresh();
    // The button's click (set in data).
    void OnClick();
    // A slot with an unlock item not bought yet.
    bool SlotLocked() const;

    static WeaponController* PlayerController();

private:
    WeaponSlot* RelatedSlot() const;
};
