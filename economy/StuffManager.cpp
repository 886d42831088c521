/*
 * Puts items into effect: weapons go into slots of a weapon controller, while packs, bonuses, ammo
 * and power-ups act at once. EquipItem picks the branch by the item's Type. ShopManager::Give
 * calls it for items that equip instantly, and for a pack it calls Give in turn, so the two can
 * recurse. What is worn is read from PlayerStoreProfile::CurrentLoadout, which Init loads.
 */
#include "economy/StuffManager.h"

#include "economy/GameItem.h"
#include "economy/GameItemPowerUp.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "player/LevelManager.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "weapons/AmmoManager.h"
#include "weapons/WeaponController.h"

namespace Game::Items {

platform::Ref<StuffManager> StuffManager::instance;
std::vector<platform::Ref<GameItemPowerUp>> StuffManager::ActivePowerUps;

// Searches for a manager only while the cached link is empty. The result can still be null, which
// ShopManager::Give checks for.
StuffManager* StuffManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<StuffManager>();
    return instance.get();
}

void StuffManager::Awake() { instance = this; }

void StuffManager::Init() {
    instance = this;
    Game::Shop::PlayerStoreProfile::LoadLoadout();
}

void StuffManager::OnDestroy() {
    // Another manager may have taken the static link in its Awake, so only the holder clears it.
    // The power-up list is static too and is emptied in either case.
    if (instance.get() == this) instance = nullptr;
    ActivePowerUps.clear();
}

namespace {
::WeaponController* DefaultWeaponController() {
    PlayerManager* pm = PlayerManager::Instance();
    return pm ? pm->DefaultWeaponController.get() : nullptr;
}
::WeaponController* CurrentWeaponController() {
    PlayerManager* pm = PlayerManager::Instance();
    return pm ? pm->WeaponController.get() : nullptr;
}
// After every application the player recomputes what the items change.
void Refresh() {
    PlayerManager* pm = PlayerManager::Instance();
    // The stats step needs a player; saving the loadout goes ahead without one.
    if (::Player* player = pm ? pm->Player.get() : nullptr) player->UpdateStats(false);
    Game::Shop::PlayerStoreProfile::SaveLoadout();
}
}  // namespace

bool StuffManager::AlredyEquiped(const GameItem* item) {
    std::string key;
    return AlredyEquiped(item, key);
}

bool StuffManager::AlredyEquiped(const GameItem* item, std::string& key) {
    key.clear();
    // ID 0 is no item: the empty slots hold it.
    if (!item || item->ID == 0) return false;
    // Power-ups carry their own state and are not looked up in the loadout, so key stays empty for
    // them.
    if (const auto* powerUp = dynamic_cast<const GameItemPowerUp*>(item)) return powerUp->isActive;
    const Game::Shop::Loadout& loadout = Game::Shop::PlayerStoreProfile::CurrentLoadout;
    for (const auto& [k, id] : loadout.Weapons)
        if (id == item->ID) {
            key = k;
            return true;
        }
    for (const auto& [k, id] : loadout.Skin)
        if (id == item->ID) {
            key = k;
            return true;
        }
    return false;
}

// A purchased weapon passes without a slot check, since EquipItem asks again with onBuy false.
// That second question needs a current weapon controller whose set has a slot of the weapon's
// type.
bool StuffManager::CanEquipInstantly(GameItem* item, bool onBuy) {
    if (!item) return false;
    switch (item->Type) {
        case ItemsTypes::Weapon: {
            if (onBuy) return true;
            auto* weaponItem = dynamic_cast<GameItemWeapon*>(item);
            ::WeaponController* controller = CurrentWeaponController();
            if (!weaponItem || !weaponItem->Weapon || !controller) return false;
            return controller->WeaponSet.FirstSlotOfType(::WeaponController::GetTargetSlot(weaponItem->Weapon.get())) != -1;
        }
        case ItemsTypes::Clothes:
        case ItemsTypes::Accessory:
        case ItemsTypes::Vehicle:
            return true;
        default:
            return false;
    }
}

