// The living city: the whole headless GamePlay frame with N people from the civilian pool on the
// avenue by the hero (controllers, statuses, water sensors, capsules and animators running; they
// stand until the walking pedestrians land) and the traffic manager keeping up to M cars driving
// round him (bodies, wheels, engines and their drivers). Each frame is timed on its own once the
// crowd and the traffic are in place; the heap allocations are counted over the same frames, apart
// for the frames in which a pool made a copy. The rows with people alone and cars alone report what
// each added one costs against the empty city; `cars_moving` counts the cars not standing in a jam
// or at a light, a share that falls as the streets fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/GamePlayScene.h"
#include "foundation/PoolManager.h"
#include "npc/traffic/TrafficManager.h"
#include "vehicles/DummyDriver.h"
#include "platform/core/Log.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

using platform::Vector3;

constexpr int kCap = 1000;
// The mean frame of the empty city in this run, once measured.
double emptyCityMs = -1.0;

void RaiseCap(PoolManager& pool, platform::GameObject* templ) {
    if (!templ) return;
    pool.InitPoolingPrefab(templ, 2);
    if (PoolManager::PoolConfig* config = pool.GetConfig(templ)) config->MaximumCount = kCap;
}

// The ordinary traffic's cars, their drivers and the seated drivers with what they take in turn.
void RaiseTrafficCaps(PoolManager& pool, Game::Traffic::TrafficManager& traffic) {
    const Game::Traffic::SpawnVehicleList& list = traffic.m_CitizenSpawnVehicles;
    RaiseCap(pool, list.m_AutoPilotPrefab.get());
    for (const auto& car : list.m_VehicleList.Items())
        if (car) RaiseCap(pool, car->gameObject());
    const Game::Traffic::VehicleDriversWeight* table = traffic.VehicleDriversWeight.get();
    if (!table) return;
    std::vector<const Game::Vehicle::DummyDriver*> dummies;
    if (table->DefaultDriver) dummies.push_back(table->DefaultDriver.get());
    for (const auto& entry : table->VehicleDistributions)
        for (const auto& chance : entry.Distribution.Chances)
            if (chance.Prefab)
                if (const auto* dummy = chance.Prefab->GetComponent<Game::Vehicle::DummyDriver>()) dummies.push_back(dummy);
    for (const Game::Vehicle::DummyDriver* dummy : dummies) {
        RaiseCap(pool, dummy->gameObject());
        RaiseCap(pool, dummy->DriverModel.get());
        RaiseCap(pool, dummy->DriverVehStatusPrefab.get());
        RaiseCap(pool, dummy->DriverNPC.get());
    }
}

// One timed frame, apart so that a profiler can count only these: callgrind with
// --collect-atstart=no --toggle-collect='*MeasuredFrame*'.
[[gnu::noinline]] void MeasuredFrame(platform::Engine& engine) { engine.StepFrame(1.0f / 60.0f); }

// Traffic cars going faster than walking pace.
int CarsMoving(const Game::Traffic::TrafficManager& traffic) {
    int moving = 0;
    for (const auto& car : traffic.spawnedVehicle)
        if (platform::Rigidbody* body = car ? car->MainRigidbody() : nullptr; body && body->velocity().sqrMagnitude() > 1.0f) ++moving;
    return moving;
}

