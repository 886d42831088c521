#include "player/PlayerInteractionsManager.h"

#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"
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

bool PlayerInteractionsManager::TeleportPlayerToPosition(const platform::Vector3& position, const platform::Quaternion& rotation) {
    if (!Player()) return false;
    if (teleport) StopRoutine(teleport);
    teleport = StartRoutine(Teleport(position, rotation));
    return true;
}

platform::Routine PlayerInteractionsManager::Teleport(platform::Vector3 position, platform::Quaternion rotation) {
    auto waiting = [this] {
        ::Player* p = Player();
        PlayerManager* pm = PlayerManager::Instance();
        return inVehicle || (pm && pm->IsGettingInOrOut()) || (p && p->CurrentRagdoll());
    };
    while (waiting()) co_await platform::WaitForSeconds(0.25f);
    if (::Player* p = Player()) {
        platform::GameObject* body = p->gameObject();
        body->SetActive(false);
        body->transform()->set_position(position);
        body->transform()->set_rotation(rotation);
        body->SetActive(true);
    }
    co_await nullptr;
}
