/*
 * Keeps a two-way link between respawners and the objects they placed, so either end can be looked
 * up from the other. OnPickupCreate is the single writer of both maps; the lookups give null for
 * an unknown key or a destroyed partner.
 */
#include "missions/CollectionPickUpsManager.h"

#include "foundation/ObjectRespawner.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/Instantiate.h"

platform::Ref<CollectionPickUpsManager> CollectionPickUpsManager::instance;

CollectionPickUpsManager* CollectionPickUpsManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<CollectionPickUpsManager>();
    return instance.get();
}

void CollectionPickUpsManager::Awake() {
    // The first manager to wake keeps the place; a second one does not replace it.
    if (!instance) instance = this;
}

void CollectionPickUpsManager::OnDestroy() {
    // Another manager's registration is left alone.
    if (instance.get() == this) instance = nullptr;
}

void CollectionPickUpsManager::OnPickupCreate(ObjectRespawner* respawner, platform::GameObject* pickupObject) {
    if (!respawner || !platform::IsAlive(pickupObject)) return;
    int objectId = pickupObject->GetInstanceID(), respawnerId = respawner->GetInstanceID();
    // Unlink the old partners of both sides so the two maps stay mirror images.
    if (auto it = pickUpRespawnerDict.find(objectId); it != pickUpRespawnerDict.end()) {
        if (ObjectRespawner* old = it->second.get()) respawnerPickUpDict.erase(old->GetInstanceID());
    }
    // If respawner 7 placed object 40 and now places 41, the entry for 40 is erased here;
    // otherwise 40 would still name 7 as its respawner.
    if (auto it = respawnerPickUpDict.find(respawnerId); it != respawnerPickUpDict.end()) {
        if (platform::GameObject* old = it->second.get()) pickUpRespawnerDict.erase(old->GetInstanceID());
    }
    pickUpRespawnerDict[objectId] = respawner;
    respawnerPickUpDict[respawnerId] = pickupObject;
}

ObjectRespawner* CollectionPickUpsManager::RespawnerOf(const platform::GameObject* pickupObject) const {
    if (!pickupObject) return nullptr;
    auto it = pickUpRespawnerDict.find(pickupObject->GetInstanceID());
    return it == pickUpRespawnerDict.end() ? nullptr : it->second.get();
}

platform::GameObject* CollectionPickUpsManager::PickUpOf(const ObjectRespawner* respawner) const {
    if (!respawner) return nullptr;
    auto it = respawnerPickUpDict.find(respawner->GetInstanceID());
    return it == respawnerPickUpDict.end() ? nullptr : it->second.get();
}
