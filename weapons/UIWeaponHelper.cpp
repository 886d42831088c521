/*
 * Draws one weapon slot button from the player's weapon set and passes its click on. Start and
 * OnEnable both end in Refresh, which reads the slot afresh and keeps no copy of its state.
 * OnClick tests the lock again, then has the controller choose the slot and the manager close the
 * panel.
 */
#include "weapons/UIWeaponHelper.h"

#include <string>

#include "economy/ShopManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerManager.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponManager.h"

WeaponController* UIWeaponHelper::PlayerController() {
    PlayerManager* pm = PlayerManager::Instance();
    return pm ? pm->WeaponController.get() : nullptr;
}

WeaponSlot* UIWeaponHelper::RelatedSlot() const {
    WeaponController* wc = PlayerController();
    // The index is set from outside, so it is checked against the set; callers take null to mean
    // no such slot or no controller.
    if (!wc || !wc->WeaponSet.InRange(RelatedSlotIndex)) return nullptr;
    return &wc->WeaponSet.Slots[static_cast<size_t>(RelatedSlotIndex)];
}

bool UIWeaponHelper::SlotLocked() const {
    const WeaponSlot* slot = RelatedSlot();
    // A missing slot and a slot without an unlock item both count as not locked.
    return slot && slot->BuyToUnlock && !Game::Shop::ShopManager::BoughtAlredy(slot->BuyToUnlock.get());
}

void UIWeaponHelper::Start() {
    if (!Button) Button = GetComponent<platform::Button>();
    if (!ButtonIcon) ButtonIcon = GetComponent<platform::Image>();
    Refresh();
}

void UIWeaponHelper::OnEnable() { Refresh(); }

void UIWeaponHelper::Refresh() {
    const WeaponSlot* slot = RelatedSlot();
    const bool locked = SlotLocked();
    const Weapon* weapon = slot ? slot->WeaponPrefab.get() : nullptr;
    // The shop's locked-slot mark is not made yet: a locked slot shows the empty mark and its caption.
    if (!weapon) {
        // An empty slot takes clicks only while it is locked, which leads to the warning in
        // OnClick; empty and unlocked, it has nothing to choose.
        if (Button) Button->set_interactable(locked);
        if (WeaponIcon) WeaponIcon->set_sprite(EmptySlotIcon);
        if (WaterMark) WaterMark->SetActive(true);
    } else {
        if (Button) Button->set_interactable(true);
        if (WeaponIcon) WeaponIcon->set_sprite(weapon->image);
        if (WaterMark) WaterMark->SetActive(false);
    }
    if (AdTxt) AdTxt->gameObject()->SetActive(locked);
}

void UIWeaponHelper::OnClick() {
    WeaponController* wc = PlayerController();
    if (!wc) return;
    if (SlotLocked()) {
        // Unlocking by a rewarded video needs the ad service, which the game does not have.
        platform::Debug::LogWarning("Weapon slot " + std::to_string(RelatedSlotIndex) + " stays locked: no rewarded videos");
        return;
    }
    wc->ChooseSlot(RelatedSlotIndex);
    if (WeaponManager* wm = WeaponManager::Instance()) wm->CloseWeaponPanel();
}
