#pragma once
// Turns given items into effects on the player: a weapon goes into the first slot of its kind,
// ammunition reloads its reserve, a pack hands out its contents, a bonus raises experience, money
// or the VIP level, a power-up starts or stops; the loadout is stored after each one. Clothes,
// accessories, abilities and vehicles have no systems to go into yet: they are refused with an
// error line.
#include <string>
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Items {

class GameItem;
class GameItemPowerUp;
class GameItemWeapon;

class StuffManager : public platform::GameBehaviour {
public:
    // Set by Init; when unset, looked up in the scene and remembered.
    static StuffManager* Instance();
    // The power-ups running now, in start order (they add and remove themselves); emptied with the
    // manager, so none stays running across a scene change.
    static std::vector<platform::Ref<GameItemPowerUp>> ActivePowerUps;

    // Registers when created (the arsenal stands in for the shop, whose initialisation loads the
    // loadout: the arsenal has already done so).
    void Awake() override;
    void Init();
    void OnDestroy() override;

    void EquipItem(GameItem* item, bool equipOnly);
    void EquipWeapon(GameItemWeapon* weaponItem, int slotIndex, bool equipOnly);
    void UnequipWeapon(const std::string& slotKey);
    // Whether the item is in use, and the loadout key that holds it (empty for none).
    static bool AlredyEquiped(const GameItem* item);
    static bool AlredyEquiped(const GameItem* item, std::string& key);
    // Weapons: on purchase, or when the player has a slot of the weapon's kind; clothes,
    // accessories and vehicles always; nothing else.
    static bool CanEquipInstantly(GameItem* item, bool onBuy);

private:
    static platform::Ref<StuffManager> instance;
};

}  // namespace Game::Items
