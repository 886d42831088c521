// The living city: the whole headless GamePlay frame with the traffic manager keeping up to N
// pedestrians walking the pavements and M cars driving the streets round the hero (capsules,
// animators, sensors and controllers; bodies, wheels, engines and their drivers). Each frame is
// timed on its own once the crowd and the traffic are in place; the heap allocations are counted
// over the same frames, apart for the frames in which a pool made a copy or a rider given back left
// its board or bicycle in the world. The rows with people alone and cars alone report what each
// added one costs against the empty city, and from the row before (flat costs stay level down the
// rows), in the frame thread's processor time (`cpu_mean_ms`), which a busy shared machine swings
// far less than the wall time; `cars_moving` counts the cars not standing in a jam or at a light, a
// share that falls as the streets fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/GamePlayScene.h"
#include "bench/TrafficCounts.h"
#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/traffic/TrafficManager.h"
#include "vehicles/DummyDriver.h"
#include "platform/core/Log.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

using platform::Vector3;

constexpr int kCap = 1000;
// The mean processor time of a frame of each row measured so far in this run, by people and cars.
std::map<std::pair<int, int>, double> rowMs;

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

// Every pedestrian the pavements' mixes name, with the controllers they take.
void RaisePedestrianCaps(PoolManager& pool, Game::Traffic::TrafficManager& traffic) {
    for (const auto& [sector, mix] : traffic.sectorToPedestrianDestribution) {
        if (!mix) continue;
        for (const Game::Traffic::Chance& chance : mix->Chances) {
            RaiseCap(pool, chance.Prefab.get());
            if (const BaseNPC* npc = chance.Prefab ? chance.Prefab->GetComponent<BaseNPC>() : nullptr)
                for (const BaseNPC::NPCControllerLink& link : npc->Controllers)
                    if (link.Controller) RaiseCap(pool, link.Controller->gameObject());
        }
    }
}

// This thread's processor time, in milliseconds.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One timed frame, apart so that a profiler can count only these: callgrind with
// --collect-atstart=no --toggle-collect='*MeasuredFrame*'.
[[gnu::noinline]] void MeasuredFrame(platform::Engine& engine) { engine.StepFrame(1.0f / 60.0f); }

// The traffic's pedestrians under their walking controller.
int PeopleWalking(const Game::Traffic::TrafficManager& traffic) {
    int walking = 0;
    for (const auto& npc : traffic.spawnedNpcs)
        if (npc && npc->CurrentControllerType() == BaseNPC::NPCControllerType::Pedestrian) ++walking;
    return walking;
}

// What each added person or car costs, in microseconds: against the empty city, and against the
// last smaller row of the same kind (people alone or cars alone).
void ReportAddedCost(benchmark::State& state, int people, int cars, double mean) {
    rowMs[{people, cars}] = mean;
    const int units = cars == 0 ? people : people == 0 ? cars : 0;
    if (units == 0) return;
    const char* name = cars == 0 ? "person" : "car";
    auto empty = rowMs.find({0, 0});
    if (empty != rowMs.end()) state.counters[std::string("us_per_added_") + name] = 1000.0 * (mean - empty->second) / units;
    // The nearest smaller row of the same kind measured before this one.
    int before = 0;
    double beforeMs = 0.0;
    for (const auto& [row, ms] : rowMs) {
        const int n = cars == 0 ? row.first : row.second;
        const bool sameKind = cars == 0 ? row.second == 0 : row.first == 0;
        if (sameKind && n > before && n < units) {
            before = n;
            beforeMs = ms;
        }
    }
    if (before > 0) state.counters[std::string("us_per_") + name + "_from_" + std::to_string(before)] = 1000.0 * (mean - beforeMs) / (units - before);
}

