#include "weapons/DefaultArsenal.h"

#include <string>

#include "economy/ItemsManager.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "player/PlayerManager.h"
#include "weapons/AmmoManager.h"
#include "weapons/WeaponController.h"

using Game::Items::GameItemAmmo;
using Game::Items::GameItemWeapon;
using Game::Shop::Loadout;
using Game::Shop::PlayerStoreProfile;
using Game::Shop::ShopManager;

GameItemWeapon* DefaultArsenal::ItemById(int id) const {
    for (const auto& r : Weapons)
        if (GameItemWeapon* item = r.get(); item && item->ID == id) return item;
    return nullptr;
}

void DefaultArsenal::Arm(WeaponController* controller) {
    if (!controller) return;
    armed = true;
    // Standing in for the shop, whose set-up builds the item registry first.
    if (auto* items = GetComponent<Game::Items::ItemsManager>()) items->Init();
    AmmoManager* ammo = AmmoManager::Instance();
    for (const auto& r : Ammo) {
        GameItemAmmo* item = r.get();
        if (!item || !ammo) continue;
        // The first session starts with one stack, as if bought once.
        if (!ShopManager::BoughtAlredy(item)) ShopManager::SetBIValue(item->ID, item->ShopVariables.PerStackAmount);
        ammo->CreateContainer(item);
        ammo->UpdateAmmo(item->AmmoType);
    }

    PlayerStoreProfile::LoadLoadout();
    std::vector<const GameItemWeapon*> used;
    auto isUsed = [&](const GameItemWeapon* item) {
        for (const GameItemWeapon* u : used)
            if (u == item) return true;
        return false;
    };
    const auto& slots = controller->WeaponSet.Slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        const int index = static_cast<int>(i);
        GameItemWeapon* item = nullptr;
        if (const int* id = PlayerStoreProfile::CurrentLoadout.Weapons.Find(Loadout::KeyFromWeaponSlot(index))) {
            if (*id == 0) continue;
            item = ItemById(*id);
            if (!item) platform::Debug::LogWarning("The loadout names weapon item " + std::to_string(*id) + ", which is not on offer");
        } else {
            for (const auto& r : Weapons) {
                GameItemWeapon* candidate = r.get();
                if (!candidate || isUsed(candidate) || !candidate->Weapon) continue;
                // A universal slot takes the first weapon no other slot has taken.
                if (slots[i].WeaponSlotType != WeaponSlotTypes::Universal &&
                    WeaponController::GetTargetSlot(candidate->Weapon.get()) != slots[i].WeaponSlotType)
                    continue;
                item = candidate;
                break;
            }
        }
        if (!item) continue;
        used.push_back(item);
        controller->EquipWeapon(item, index, false);
    }
    controller->ActivateFists();
    // A set whose fists slot holds nothing starts with its first filled slot, so a gun is in hand.
    if (!controller->CurrentWeapon())
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].WeaponInstance) {
                controller->ChooseSlot(static_cast<int>(i));
                break;
            }
}

void DefaultArsenal::TryArmPlayer() {
    PlayerManager* pm = PlayerManager::Instance();
    if (WeaponController* wc = pm ? pm->DefaultWeaponController.get() : nullptr) Arm(wc);
}

void DefaultArsenal::Start() {
    if (!armed) TryArmPlayer();
}

// The player may be set up after this object starts; looking for it is a scene search, so twice a second.
void DefaultArsenal::Update() {
    if (armed) {
        set_enabled(false);
        return;
    }
    if (platform::Time::time() < nextLook) return;
    nextLook = platform::Time::time() + 0.5f;
    TryArmPlayer();
}
