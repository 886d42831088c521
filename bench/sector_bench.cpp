// Costs of the sector queries on hot paths and of one full sector update with a stashed city.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/RegisterTypes.h"
#include "bench/AllocationCounter.h"
#include "foundation/ObjectRespawner.h"
#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "missions/PickUp.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using platform::GameObject;
using platform::Vector3;

namespace {

// The smallest world the sector queries need: a tagged camera and a grid. It resets the one shared
// engine on both entry and exit, so two Worlds must not be alive together, and the pointers are
// only good while their World lives.
struct World {
    GameObject* camera = nullptr;
    SectorManager* grid = nullptr;

    World() {
        platform::Debug::SetConsoleOutput(false);
        platform::Engine::Instance().Reset();
        camera = GameObject::Create("Main Camera");
        camera->set_tag("MainCamera");
        camera->transform()->set_position({99, 0, 50});
        grid = GameObject::Create("Sectors")->AddComponent<SectorManager>();
    }
    ~World() { platform::Engine::Instance().Reset(); }
};

void BM_GetSector(benchmark::State& state) {
    World w;
    // Positions all over the grid, so the answer cannot be hoisted out of the loop.
    Vector3 points[64];
    // The points run diagonally across the grid, from (-490, 480) to about (474, -459) in x and z.
    for (int i = 0; i < 64; ++i) points[i] = Vector3(-490.0f + 15.3f * i, 0, 480.0f - 14.9f * i);
    unsigned i = 0;
    bench::AllocationCounter allocations;
    // Masking with 63 cycles through the 64 points without a division, and stays correct when the
    // unsigned index wraps round.
    for (auto _ : state) benchmark::DoNotOptimize(w.grid->GetSector(points[i++ & 63]));
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_GetSector);

void BM_IsInActiveSector(benchmark::State& state) {
    World w;
    // Mostly inactive sectors, so the whole active list is searched.
    Vector3 points[64];
    for (int i = 0; i < 64; ++i) points[i] = Vector3(-490.0f + 15.3f * i, 0, 50.0f + (i % 5) * 10.0f);
    unsigned i = 0;
    bench::AllocationCounter allocations;
    for (auto _ : state) benchmark::DoNotOptimize(w.grid->IsInActiveSector(points[i++ & 63]));
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_IsInActiveSector);

void BM_GetAllActiveSectorsNonAlloc(benchmark::State& state) {
    World w;
    std::vector<int> list;
    // Room for 32 sectors is set aside before counting starts, and clear() in the loop keeps that
    // capacity, so up to 32 results fit without the vector allocating.
    list.reserve(32);
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        list.clear();
        w.grid->GetAllActiveSectorsNonAlloc(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_GetAllActiveSectorsNonAlloc);

// 1,000 stashed props and 200 pick-up respawners spread over the grid; the camera shuttles between
// sectors 55 and 56, and each iteration runs the update that announces the change.
void BM_SectorUpdateWithStash(benchmark::State& state) {
    World w;
    GameObject::Create("Pool")->AddComponent<PoolManager>();
    StashManager* stash = GameObject::Create("Stash")->AddComponent<StashManager>();
    GameObject* coin = GameObject::CreateTemplate("Coin");
    coin->AddComponent<Game::PickUps::PickUp>();
    for (int i = 0; i < 1000; ++i) {
        GameObject* prop = GameObject::Create("Prop");
        // Rows of 32 props, 31 units apart both ways: prop 0 stands at (-495, -495) and prop 999,
        // in column 7 of row 31, at (-278, 466).
        prop->transform()->set_position({-495.0f + static_cast<float>(i % 32) * 31.0f, 0,
                                         -495.0f + static_cast<float>(i / 32) * 31.0f});
        stash->ObjectsToManage.emplace_back(prop);
    }
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create("Respawner");
        // Kept inactive while the component is added and filled in, so that activation finds the
        // prefab, type and position already set.
        go->SetActive(false);
        auto* r = go->AddComponent<ObjectRespawner>();
        r->ObjectPrefab = coin;
        r->ObjectType = RespawnedObjectType::Pickup;
        go->transform()->set_position({-490.0f + static_cast<float>(i % 20) * 50.0f, 0,
                                       -490.0f + static_cast<float>(i / 20) * 100.0f});
        go->SetActive(true);
        stash->ObjectsToManage.emplace_back(go);
    }
    platform::Engine& engine = platform::Engine::Instance();
    engine.StepFrame(0.02f);  // Start: the stash switches everything by sector
    // World puts the camera at x = 99, so the first pass must move it to 101; starting with true
    // would leave it in its sector and no change would come.
    bool east = false;
    for (auto _ : state) {
        east = !east;
        w.camera->transform()->set_position({east ? 101.0f : 99.0f, 0, 50});
        // Only the frame that runs the announcing update is timed.
        int before = w.grid->ViewerSector();
        double seconds = 0;
        // The grid may take several frames to notice the move. Each pass overwrites the time, so
        // if the change shows in the fifth frame, only that frame's cost is kept. The limit of
        // 1,000 frames ends the wait if the sector never changes.
        for (int i = 0; i < 1000 && w.grid->ViewerSector() == before; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            engine.StepFrame(0.02f);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        state.SetIterationTime(seconds);
    }
    state.counters["active"] = static_cast<double>(w.grid->ActiveSectorCount());
}
// The count is fixed because only one frame per iteration is reported: left to choose, the library
// would add iterations to fill its minimum time while the unreported frames made the run much
// longer.
BENCHMARK(BM_SectorUpdateWithStash)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(60);
}  // namespace

// Written out instead of BENCHMARK_MAIN so that the game types are registered before any benchmark
// creates components.
int main(int argc, char** argv) {
    RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
