/*
 * Builds and serves the map from item ID to catalogue item. Init fills it once from the items
 * below the registry object, and GetItem then reads it. Awake only claims the static reference
 * when it is free, while Init takes it over regardless.
 */
#include "economy/ItemsManager.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Instantiate.h"

namespace Game::Items {

platform::Ref<ItemsManager> ItemsManager::instance;

ItemsManager* ItemsManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<ItemsManager>();
    return instance.get();
}

void ItemsManager::Awake() {
    if (!instance) instance = this;
}

void ItemsManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void ItemsManager::Init() {
    if (inited) return;
    // Set before assembling, because AssembleGameitems adds through Instance(): with another
    // registry there, the items would land in that one's map.
    instance = this;
    AssembleGameitems();
    inited = true;
}

const std::map<int, platform::Ref<GameItem>>& ItemsManager::AssembleGameitems() {
    Items.clear();
    for (GameItem* item : GetComponentsInChildren<GameItem>()) {
        Instance()->AddItem(item);
        // Runs even for an item AddItem turned down.
        item->Init();
    }
    return Items;
}

bool ItemsManager::AddItem(GameItem* item) {
    if (!item) return false;
    if (Items.count(item->ID)) {
        if (ShowDebug)
            platform::Debug::LogWarning(item->ShopVariables.Name + " - предмет с таким ID уже сеществует. Пытаюсь переполучить ID.");
        GenerateID(item);
        // The first item with an ID keeps it and a later one gets its object's number. If that is
        // taken too, the item stays out of the map, with its ID already changed.
        if (Items.count(item->ID)) {
            if (ShowDebug) platform::Debug::LogError(item->ShopVariables.Name + " не добавлен. Предмет с таким ID уже сеществует.");
            return false;
        }
    }
    Items.emplace(item->ID, item);
    if (ShowDebug) platform::Debug::Log(std::to_string(item->ID) + " Added item name : " + item->gameObject()->name());
    return true;
}

int ItemsManager::GenerateID(GameItem* item) {
    item->ID = item->gameObject()->GetInstanceID();
    return item->ID;
}

GameItem* ItemsManager::GetItem(int id) {
    if (ShowDebug)
        for (const auto& [key, ref] : Items)
            platform::Debug::Log(std::to_string(key) + " " + (ref ? ref->ShopVariables.Name : std::string()) + " " +
                                 (ref ? "False" : "True"));
    auto it = Items.find(id);
    return it == Items.end() ? nullptr : it->second.get();
}

}  // namespace Game::Items
