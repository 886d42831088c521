#pragma once
// The trigger volume of the player's garage: it keeps the vehicles standing inside, clears strays
// from it and places the garage vehicle chosen in the shop through the garage's respawner as soon as
// the garage is free, retrying once a second while it is busy.
#include <memory>
#include <vector>

#include "foundation/ObjectRespawner.h"
#include "foundation/SlowUpdateProc.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Vehicle {

class VehicleSource;

class GarageSensor : public platform::GameBehaviour {
public:
    static GarageSensor* Instance() { return instance.get(); }

    // Designer-set: the respawner of the garage spot.
    platform::Ref<ControlableObjectRespawner> GarageRespawner;

    // Run-time.
    std::vector<platform::Ref<VehicleSource>> enteredVehicles;
    bool garageOccupied = false;
    bool spawnRequest = false;
    platform::Ref<platform::GameObject> newVehicle;

    GarageSensor();
    GarageSensor(const GarageSensor& other);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerStay(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;

    // Called by the garage manager once it has stored the new choice.
    void SpawnNewVehicle(platform::GameObject* newVehiclePrefab);
    // Whether the garage is free for a new vehicle; clears the strays standing in it.
    bool CheckSpawnAvaible();

private:
    void SlowUpdate();
    // Entries whose vehicle went back to its pool (it leaves without a trigger exit) or is gone.
    void DropInactiveEntries();

    std::vector<platform::Ref<VehicleSource>> toRemove;
    int characterLayer = -1;
    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
    static platform::Ref<GarageSensor> instance;
};

}  // namespace Game::Vehicle