void LivingCity(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0)), cars = static_cast<int>(state.range(1));
    platform::Engine& engine = bench::LoadGamePlay(2.0f);
    // The tiles obstacles carve are rebuilt in the frame they change (as in test runs), not within a
    // share of wall time, so each run is the same simulation.
    platform::NavigationMesh::SetRebuildBudget(std::numeric_limits<double>::infinity());
    PlayerManager* registry = PlayerManager::Instance();
    Player* hero = registry ? registry->Player.get() : nullptr;
    PoolManager* pool = PoolManager::InstanceOrNull();
    auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    if (!hero || !pool || !traffic) {
        state.SkipWithError("the GamePlay scene has no player, pool or traffic");
        return;
    }
    // A robot spawn interval below a second turns them off: a robot hunts the standing hero down,
    // and the city then empties and refills round his respawn point.
    traffic->TransformerSpawnCooldown = traffic->deffTransformerSpawnTime = 0.0f;
    // The pools' cap (100 copies in use, ten times the game's own traffic) would refuse the larger
    // crowds and fleets: every template the crowd and the traffic draw from gets its pool now, with
    // room for all.
    RaiseTrafficCaps(*pool, *traffic);
    RaisePedestrianCaps(*pool, *traffic);
    traffic->MaxCountVehicles = cars;
    traffic->MaxCountPedestrians = people;
    const long errorsBefore = platform::Debug::CountOf(platform::LogType::Error) + platform::Debug::CountOf(platform::LogType::Exception);
    // The hero on the avenue's pavement (its road is 7 m either side of x = 0, each pavement 4 m),
    // clear of the lanes.
    hero->rigidbody->set_position(Vector3(-9.25f, 0.05f, 30.0f));
    // The traffic's own spawn on the ring round the hero, a car and a pedestrian a frame until all
    // are out (its half-second pace would take minutes for the larger numbers, while those leaving
    // the ring keep them short); then the streets settle into their jams.
    for (int frame = 0; frame < 60 * 30 && (traffic->currentVehicleCount < cars || traffic->currentPedestrianCount < people); ++frame) {
        if (traffic->currentVehicleCount < cars)
            traffic->currentVehicleCount +=
                traffic->SpawnTraffic(1, traffic->sectorToRoadPoints, [traffic](Game::Traffic::RoadPoint* at) { return traffic->SpawnVehicleAtPoint(at); });
        if (traffic->currentPedestrianCount < people)
            traffic->currentPedestrianCount += traffic->SpawnTraffic(
                1, traffic->sectorToSidewalkPoints, [traffic](Game::Traffic::RoadPoint* at) { return traffic->SpawnPedestrtianAtPoint(at); });
        engine.StepFrame(1.0f / 60.0f);
    }
    engine.Run(20.0f, 1.0f / 60.0f);

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    double cpuMs = 0.0;
    // Allocations are counted apart for the frames in which a pool made a copy (the pools make
    // their copies one a frame, by design; a pool at its cap keeps asking) or a rider given back
    // left a new copy of its prop, as it must: the figure is the cost of the other frames.
    bench::AllocationCounter allocations;
    allocations.Pause();
    long carsSeen = 0, movingSeen = 0, peopleSeen = 0, walkingSeen = 0, filledFrames = 0, filledAllocations = 0, copyingAllocations = 0;
    int props = bench::PropsLeftBehind();
    const long stepsBefore = engine.Stats().physicsSteps;
    for (auto _ : state) {
        const int copies = pool->TotalItemsCount;
        const long before = allocations.Count();
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = ThreadCpuMs();
        bench::TraceFrameBegin();
        allocations.Resume();
        MeasuredFrame(engine);
        allocations.Pause();
        cpuMs += ThreadCpuMs() - cpu0;
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        const long made = allocations.Count() - before;
        const int propsNow = bench::PropsLeftBehind();
        const bool filled = pool->TotalItemsCount == copies && propsNow == props;
        props = propsNow;
        bench::TraceFrameEnd(filled);
        if (filled) {
            ++filledFrames;
            filledAllocations += made;
        } else {
            copyingAllocations += made;
        }
        carsSeen += traffic->currentVehicleCount;
        movingSeen += bench::CarsMoving(*traffic);
        peopleSeen += traffic->currentPedestrianCount;
        walkingSeen += PeopleWalking(*traffic);
    }
    if (!frameMs.empty()) {
        double sum = 0.0;
        for (double ms : frameMs) sum += ms;
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        const double n = static_cast<double>(frameMs.size());
        state.counters["mean_ms"] = sum / n;
        state.counters["physics_steps_per_frame"] = static_cast<double>(engine.Stats().physicsSteps - stepsBefore) / n;
        state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.99 * n))];
        state.counters["frames_without_copies"] = static_cast<double>(filledFrames);
        if (filledFrames > 0) state.counters["allocs_per_frame"] = static_cast<double>(filledAllocations) / static_cast<double>(filledFrames);
        state.counters["allocs_per_copying_frame"] =
            filledFrames < static_cast<long>(frameMs.size()) ? static_cast<double>(copyingAllocations) / (n - static_cast<double>(filledFrames)) : 0.0;
        state.counters["cars_driving"] = static_cast<double>(carsSeen) / n;
        state.counters["cars_moving"] = static_cast<double>(movingSeen) / n;
        state.counters["people"] = static_cast<double>(peopleSeen) / n;
        state.counters["people_walking"] = static_cast<double>(walkingSeen) / n;
        state.counters["cpu_mean_ms"] = cpuMs / n;
        ReportAddedCost(state, people, cars, cpuMs / n);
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
