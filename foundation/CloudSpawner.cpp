/*
 * Runs the sky as a chain of routines: Start launches Fill, which hands over to FirstSpawn, which
 * hands over to the endless Spawning. Spawn takes a cloud off CloudsPool and gives it a Move
 * routine of its own, and Move puts it back at the end of its drift, so no copies are made after
 * Fill. Positions and template picks go through Roll, whose sequence lives in random_, so Start
 * seeds that before it launches Fill.
 */
#include "foundation/CloudSpawner.h"

#include <algorithm>

#include "platform/math/Random.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"

using platform::GameObject;
using platform::Ref;
using platform::Vector3;

void CloudSpawner::Start() {
    const platform::Random::State shared = platform::Random::state();
    platform::Random::InitState(kSeed);
    random_ = platform::Random::state();
    platform::Random::set_state(shared);
    StartRoutine(Fill());
}

float CloudSpawner::Roll(float from, float to) {
    // The sky draws from a sequence of its own: clouds never change what the rest of the city rolls.
    const platform::Random::State shared = platform::Random::state();
    // The private state is swapped in for one draw and saved again with its advance; without that
    // save the next draw would start from the same state.
    platform::Random::set_state(random_);
    const float v = platform::Random::Range(from, to);
    random_ = platform::Random::state();
    platform::Random::set_state(shared);
    return v;
}

platform::Routine CloudSpawner::Fill() {
    // Every cloud passes between the two lists; room for all of them in each up front.
    CloudsPool.reserve(static_cast<size_t>(std::max(0, poolSize)));
    CloudsPool_Spawned.reserve(static_cast<size_t>(std::max(0, poolSize)));
    while (static_cast<int>(CloudsPool.size()) < poolSize) {
        co_await platform::WaitForEndOfFrame();
        if (Clouds.empty()) co_return;
        const int count = static_cast<int>(Clouds.size());
        // Roll can return its upper end: with 3 templates a roll of 3.0 would give index 3, so it
        // is cut to 2.
        const int pick = std::min(count - 1, static_cast<int>(Roll(0.0f, static_cast<float>(count))));
        const GameObject* original = Clouds[static_cast<size_t>(pick)].get();
        // An empty template link costs one frame and a fresh roll, and the pool does not grow.
        if (!original) continue;
        GameObject* copy = platform::Instantiate(original, transform());
        copy->SetActive(false);
        CloudsPool.push_back(copy);
    }
    StartRoutine(FirstSpawn());
}

Vector3 CloudSpawner::InBox(float forwardFrom, float forwardTo) {
    const platform::Transform* t = transform();
    const Vector3 scale = t->localScale();
    // Separate initialisers fix the order of the three rolls; inside one sum that order would be
    // open, and the same seed could give other positions. A scale.y of 10 rolls up from -5 to 5.
    const float forward = Roll(forwardFrom, forwardTo), up = Roll(-scale.y * 0.5f, scale.y * 0.5f),
                right = Roll(-scale.x * 0.5f, scale.x * 0.5f);
    return t->position() + t->forward() * forward + t->up() * up + t->right() * right;
}

GameObject* CloudSpawner::Spawn(const Vector3& position) {
    // Clouds destroyed from outside drop out of the pool.
    while (!CloudsPool.empty() && !CloudsPool.back()) CloudsPool.pop_back();
    if (CloudsPool.empty()) return nullptr;
    Ref<GameObject> cloud = CloudsPool.back();
    CloudsPool.pop_back();
    cloud->transform()->set_position(position);
    cloud->SetActive(true);
    StartRoutine(Move(cloud));
    return cloud.get();
}

platform::Routine CloudSpawner::FirstSpawn() {
    // The sky starts full: clouds spread over the whole drift.
    for (int i = 0; i < 30; ++i) {
        if (GameObject* cloud = Spawn(InBox(0.0f, DistnceToDeSpawn))) CloudsPool_Spawned.push_back(cloud);
        co_await nullptr;
    }
    StartRoutine(Spawning());
}

platform::Routine CloudSpawner::Spawning() {
    for (;;) {
        const float depth = transform()->localScale().z;
        for (int i = 0; i < CountPerSpawn; ++i) {
            Spawn(InBox(-depth * 0.5f, depth * 0.5f));
            co_await nullptr;
        }
        // SpawnRate is a pause in seconds between batches, not a number of clouds per second.
        co_await platform::WaitForSeconds(SpawnRate);
    }
}

platform::Routine CloudSpawner::Move(Ref<GameObject> cloud) {
    for (;;) {
        co_await platform::WaitForEndOfFrame();
        if (!cloud) co_return;
        platform::Transform* t = cloud->transform();
        // The distance counts sideways offset too: 48 forward and 20 to the side make 52, past a
        // limit of 50.
        if (Vector3::Distance(t->position(), transform()->position()) >= DistnceToDeSpawn) {
            cloud->SetActive(false);
            std::erase(CloudsPool_Spawned, cloud);
            CloudsPool.push_back(cloud);
            co_return;
        }
        t->Translate(transform()->forward() * (platform::Time::deltaTime() * speed), platform::Space::Self);
    }
}
