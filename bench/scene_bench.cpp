// Loading the generated "GamePlay" scene (the whole city, from its file), and streaming one sector
// of it in and out through the stash.
#include <benchmark/benchmark.h>

#include "app/GameScenes.h"
#include "app/RegisterTypes.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {

void Setup() {
    static const bool once = [] {
        platform::Debug::SetConsoleOutput(false);
        RegisterGameTypes();
        game_app::RegisterScenes();
        return true;
    }();
    (void)once;
}

void BM_LoadGamePlay(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        platform::SceneManager::LoadScene("GamePlay");
        state.PauseTiming();
        state.counters["objects"] = static_cast<double>(platform::Engine::Instance().ObjectCount());
        platform::Engine::Instance().Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGamePlay)->Unit(benchmark::kMillisecond);

// One sector's stashed objects (props, respawners, traffic lights) woken and put away again.
void BM_StreamOneSector(benchmark::State& state) {
    Setup();
    platform::Engine::Instance().Reset();
    platform::SceneManager::LoadScene("GamePlay");
    platform::Engine::Instance().StepFrame(0.02f);
    StashManager* stash = StashManager::Instance();
    SectorManager* sectors = SectorManager::InstanceOrNull();
    const std::vector<int> sector = {sectors->SectorByCoords(6, 6)};
    state.counters["objects"] = static_cast<double>(stash->ObjectsOfSector(sector[0])->size());
    for (auto _ : state) {
        stash->SectorsToUnstash(sector);
        stash->SectorsToStash(sector);
    }
    platform::Engine::Instance().Reset();
}
BENCHMARK(BM_StreamOneSector)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
