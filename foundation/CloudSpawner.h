#pragma once
// Drifting clouds: copies of the templates fill an idle pool, appear inside the spawner's box
// (its position, axes and scale), drift along its forward direction and go back to the pool once
// far enough away.
#include <vector>

#include "platform/math/Random.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"

class CloudSpawner : public platform::GameBehaviour {
public:
    std::vector<platform::Ref<platform::GameObject>> Clouds;
    std::vector<platform::Ref<platform::GameObject>> CloudsPool;
    std::vector<platform::Ref<platform::GameObject>> CloudsPool_Spawned;
    int poolSize = 100;
    float SpawnRate = 1.0f;
    int CountPerSpawn = 1;
    float DistnceToDeSpawn = 50.0f;
    float speed = 2.0f;

    void Start() override;

private:
    platform::Routine Fill();
    platform::Routine FirstSpawn();
    platform::Routine Spawning();
    platform::Routine Move(platform::Ref<platform::GameObject> cloud);
    // Takes the last idle cloud to `position`, active and moving; null when the pool is empty.
    platform::GameObject* Spawn(const platform::Vector3& position);
    platform::Vector3 InBox(float forwardFrom, float forwardTo);
    // Uniform in [from, to] from the spawner's own random sequence.
    float Roll(float from, float to);
    static constexpr int kSeed = 0x5c10d;
    platform::Random::State random_;
};