void LivingCity(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0)), cars = static_cast<int>(state.range(1));
    platform::Engine& engine = bench::LoadGamePlay(2.0f);
    // The tiles obstacles carve are rebuilt in the frame they change (as in test runs), not within a
    // share of wall time, so each run is the same simulation.
    platform::NavigationMesh::SetRebuildBudget(std::numeric_limits<double>::infinity());
    PlayerManager* registry = PlayerManager::Instance();
    Player* hero = registry ? registry->Player.get() : nullptr;
    platform::GameObject* civilian = platform::SceneFile::FindTemplate("NPC/Civilian1");
    PoolManager* pool = PoolManager::InstanceOrNull();
    auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    if (!hero || !civilian || !pool || !traffic) {
        state.SkipWithError("the GamePlay scene has no player, pool, civilian template or traffic");
        return;
    }
    // The pools' cap (100 copies in use, ten times the game's own traffic) would refuse the larger
    // crowds and fleets: every template the crowd and the traffic draw from gets its pool now, with
    // room for all.
    pool->InitPoolingPrefab(civilian, 2);
    RaiseCap(*pool, civilian);
    if (PoolManager::PoolConfig* config = pool->GetConfig("SimpleController")) config->MaximumCount = kCap;
    RaiseTrafficCaps(*pool, *traffic);
    traffic->MaxCountVehicles = cars;
    traffic->MaxCountPedestrians = 0;
    const long errorsBefore = platform::Debug::CountOf(platform::LogType::Error) + platform::Debug::CountOf(platform::LogType::Exception);
    // The hero and the crowd on the avenue's pavements (its road is 7 m either side of x = 0, each
    // pavement 4 m), clear of the lanes: the cars drive past them, not into them.
    hero->rigidbody->set_position(Vector3(-9.25f, 0.05f, 30.0f));
    for (int i = 0; i < people; ++i) {
        // Three files on each pavement, a step and a half apart.
        const int file = i % 6, rank = i / 6;
        const float x = (file < 3 ? -1.0f : 1.0f) * (7.75f + 1.5f * static_cast<float>(file % 3));
        const Vector3 at(x, 0.1f, 40.0f + 1.5f * static_cast<float>(rank));
        pool->GetFromPool(civilian, at, platform::Quaternion::identity());
    }
    // The traffic's own spawn on the ring round the hero, a car a frame until all are out (its
    // half-second pace would take a minute for the larger fleets, while cars leaving the ring keep
    // them short); then the streets settle into their jams.
    for (int frame = 0; frame < 60 * 30 && traffic->currentVehicleCount < cars; ++frame) {
        traffic->currentVehicleCount +=
            traffic->SpawnTraffic(1, traffic->sectorToRoadPoints, [traffic](Game::Traffic::RoadPoint* at) { return traffic->SpawnVehicleAtPoint(at); });
        engine.StepFrame(1.0f / 60.0f);
    }
    engine.Run(20.0f, 1.0f / 60.0f);

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    // Allocations are counted apart for the frames in which a pool made a copy: the pools make their
    // copies one a frame, by design (a pool at its cap keeps asking), and the figure is the cost of
    // the frames without one.
    bench::AllocationCounter allocations;
    allocations.Pause();
    long carsSeen = 0, movingSeen = 0, filledFrames = 0, filledAllocations = 0, copyingAllocations = 0;
    for (auto _ : state) {
        const int copies = pool->TotalItemsCount;
        const long before = allocations.Count();
        const auto t0 = std::chrono::steady_clock::now();
        bench::TraceFrameBegin();
        allocations.Resume();
        MeasuredFrame(engine);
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
        movingSeen += CarsMoving(*traffic);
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
        state.counters["cars_moving"] = static_cast<double>(movingSeen) / n;
        state.counters["people"] = people;
        // Against the empty city's frame measured first in the same run: what each added person or
        // car costs (rows that add only one kind).
        const double mean = sum / n;
        if (people == 0 && cars == 0) emptyCityMs = mean;
        if (emptyCityMs >= 0.0 && cars == 0 && people > 0) state.counters["us_per_added_person"] = 1000.0 * (mean - emptyCityMs) / people;
        if (emptyCityMs >= 0.0 && people == 0 && cars > 0) state.counters["us_per_added_car"] = 1000.0 * (mean - emptyCityMs) / cars;
        // A spawn that failed (a pool at its cap, a missing template) shows here.
        state.counters["errors_logged"] = static_cast<double>(platform::Debug::CountOf(platform::LogType::Error) +
                                                              platform::Debug::CountOf(platform::LogType::Exception) - errorsBefore);
    }
    engine.Reset();
}

}  // namespace

// The empty city first; the people alone and the cars alone from 25 people and 15 cars to 200 and
// 120 give the cost of each added one; then both together.
BENCHMARK(LivingCity)
    ->Args({0, 0})
    ->Args({25, 0})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({200, 0})
    ->Args({0, 15})
    ->Args({0, 30})
    ->Args({0, 60})
    ->Args({0, 120})
    ->Args({25, 15})
    ->Args({50, 30})
    ->Args({100, 60})
    ->Args({200, 120})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
