#include "missions/PickUpManager.h"

#include <algorithm>

#include "missions/PickUp.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameObject.h"

using Game::PickUps::PickUp;

platform::Ref<PickUpManager> PickUpManager::instance;

PickUpManager* PickUpManager::Instance() {
    if (!instance) {
        platform::GameObject* go = platform::GameObject::Create("PickUpManager");
        PickUpManager* created = go->AddComponent<PickUpManager>();
        instance = created;  // also when the object was made inactive and has not woken
    }
    return instance.get();
}

void PickUpManager::Awake() {
    if (!instance) instance = this;
}

void PickUpManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

bool PickUpManager::PickupWasTaked(const PickUp* pickUp) const {
    return pickUp && takedPickup.count(pickUp->GetInstanceID()) > 0;
}

void PickUpManager::OnTakedPickup(PickUp* pickUp) {
    if (!pickUp) return;
    takedPickup.insert(pickUp->GetInstanceID());
    auto it = std::find_if(dropedPickup.begin(), dropedPickup.end(), [&](const auto& p) { return p.get() == pickUp; });
    if (it != dropedPickup.end()) dropedPickup.erase(it);
}

void PickUpManager::RegisterPickup(PickUp* pickUp) {
    if (!pickUp) return;
    if (static_cast<int>(dropedPickup.size()) >= MaxPlacedPickups) {
        PickUp* oldest = dropedPickup.front().get();
        dropedPickup.erase(dropedPickup.begin());
        if (oldest) {
            takedPickup.insert(oldest->GetInstanceID());
            oldest->ReturnPickup();
        }
    }
    dropedPickup.emplace_back(pickUp);
    takedPickup.erase(pickUp->GetInstanceID());
}
