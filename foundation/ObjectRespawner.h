#pragma once
// A scene marker that places one pooled object at itself each time it is enabled.
#include "missions/PickUp.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

enum class RespawnedObjectType { None = -1, Entity = 0, Pickup = 1, CollectionItem = 2 };

class ObjectRespawner : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> ObjectPrefab;
    RespawnedObjectType ObjectType = RespawnedObjectType::Entity;
    float RespawnTime = 60.0f;
    bool SpawnGuardNpc = false;
    bool SpawnManiacNpc = false;
    bool isTaken = false;
    bool DebugVal = false;

    void SetIsTaken(bool value) { isTaken = value; }
    void SetCollectionRespawner() { ObjectType = RespawnedObjectType::CollectionItem; }

    void OnEnable() override;

    // Read-only views for the collection manager and tests.
    platform::GameObject* ControlledObject() const { return controlledObject.get(); }
    float LostControllTime() const { return lostControllTime; }

protected:
    // The enabling logic; SetNewObject runs it directly too.
    void Respawn();

    platform::Ref<platform::GameObject> controlledObject;
    float lostControllTime = 0.0f;

private:
    void OnControlledObjectReturn(platform::GameObject* object);

    platform::Ref<HitEntity> controlledEntity;
    platform::Ref<Game::PickUps::PickUp> controlledPickUp;
    bool awaked = false;
};

// A respawner whose template code can swap.
class ControlableObjectRespawner : public ObjectRespawner {
public:
    // type None keeps the current type; instantReturn gives the placed object back first.
    void SetNewObject(platform::GameObject* prefab, RespawnedObjectType type, bool instantReturn);
    platform::GameObject* GetControlledObject() const { return controlledObject.get(); }
};
