// The headless GamePlay frame with the city's traffic around the standing hero: at the highest
// quality level's limits (ten cars and ten pedestrians, filled by the traffic itself), and with
// sixty cars and a hundred people spawned by the traffic on the lanes and pavements of the ring
// around him. Also the cost of one car with its driver, and of one pedestrian, taken from a filled
// pool. Heap allocations are counted per frame once the pools have stopped growing; a frame in which
// a pool still made a copy (a pool at its cap keeps asking, one copy a frame by design), or in which
// a rider given back left a new copy of its board or bicycle in the world, is counted apart.
//
// Each run is the same simulation: the tiles obstacles carve are rebuilt in the frame they change
// (as in test runs), not within a share of wall time. The traffic sends no robot cars: a robot hunts
// the standing hero down within a few minutes, and the city then empties and refills round his
// respawn point, which is a fight and a scene change, not traffic (the fight bench measures fights).
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "bench/GamePlayScene.h"
#include "bench/TrafficCounts.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "frontend/QualityManager.h"
#include "npc/BaseNPC.h"
#include "npc/traffic/TrafficManager.h"
#include "vehicles/DrivableVehicle.h"
#include "platform/math/Vector3.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {

using Game::Traffic::RoadPoint;
using Game::Traffic::TrafficManager;
using platform::Vector3;

constexpr float kDt = 1.0f / 60.0f;

// GamePlay loaded and settled a second, rebuilding carved tiles without a time share, with the
// traffic's robot cars off; null when the scene has no traffic manager.
TrafficManager* LoadTheCity(platform::Engine*& engine) {
    engine = &bench::LoadGamePlay(0.0f);
    platform::NavigationMesh::SetRebuildBudget(std::numeric_limits<double>::infinity());
    TrafficManager* traffic = TrafficManager::InstanceOrNull();
    // A robot spawn interval below a second turns them off (kept whether or not the manager has started).
    if (traffic) traffic->TransformerSpawnCooldown = traffic->deffTransformerSpawnTime = 0.0f;
    engine->Run(1.0f, kDt);
    return traffic;
}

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

// Spawn points along the ring's segments: each point itself and two more a third and two thirds of
// the way to each point it links to, so the ring holds more than one car or person per lane start.
// The made points link only onwards, so whoever starts there joins the city's graph at the next point.
struct RingSpots {
    std::vector<RoadPoint*> spots;
    std::vector<std::shared_ptr<RoadPoint>> made;
};
RingSpots SpotsAlongTheRing(const std::map<int, std::vector<RoadPoint*>>& buckets) {
    RingSpots r;
    for (RoadPoint* p : RingPoints(buckets)) {
        r.spots.push_back(p);
        for (const auto& link : p->RoadLinks) {
            if (!link || !link->Link) continue;
            for (float t : {1.0f / 3.0f, 2.0f / 3.0f}) {
                auto mid = std::make_shared<RoadPoint>();
                mid->Point = Vector3::Lerp(p->Point, link->Link->Point, t);
                mid->LineCount = p->LineCount;
                mid->SpeedLimit = p->SpeedLimit;
                mid->RoadLinks.push_back(std::make_shared<Game::Traffic::RoadLink>(*link));
                r.spots.push_back(mid.get());
                r.made.push_back(std::move(mid));
            }
        }
    }
    return r;
}

// The traffic's own spawn at the ring's spots until `count` are out (a spot taken is skipped).
template <class Spawn>
int Fill(const RingSpots& ring, int count, Spawn spawn) {
    int made = 0;
    for (int round = 0; round < 2 && made < count; ++round)
        for (RoadPoint* p : ring.spots) {
            if (made >= count) break;
            if (spawn(p)) ++made;
        }
    return made;
}

// Runs until no pool has made a copy for ten seconds (at most `limit` seconds); the seconds it took.
// A pool at its cap keeps a fill request open for good, so open requests do not hold the wait.
float RunUntilPoolsSettle(platform::Engine& engine, float limit) {
    PoolManager* pools = PoolManager::InstanceOrNull();
    float t = 0.0f, still = 0.0f;
    int size = pools ? pools->TotalItemsCount : 0;
    while (t < limit && still < 10.0f) {
        engine.Run(1.0f, kDt);
        t += 1.0f;
        const int now = pools ? pools->TotalItemsCount : 0;
        still = now == size ? still + 1.0f : 0.0f;
        size = now;
    }
    return t;
}

