#pragma once
// Knows the collection respawn points and which object each one placed.
#include <unordered_map>

#include "foundation/ObjectRespawner.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class CollectionPickUpsManager : public platform::GameBehaviour {
public:
    // The registered manager, else the one in the scene; null when there is none.
    static CollectionPickUpsManager* Instance();

    // Records the pair both ways, replacing earlier entries of either side. A missing object changes nothing.
    void OnPickupCreate(ObjectRespawner* respawner, platform::GameObject* pickupObject);

    ObjectRespawner* RespawnerOf(const platform::GameObject* pickupObject) const;
    platform::GameObject* PickUpOf(const ObjectRespawner* respawner) const;

    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Ref<CollectionPickUpsManager> instance;
    // Keyed by instance id; the values are links so destroyed ends read empty.
    std::unordered_map<int, platform::Ref<ObjectRespawner>> pickUpRespawnerDict;
    std::unordered_map<int, platform::Ref<platform::GameObject>> respawnerPickUpDict;
};
