#include "player/PlayerInteractionsManager.h"

#include "platform/scene/Instantiate.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

platform::Ref<PlayerInteractionsManager> PlayerInteractionsManager::instance;

PlayerInteractionsManager* PlayerInteractionsManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<PlayerInteractionsManager>();
    return instance.get();
}

::Player* PlayerInteractionsManager::Player() {
    PlayerManager* pm = PlayerManager::Instance();
    return pm ? pm->Player.get() : nullptr;
}

void PlayerInteractionsManager::Awake() {
    if (!instance) instance = this;
}

void PlayerInteractionsManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void PlayerInteractionsManager::NewNearestVehicle(DrivableVehicle* vehicle) {
    if (!vehicle) return;
    for (const auto& v : nearestVehicles)
        if (v.get() == vehicle) return;
    nearestVehicles.emplace_back(vehicle);
}
