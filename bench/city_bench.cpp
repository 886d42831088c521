// The living city: the whole headless GamePlay frame with N people from the civilian pool on the
// avenue by the hero (controllers, statuses, water sensors, capsules and animators running; they
// stand until the walking pedestrians land) and the traffic manager keeping up to M cars driving
// round him (bodies, wheels, engines and their drivers). Each frame is timed on its own once the
// crowd and the traffic are in place; the heap allocations are counted over the same frames, apart
// for the frames in which a pool made a copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/GamePlayScene.h"
#include "foundation/PoolManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

using platform::Vector3;

void LivingCity(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0)), cars = static_cast<int>(state.range(1));
    platform::Engine& engine = bench::LoadGamePlay(2.0f);
    PlayerManager* registry = PlayerManager::Instance();
    Player* hero = registry ? registry->Player.get() : nullptr;
    platform::GameObject* civilian = platform::SceneFile::FindTemplate("NPC/Civilian1");
    PoolManager* pool = PoolManager::InstanceOrNull();
    auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    if (!hero || !civilian || !pool || !traffic) {
        state.SkipWithError("the GamePlay scene has no player, pool, civilian template or traffic");
        return;
    }
    // The pools' cap (100 copies in use) would refuse the larger crowds and fleets ("Car" is the
    // traffic drivers' controller pool).
    pool->InitPoolingPrefab(civilian, 2);
    for (const char* name : {"Civilian1", "SimpleController", "Car"})
        if (PoolManager::PoolConfig* config = pool->GetConfig(name)) config->MaximumCount = 1000;
    traffic->MaxCountVehicles = cars;
    traffic->MaxCountPedestrians = 0;
    hero->rigidbody->set_position(Vector3(-3.0f, 0.05f, 30.0f));
    for (int i = 0; i < people; ++i) {
        // A grid on the avenue's pavements, a step and a half apart.
        const Vector3 at(-12.0f + 1.5f * static_cast<float>(i % 16), 0.1f, 40.0f + 3.0f * static_cast<float>(i / 16));
        pool->GetFromPool(civilian, at, platform::Quaternion::identity());
    }
    // The traffic adds a car every half second; a minute fills it and lets the pools make their copies.
    engine.Run(std::max(5.0f, 0.6f * static_cast<float>(cars)), 1.0f / 60.0f);

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    // Allocations are counted apart for the frames in which a pool made a copy: the pools make their
    // copies one a frame, by design (a pool at its cap keeps asking), and the figure is the cost of
    // the frames without one.
    bench::AllocationCounter allocations;
    allocations.Pause();
    long carsSeen = 0, filledFrames = 0, filledAllocations = 0, copyingAllocations = 0;
    for (auto _ : state) {
        const int copies = pool->TotalItemsCount;
        const long before = allocations.Count();
        const auto t0 = std::chrono::steady_clock::now();
        bench::TraceFrameBegin();
        allocations.Resume();
        engine.StepFrame(1.0f / 60.0f);
        allocations.Pause();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        const long made = allocations.Count() - before;
        bench::TraceFrameEnd(pool->TotalItemsCount == copies);
        if (pool->TotalItemsCount == copies) {
            ++filledFrames;
            filledAllocations += made;
        } else {
            copyingAllocations += made;
        }
        carsSeen += traffic->currentVehicleCount;
    }
    if (!frameMs.empty()) {
        double sum = 0.0;
        for (double ms : frameMs) sum += ms;
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        const double n = static_cast<double>(frameMs.size());
        state.counters["mean_ms"] = sum / n;
        state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.99 * n))];
        state.counters["frames_without_copies"] = static_cast<double>(filledFrames);
        if (filledFrames > 0) state.counters["allocs_per_frame"] = static_cast<double>(filledAllocations) / static_cast<double>(filledFrames);
        state.counters["allocs_per_copying_frame"] =
            filledFrames < static_cast<long>(frameMs.size()) ? static_cast<double>(copyingAllocations) / (n - static_cast<double>(filledFrames)) : 0.0;
        state.counters["cars_driving"] = static_cast<double>(carsSeen) / n;
        state.counters["people"] = people;
    }
    engine.Reset();
}

}  // namespace

// The growth from 25 people and 15 cars to 200 and 120 gives the cost of each added one.
BENCHMARK(LivingCity)
    ->Args({0, 0})
    ->Args({25, 15})
    ->Args({50, 30})
    ->Args({100, 60})
    ->Args({200, 120})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