// With equipOnly false, a weapon that is already worn is taken off; with true it stays on. A null
// item only refreshes the stats and saves the loadout, and an item that fails its branch's cast
// returns before either happens.
void StuffManager::EquipItem(GameItem* item, bool equipOnly) {
    if (!item) {
        Refresh();
        return;
    }
    switch (item->Type) {
        case ItemsTypes::Weapon: {
            auto* weaponItem = dynamic_cast<GameItemWeapon*>(item);
            if (!weaponItem) {
                platform::Debug::LogWarning("Trying to proceed unknown item as weapon.");
                return;
            }
            std::string key;
            if (AlredyEquiped(item, key)) {
                if (!equipOnly) UnequipWeapon(key);
            } else if (CanEquipInstantly(item, false)) {
                ::WeaponController* controller = DefaultWeaponController();
                // CanEquipInstantly looked at the current controller, but the weapon goes into the
                // default one, so the slot is searched again here and may still be -1.
                const int slot = controller && weaponItem->Weapon
                                     ? controller->WeaponSet.FirstSlotOfType(::WeaponController::GetTargetSlot(weaponItem->Weapon.get()))
                                     : -1;
                // A weapon already in that slot is replaced.
                if (slot != -1 && !AlredyEquiped(item)) controller->EquipWeapon(weaponItem, slot, false);
            }
            break;
        }
        case ItemsTypes::PatronContainer: {
            auto* ammo = dynamic_cast<GameItemAmmo*>(item);
            if (!ammo) {
                platform::Debug::LogWarning("Trying to proceed unknown item as ammo.");
                return;
            }
            // When the item comes from Give, its count is already raised in the table, so the
            // manager is told just the ammo type.
            if (AmmoManager* manager = AmmoManager::Instance()) manager->UpdateAmmo(ammo->AmmoType);
            break;
        }
        case ItemsTypes::Pack: {
            auto* pack = dynamic_cast<GameItemPack*>(item);
            if (!pack) {
                platform::Debug::LogWarning("Trying to proceed unknown item as ItemPack.");
                return;
            }
            // onBuy is false for the contents, so a packed weapon is put on only if a matching
            // slot exists.
            for (const auto& packed : pack->PackedItems)
                if (GameItem* p = packed.get()) Game::Shop::ShopManager::Give(p, false);
            break;
        }
        case ItemsTypes::Bonus:
        case ItemsTypes::Money: {
            auto* bonus = dynamic_cast<GameItemBonus*>(item);
            if (!bonus) {
                platform::Debug::LogWarning("Trying to proceed unknown item as bonus.");
                return;
            }
            PlayerInfoManager* info = PlayerInfoManager::Instance();
            if (bonus->BonusType == BonusTypes::EXP) {
                if (LevelManager* levels = LevelManager::Instance()) levels->AddExperience(bonus->BonusValue, false);
            } else if (bonus->BonusType == BonusTypes::Money) {
                if (info) info->ChangeInfoValue(PlayerInfoType::Money, bonus->BonusValue, false);
            } else if (bonus->BonusType == BonusTypes::VIP) {
                // Only raises the level: a bonus of 2 leaves level 3 alone, while a bonus of 4
                // sets it to 4.
                if (PlayerInfoManager::VipLevel() < bonus->BonusValue) PlayerInfoManager::set_VipLevel(bonus->BonusValue);
            }
            break;
        }
        case ItemsTypes::PowerUp: {
            // Always a toggle.
            auto* powerUp = dynamic_cast<GameItemPowerUp*>(item);
            if (!powerUp) {
                platform::Debug::LogWarning("Trying to proceed unknown item as PowerUp.");
                return;
            }
            if (!powerUp->isActive) powerUp->Activate();
            else powerUp->Deactivate();
            break;
        }
        case ItemsTypes::Clothes:
        case ItemsTypes::Accessory:
        case ItemsTypes::Ability:
        case ItemsTypes::Vehicle:
            // Costumes, ability slots and the garage are not in the game yet.
            platform::Debug::LogError("StuffManager: items of this kind cannot be put on yet: " + item->ShopVariables.Name);
            return;
        default:
            platform::Debug::LogError("Unknown item type");
            break;
    }
    Refresh();
}

// Puts a weapon into a chosen slot. If it sits in slot 1 and slot 2 is picked with equipOnly
// false, slot 1 is emptied and slot 2 filled; picking slot 1 again just empties it.
void StuffManager::EquipWeapon(GameItemWeapon* weaponItem, int slotIndex, bool equipOnly) {
    if (!weaponItem) return;
    ::WeaponController* controller = DefaultWeaponController();
    if (!controller) return;
    std::string key;
    if (AlredyEquiped(weaponItem, key) && !equipOnly) {
        const int current = Game::Shop::Loadout::WeaponSlotFromKey(key);
        controller->UnEquipWeapon(current);
        // Picking its own slot again takes it off.
        if (current != slotIndex) controller->EquipWeapon(weaponItem, slotIndex, false);
    } else {
        controller->EquipWeapon(weaponItem, slotIndex, false);
        // This path does not reach the save below.
        if (equipOnly) return;
    }
    Game::Shop::PlayerStoreProfile::SaveLoadout();
}

// The key is the one AlredyEquiped reports, turned back into a slot index. The loadout is saved
// even when there is no controller.
void StuffManager::UnequipWeapon(const std::string& slotKey) {
    if (::WeaponController* controller = DefaultWeaponController()) controller->UnEquipWeapon(Game::Shop::Loadout::WeaponSlotFromKey(slotKey));
    Game::Shop::PlayerStoreProfile::SaveLoadout();
}

}  // namespace Game::Items
