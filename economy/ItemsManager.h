#pragma once
// The item registry: maps the IDs of the catalogue items below it to the items, once, when the
// store initialises. Catalogue IDs are expected unique and non-zero; a duplicate falls back to its
// object's run-time number, which differs from run to run.
#include <map>

#include "economy/GameItem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Items {

class ItemsManager : public platform::GameBehaviour {
public:
    bool ShowDebug = false;
    bool inited = false;
    std::map<int, platform::Ref<GameItem>> Items;

    // The registry, looked up in the scene when unset.
    static ItemsManager* Instance();

    // Once per registry object: becomes the registry and builds the map.
    void Init();
    const std::map<int, platform::Ref<GameItem>>& AssembleGameitems();
    bool AddItem(GameItem* item);
    int GenerateID(GameItem* item);
    // None when the ID is not registered.
    GameItem* GetItem(int id);

    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Ref<ItemsManager> instance;
};

}  // namespace Game::Items
