/*
 * Keeps a list of the vehicles standing in the garage and swaps in a requested one once the space
 * is free. SpawnNewVehicle either hands the prefab to the respawner at once or leaves it in
 * newVehicle with spawnRequest raised, and SlowUpdate then tries again. The answer rests on two
 * records: enteredVehicles, kept by the enter and exit callbacks, and garageOccupied, raised by
 * the stay callback and cleared after each slow tick. CheckSpawnAvaible is more than a query,
 * since it also sends parked vehicles back to the pool.
 */
#include "vehicles/GarageSensor.h"

#include <algorithm>

#include "foundation/PoolManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleSource.h"

using platform::GameObject;

namespace Game::Vehicle {

platform::Ref<GarageSensor> GarageSensor::instance;

namespace {

// Whether the player's body sits in (is parented under) the vehicle.
bool HoldsPlayer(const DrivableVehicle* vehicle) {
    ::Player* p = PlayerInteractionsManager::Player();
    return vehicle && p && p->transform()->IsChildOf(vehicle->transform());
}

}  // namespace

GarageSensor::GarageSensor() = default;

// A copy keeps the designer's respawner; its lists and throttle are its own.
GarageSensor::GarageSensor(const GarageSensor& o) : platform::GameBehaviour(o), GarageRespawner(o.GarageRespawner) {}

void GarageSensor::Awake() {
    instance = this;
    characterLayer = platform::LayerNames::NameToLayer("Character");
    slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { SlowUpdate(); }, 1.0f);
}

void GarageSensor::OnDestroy() {
    // If another sensor has registered since, its registration is left alone.
    if (instance.get() == this) instance = nullptr;
}

void GarageSensor::OnEnable() {
    // OnDisable drops only the retry flag, so a choice that was still waiting survives in
    // newVehicle and is tried again here.
    if (newVehicle) SpawnNewVehicle(newVehicle.get());
}

void GarageSensor::OnDisable() { spawnRequest = false; }

void GarageSensor::FixedUpdate() {
    if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void GarageSensor::SlowUpdate() {
    // The attempt must come before the flag is cleared, because it relies on the stays gathered
    // since the last tick.
    if (spawnRequest) SpawnNewVehicle(newVehicle.get());
    // Rebuilt by the stays of the next second.
    garageOccupied = false;
}

void GarageSensor::OnTriggerEnter(platform::Collider* other) {
    if (!other) return;
    auto* source = other->GetComponent<VehicleSource>();
    if (!source) return;
    // One entry per source, however often its enter is reported.
    for (const auto& v : enteredVehicles)
        if (v.get() == source) return;
    enteredVehicles.emplace_back(source);
}

void GarageSensor::OnTriggerExit(platform::Collider* other) {
    if (!other) return;
    auto* source = other->GetComponent<VehicleSource>();
    if (!source) return;
    std::erase_if(enteredVehicles, [source](const platform::Ref<VehicleSource>& v) { return !v || v.get() == source; });
}

void GarageSensor::OnTriggerStay(platform::Collider* other) {
    if (!other || other->GetComponent<VehicleSource>()) return;
    // Someone on foot: a person's collider that is not part of a vehicle (the floor, the walls and a
    // vehicle's own bodywork, seat and driver do not keep the garage busy).
    if (other->gameObject()->layer() != characterLayer) return;
    if (other->GetComponentInParent<DrivableVehicle>()) return;
    garageOccupied = true;
}

void GarageSensor::DropInactiveEntries() {
    std::erase_if(enteredVehicles, [](const platform::Ref<VehicleSource>& v) { return !v || !v->gameObject()->activeInHierarchy(); });
}

bool GarageSensor::CheckSpawnAvaible() {
    DropInactiveEntries();
    ControlableObjectRespawner* respawner = GarageRespawner.get();
    GameObject* current = respawner ? respawner->GetControlledObject() : nullptr;
    // A controlled vehicle that is inactive counts as none, so it does not hold up the spawn.
    if (current && !current->activeInHierarchy()) current = nullptr;
    if (current) {
        auto* currentVehicle = current->GetComponent<DrivableVehicle>();
        if (HoldsPlayer(currentVehicle)) return false;
        bool inside = false;
        for (const auto& v : enteredVehicles)
            if (v && v->RootVehicle() && v->RootVehicle()->gameObject() == current) inside = true;
        // Driven away and left elsewhere: the garage leaves it alone and waits.
        if (!inside) return false;
    }
    // Tested before the clearing below, so a refusal for someone on foot leaves the parked
    // vehicles where they are.
    if (garageOccupied) return false;
    toRemove.clear();
    PoolManager* pool = PoolManager::InstanceOrNull();
    for (const auto& v : enteredVehicles) {
        DrivableVehicle* root = v ? v->RootVehicle() : nullptr;
        if (!root || HoldsPlayer(root)) continue;
        // Entries are only noted here, since erasing them would invalidate the running loop. A
        // vehicle the pool does not take stays listed, as does one holding the player, and the
        // final empty test then refuses the spawn.
        if (pool && pool->ReturnToPool(root->gameObject())) toRemove.push_back(v);
    }
    for (const auto& gone : toRemove)
        std::erase_if(enteredVehicles, [&gone](const platform::Ref<VehicleSource>& v) { return v.get() == gone.get(); });
    toRemove.clear();
    return enteredVehicles.empty();
}

void GarageSensor::SpawnNewVehicle(GameObject* newVehiclePrefab) {
    newVehicle = newVehiclePrefab;
    ControlableObjectRespawner* respawner = GarageRespawner.get();
    if (!respawner || !newVehiclePrefab) return;
    if (CheckSpawnAvaible()) {
        // The flag is read before it is cleared: a spawn with no request pending passes true, a
        // retry passes false.
        respawner->SetNewObject(newVehiclePrefab, RespawnedObjectType::None, !spawnRequest);
        newVehicle = nullptr;
        spawnRequest = false;
        return;
    }
    respawner->ObjectPrefab = newVehiclePrefab;
    // A disabled sensor raises no retry; the choice waits in newVehicle for OnEnable.
    if (isActiveAndEnabled()) spawnRequest = true;
}

}  // namespace Game::Vehicle
