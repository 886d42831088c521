// The headless GamePlay frame with the city's traffic around the standing hero: at the highest
// quality level's limits (ten cars and ten pedestrians, filled by the traffic itself), and with
// sixty cars and a hundred people placed on the lanes and pavements of the ring around him. Also the
// cost of one car with its driver (and of one person) taken from a filled pool. Heap allocations are
// counted per frame once the pools are filled.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "bench/GamePlayScene.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "frontend/QualityManager.h"
#include "npc/BaseNPC.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"

namespace {

using Game::Traffic::RoadPoint;
using Game::Traffic::TrafficManager;
using platform::Vector3;

constexpr float kDt = 1.0f / 60.0f;

// The points of `buckets` inside the spawn ring around the viewer.
std::vector<RoadPoint*> RingPoints(const std::map<int, std::vector<RoadPoint*>>& buckets) {
    std::vector<RoadPoint*> out;
    SectorManager* sectors = SectorManager::InstanceOrNull();
    if (!sectors) return out;
    const Vector3 centre = sectors->DynamicWorldCenter();
    for (const auto& [sector, list] : buckets)
        for (RoadPoint* p : list) {
            const float d = Vector3::Distance(p->Point, centre);
            if (d > TrafficManager::SpawnRingMin && d < TrafficManager::SpawnRingMax && !p->RoadLinks.empty()) out.push_back(p);
        }
    return out;
}

// Cars on the ring's lanes until `count` are out (a lane start with a car on it is skipped).
int FillCars(TrafficManager& traffic, int count) {
    std::vector<RoadPoint*> points = RingPoints(traffic.sectorToRoadPoints);
    int made = 0;
    for (int round = 0; round < 4 && made < count; ++round)
        for (RoadPoint* p : points) {
            if (made >= count) break;
            if (traffic.SpawnVehicleAtPoint(p)) {
                ++traffic.currentVehicleCount;
                ++made;
            }
        }
    return made;
}

// Civilians standing on the ring's pavements, in the traffic's care.
int FillPeople(TrafficManager& traffic, int count) {
    PoolManager* pools = PoolManager::InstanceOrNull();
    std::vector<platform::GameObject*> kinds;
    for (const char* name : {"NPC/Civilian1", "NPC/Civilian2", "NPC/Civilian3", "NPC/Civilian4"})
        if (platform::GameObject* t = platform::SceneFile::FindTemplate(name)) kinds.push_back(t);
    std::vector<RoadPoint*> points = RingPoints(traffic.sectorToSidewalkPoints);
    if (!pools || kinds.empty() || points.empty()) return 0;
    for (platform::GameObject* t : kinds) pools->InitPoolingPrefab(t, count / static_cast<int>(kinds.size()) + 1);
    int made = 0;
    for (size_t i = 0; made < count && i < points.size() * 2; ++i) {
        RoadPoint* p = points[(i * 7) % points.size()];
        platform::GameObject* go = pools->GetFromPool(kinds[i % kinds.size()], p->Point + Vector3(0.0f, 0.1f, 0.0f), platform::Quaternion::identity());
        if (auto* npc = go ? go->GetComponent<BaseNPC>() : nullptr) {
            traffic.TakePedestrianSlot(npc);
            ++made;
        }
    }
    return made;
}

void Report(benchmark::State& state, std::vector<double>& frameMs, long allocations) {
    if (frameMs.empty()) return;
    double sum = 0.0;
    for (double ms : frameMs) sum += ms;
    std::sort(frameMs.begin(), frameMs.end());
    const size_t p99 = std::min(frameMs.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(frameMs.size())));
    state.counters["mean_ms"] = sum / static_cast<double>(frameMs.size());
    state.counters["p99_ms"] = frameMs[p99];
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frameMs.size());
}

void Frames(benchmark::State& state, bool crowded) {
    platform::Engine& engine = bench::LoadGamePlay(1.0f);
    TrafficManager* traffic = TrafficManager::InstanceOrNull();
    if (!traffic) {
        state.SkipWithError("the GamePlay scene has no traffic manager");
        return;
    }
    if (crowded) {
        // Nothing more comes by itself: the frame carries exactly what is placed.
        traffic->MaxCountVehicles = traffic->MaxCountPedestrians = 0;
        state.counters["cars"] = FillCars(*traffic, 60);
        state.counters["people"] = FillPeople(*traffic, 100);
    } else {
        traffic->MaxCountVehicles = Game::GlobalComponent::Quality::QualityManager::MaxCountVehicles;
        traffic->MaxCountPedestrians = Game::GlobalComponent::Quality::QualityManager::MaxCountPedestrians;
    }
    // Long enough for the pools to fill and the traffic to reach its limits.
    engine.Run(crowded ? 3.0f : 12.0f, kDt);
    if (!crowded) {
        state.counters["cars"] = traffic->currentVehicleCount;
        state.counters["people"] = traffic->currentPedestrianCount;
    }
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    bench::AllocationCounter allocations;
    allocations.Pause();
    for (auto _ : state) {
        allocations.Resume();
        const auto t0 = std::chrono::steady_clock::now();
        engine.StepFrame(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        allocations.Pause();
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    Report(state, frameMs, allocations.Count());
    engine.Reset();
}

void BM_TrafficFrameAtTheHighestQualityLimits(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_TrafficFrameAtTheHighestQualityLimits)->Iterations(3000)->Unit(benchmark::kMillisecond);

void BM_TrafficFrameSixtyCarsAndAHundredPeople(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_TrafficFrameSixtyCarsAndAHundredPeople)->Iterations(3000)->Unit(benchmark::kMillisecond);

// One car with its traffic driver and seated driver from filled pools, and its return.
void BM_TrafficCarSpawnFromThePool(benchmark::State& state) {
    platform::Engine& engine = bench::LoadGamePlay(1.0f);
    TrafficManager* traffic = TrafficManager::InstanceOrNull();
    PoolManager* pools = PoolManager::InstanceOrNull();
    if (!traffic || !pools) {
        state.SkipWithError("the GamePlay scene has no traffic manager");
        return;
    }
    traffic->MaxCountVehicles = traffic->MaxCountPedestrians = 0;
    std::vector<RoadPoint*> points = RingPoints(traffic->sectorToRoadPoints);
    // Warm the pools: a car out and back once.
    size_t next = 0;
    auto spawn = [&]() -> platform::GameObject* {
        for (size_t tries = 0; tries < points.size(); ++tries) {
            RoadPoint* p = points[next++ % points.size()];
            const size_t before = traffic->spawnedVehicle.size();
            if (traffic->SpawnVehicleAtPoint(p) && traffic->spawnedVehicle.size() > before) {
                ++traffic->currentVehicleCount;
                return traffic->spawnedVehicle.back()->gameObject();
            }
        }
        return nullptr;
    };
    if (platform::GameObject* warm = spawn()) pools->ReturnToPool(warm);
    engine.Run(0.5f, kDt);
    double worst = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        platform::GameObject* car = spawn();
        const auto t1 = std::chrono::steady_clock::now();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(t1 - t0).count());
        state.PauseTiming();
        if (car) pools->ReturnToPool(car);
        engine.StepFrame(kDt);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    engine.Reset();
}
BENCHMARK(BM_TrafficCarSpawnFromThePool)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
