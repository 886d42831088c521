#pragma once
// What the traffic benchmarks count besides time: cars on the move and the props riders leave.
#include <string>

#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "vehicles/DrivableVehicle.h"

namespace bench {

// Traffic cars going faster than walking pace.
inline int CarsMoving(const Game::Traffic::TrafficManager& traffic) {
    int moving = 0;
    for (const auto& car : traffic.spawnedVehicle)
        if (platform::Rigidbody* body = car ? car->MainRigidbody() : nullptr; body && body->velocity().sqrMagnitude() > 1.0f) ++moving;
    return moving;
}

// The boards, scooters and bicycles riders have left in the world (copies of the props their
// controllers name; nothing takes them away).
inline int PropsLeftBehind() {
    int n = 0;
    for (platform::GameObject* go : platform::SceneManager::GetActiveScene().GetRootGameObjects()) {
        const std::string& name = go->name();
        for (const char* prop : {"Skateboard", "Hoverboard", "Gyro", "SmallBicycle"})
            if (name.rfind(prop, 0) == 0) ++n;
    }
    return n;
}

// The traffic's cars and passers-by back to their pool (lists copied: a return leaves them).
inline void SendTrafficBack() {
    auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!traffic || !pool) return;
    const auto cars = traffic->spawnedVehicle;
    for (const auto& v : cars)
        if (v) pool->ReturnToPool(v->gameObject());
    const auto people = traffic->spawnedNpcs;
    for (const auto& n : people)
        if (n) pool->ReturnToPool(n->gameObject());
}

}  // namespace bench