void Report(benchmark::State& state, std::vector<double>& frameMs, long allocations, long filledFrames) {
    if (frameMs.empty()) return;
    double sum = 0.0;
    for (double ms : frameMs) sum += ms;
    std::sort(frameMs.begin(), frameMs.end());
    const size_t p99 = std::min(frameMs.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(frameMs.size())));
    state.counters["mean_ms"] = sum / static_cast<double>(frameMs.size());
    state.counters["p99_ms"] = frameMs[p99];
    if (filledFrames > 0) state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(filledFrames);
    state.counters["frames_without_copies"] = static_cast<double>(filledFrames);
}

void Frames(benchmark::State& state, bool crowded) {
    platform::Engine* enginePtr = nullptr;
    TrafficManager* traffic = LoadTheCity(enginePtr);
    platform::Engine& engine = *enginePtr;
    if (!traffic) {
        state.SkipWithError("the GamePlay scene has no traffic manager");
        return;
    }
    RingSpots roads, pavements;
    if (crowded) {
        // The traffic's limits, filled at once around the hero; it keeps them topped up as cars and
        // people leave the ring.
        traffic->MaxCountVehicles = 60;
        traffic->MaxCountPedestrians = 100;
        roads = SpotsAlongTheRing(traffic->sectorToRoadPoints);
        pavements = SpotsAlongTheRing(traffic->sectorToSidewalkPoints);
        traffic->currentVehicleCount += Fill(roads, 60, [&](RoadPoint* p) { return traffic->SpawnVehicleAtPoint(p); });
        traffic->currentPedestrianCount += Fill(pavements, 100, [&](RoadPoint* p) { return traffic->SpawnPedestrtianAtPoint(p); });
    } else {
        traffic->MaxCountVehicles = Game::GlobalComponent::Quality::QualityManager::MaxCountVehicles;
        traffic->MaxCountPedestrians = Game::GlobalComponent::Quality::QualityManager::MaxCountPedestrians;
    }
    // Long enough for the traffic to reach its limits and the pools to stop growing.
    state.counters["warm_s"] = RunUntilPoolsSettle(engine, 300.0f);
    PoolManager* pools = PoolManager::InstanceOrNull();
    const int poolSize = pools ? pools->TotalItemsCount : 0;
    const int propsBefore = bench::PropsLeftBehind();
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    bench::AllocationCounter allocations;
    allocations.Pause();
    long filledFrames = 0, filledAllocations = 0, movingSeen = 0, propFrames = 0, propAllocations = 0;
    int props = propsBefore;
    for (auto _ : state) {
        const int copies = pools ? pools->TotalItemsCount : 0;
        const long before = allocations.Count();
        bench::TraceFrameBegin();
        allocations.Resume();
        const auto t0 = std::chrono::steady_clock::now();
        engine.StepFrame(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        allocations.Pause();
        // A rider given back leaves a new copy of its prop in the world, as it must: such frames are
        // counted apart too.
        const int propsNow = bench::PropsLeftBehind();
        const bool leftProp = propsNow != props;
        props = propsNow;
        const bool filled = (!pools || pools->TotalItemsCount == copies) && !leftProp;
        bench::TraceFrameEnd(filled);
        if (filled) {
            ++filledFrames;
            filledAllocations += allocations.Count() - before;
        } else if (leftProp) {
            ++propFrames;
            propAllocations += allocations.Count() - before;
        }
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        movingSeen += bench::CarsMoving(*traffic);
    }
    Report(state, frameMs, filledAllocations, filledFrames);
    if (!frameMs.empty()) state.counters["cars_moving"] = static_cast<double>(movingSeen) / static_cast<double>(frameMs.size());
    // What the measured frames carried at their end, and copies the pools had to make meanwhile.
    state.counters["cars"] = traffic->currentVehicleCount;
    state.counters["people"] = traffic->currentPedestrianCount;
    state.counters["pool_growth"] = (pools ? pools->TotalItemsCount : 0) - poolSize;
    // Left behind by riders over the warm-up and the measured frames, and over the measured ones.
    state.counters["props_left"] = bench::PropsLeftBehind();
    state.counters["props_left_measured"] = bench::PropsLeftBehind() - propsBefore;
    if (propFrames > 0) state.counters["allocs_per_prop_frame"] = static_cast<double>(propAllocations) / static_cast<double>(propFrames);
    engine.Reset();
}

void BM_TrafficFrameAtTheHighestQualityLimits(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_TrafficFrameAtTheHighestQualityLimits)->Iterations(3000)->Unit(benchmark::kMillisecond);

void BM_TrafficFrameSixtyCarsAndAHundredPeople(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_TrafficFrameSixtyCarsAndAHundredPeople)->Iterations(3000)->Unit(benchmark::kMillisecond);

// The ring's points of `buckets` in turn, from `next`, until `spawn` takes one; the spawned object
// (the last of `spawned`) or null.
template <class List, class Spawn>
platform::GameObject* SpawnOnTheRing(const std::vector<RoadPoint*>& points, size_t& next, const List& spawned, Spawn spawn) {
    for (size_t tries = 0; tries < points.size(); ++tries) {
        RoadPoint* p = points[next++ % points.size()];
        const size_t before = spawned.size();
        if (spawn(p) && spawned.size() > before && spawned.back()) return spawned.back()->gameObject();
    }
    return nullptr;
}

// One spawn at a time from filled pools (every template the traffic draws from has a vacant copy),
// each returned before the next frame; `worst_ms` is the slowest spawn.
template <class Spawn>
void SpawnFromThePool(benchmark::State& state, Spawn spawn) {
    PoolManager* pools = PoolManager::InstanceOrNull();
    platform::Engine& engine = platform::Engine::Instance();
    // Warm the pools: a crowd of spawns out and back, so each template drawn has made its copies.
    std::vector<platform::GameObject*> warm;
    for (int i = 0; i < 100; ++i)
        if (platform::GameObject* o = spawn()) warm.push_back(o);
    for (platform::GameObject* o : warm) pools->ReturnToPool(o);
    engine.Run(0.5f, kDt);
    double worst = 0.0;
    long copies = 0;
    for (auto _ : state) {
        const int size = pools->TotalItemsCount;
        const auto t0 = std::chrono::steady_clock::now();
        platform::GameObject* made = spawn();
        const auto t1 = std::chrono::steady_clock::now();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(t1 - t0).count());
        state.PauseTiming();
        copies += pools->TotalItemsCount - size;
        if (made) pools->ReturnToPool(made);
        else state.SkipWithError("no spawn point on the ring took one");
        engine.StepFrame(kDt);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    // Copies made during the timed spawns (0 when the pools were filled).
    state.counters["copies"] = static_cast<double>(copies);
    engine.Reset();
}

// Spawns of one kind on the ring of the traffic's own (otherwise empty) city: `points` picks the
// graph, `spawned` the traffic's list of that kind, `count` its counter and `spawn` the call.
template <class Points, class Spawned, class Spawn>
void SpawnKindFromThePool(benchmark::State& state, Points points, Spawned spawned, int TrafficManager::*count, Spawn spawn) {
    platform::Engine* engine = nullptr;
    TrafficManager* traffic = LoadTheCity(engine);
    if (!traffic || !PoolManager::InstanceOrNull()) {
        state.SkipWithError("the GamePlay scene has no traffic manager");
        return;
    }
    traffic->MaxCountVehicles = traffic->MaxCountPedestrians = 0;
    const std::vector<RoadPoint*> ring = RingPoints(traffic->*points);
    size_t next = 0;
    SpawnFromThePool(state, [&]() -> platform::GameObject* {
        platform::GameObject* made = SpawnOnTheRing(ring, next, traffic->*spawned, [&](RoadPoint* p) { return spawn(*traffic, p); });
        if (made) ++(traffic->*count);
        return made;
    });
}

// One car with its traffic driver and seated driver.
void BM_TrafficCarSpawnFromThePool(benchmark::State& state) {
    SpawnKindFromThePool(state, &TrafficManager::sectorToRoadPoints, &TrafficManager::spawnedVehicle, &TrafficManager::currentVehicleCount,
                         [](TrafficManager& t, RoadPoint* p) { return t.SpawnVehicleAtPoint(p); });
}
BENCHMARK(BM_TrafficCarSpawnFromThePool)->Iterations(200)->Unit(benchmark::kMillisecond);

// One pedestrian on a pavement, walking.
void BM_TrafficPedestrianSpawnFromThePool(benchmark::State& state) {
    SpawnKindFromThePool(state, &TrafficManager::sectorToSidewalkPoints, &TrafficManager::spawnedNpcs, &TrafficManager::currentPedestrianCount,
                         [](TrafficManager& t, RoadPoint* p) { return t.SpawnPedestrtianAtPoint(p); });
}
BENCHMARK(BM_TrafficPedestrianSpawnFromThePool)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
