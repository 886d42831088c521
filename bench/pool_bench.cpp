// Pool hot paths: a take-and-give-back cycle and the typed search over copies in use.
// Heap allocations are counted by replacing the global operator new.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/RegisterTypes.h"
#include "bench/AllocationCounter.h"
#include "foundation/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/GameBehaviour.h"


namespace {

class Resettable : public platform::GameBehaviour, public IInitable {
public:
    void Init() override { ++state; }
    void DeInit() override { state = 0; }
    int state = 0;
};
class Wheels : public platform::GameBehaviour, public IInitable {
public:
    void Init() override { spin = 1.0f; }
    void DeInit() override { spin = 0.0f; }
    float spin = 0.0f;
};

PoolManager* FreshPool() {
    platform::Debug::SetConsoleOutput(false);
    platform::Engine::Instance().Reset();
    return platform::GameObject::Create("Pools")->AddComponent<PoolManager>();
}

void BM_PoolTakeAndGiveBack(benchmark::State& state) {
    PoolManager* pool = FreshPool();
    platform::GameObject* templ = platform::GameObject::CreateTemplate("Car");
    templ->AddComponent<Resettable>();
    templ->AddComponent<Wheels>();
    const platform::Vector3 at(10, 0, 5);
    const platform::Quaternion rot = platform::Quaternion::identity();
    // The engine compacts its update list at the end of each frame, so cycles run between frames as
    // in play. Warm-up: the pool, its copies and the engine's lists reach their steady size.
    constexpr int kCyclesPerFrame = 256;
    platform::Engine& engine = platform::Engine::Instance();
    // The copy lives through a frame first so its Start has run, as copies in play do; one copy stays
    // vacant, so no refill is queued and the same copy comes back each time.
    platform::GameObject* first = pool->GetFromPool(templ, at, rot);
    engine.StepFrame(0.016f);
    pool->ReturnToPool(first);
    for (int f = 0; f < 8; ++f) {
        for (int i = 0; i < kCyclesPerFrame; ++i) pool->ReturnToPool(pool->GetFromPool(templ, at, rot));
        engine.StepFrame(0.016f);
    }
    bench::AllocationCounter allocations;
    allocations.Pause();
    bench::TrapOnCountedAllocation(std::getenv("POOL_BENCH_TRAP") != nullptr);
    int sinceFrame = 0;
    for (auto _ : state) {
        allocations.Resume();
        platform::GameObject* copy = pool->GetFromPool(templ, at, rot);
        benchmark::DoNotOptimize(copy);
        pool->ReturnToPool(copy);
        allocations.Pause();
        if (++sinceFrame == kCyclesPerFrame) {
            sinceFrame = 0;
            state.PauseTiming();
            engine.StepFrame(0.016f);
            state.ResumeTiming();
        }
    }
    bench::TrapOnCountedAllocation(false);
    long allocs = allocations.Count();
    state.counters["allocs_per_cycle"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    if (allocs != 0) state.SkipWithError("take-and-give-back allocated");
    platform::Engine::Instance().Reset();
}
BENCHMARK(BM_PoolTakeAndGiveBack);

// The same cycle with N copies waiting in the pool: the cost should not follow N.
void BM_PoolTakeAndGiveBackWithVacantCopies(benchmark::State& state) {
    PoolManager* pool = FreshPool();
    const int vacant = static_cast<int>(state.range(0));
    platform::GameObject* templ = platform::GameObject::CreateTemplate("Car");
    templ->AddComponent<Resettable>();
    templ->AddComponent<Wheels>();
    pool->InitPoolingPrefab(templ, vacant);
    pool->GetConfig(templ)->MaximumCount = vacant + 10;
    const platform::Vector3 at(10, 0, 5);
    const platform::Quaternion rot = platform::Quaternion::identity();
    platform::Engine& engine = platform::Engine::Instance();
    engine.StepFrame(0.016f);
    int sinceFrame = 0;
    for (auto _ : state) {
        platform::GameObject* copy = pool->GetFromPool(templ, at, rot);
        benchmark::DoNotOptimize(copy);
        pool->ReturnToPool(copy);
        if (++sinceFrame == 256) {
            sinceFrame = 0;
            state.PauseTiming();
            engine.StepFrame(0.016f);
            state.ResumeTiming();
        }
    }
    state.counters["vacant"] = pool->VacantCount("Car");
    platform::Engine::Instance().Reset();
}
BENCHMARK(BM_PoolTakeAndGiveBackWithVacantCopies)->Arg(2)->Arg(40)->Arg(400)->Arg(4000);

void BM_GetItemInUse(benchmark::State& state) {
    PoolManager* pool = FreshPool();
    platform::GameObject* templ = platform::GameObject::CreateTemplate("Npc");
    templ->AddComponent<Resettable>();
    templ->AddComponent<Wheels>();
    pool->InitPoolingPrefab(templ, 2);
    pool->GetConfig(templ)->MaximumCount = 2000;
    for (int i = 0; i < 1000; ++i) pool->GetFromPool(templ);
    std::vector<Wheels*> buffer(1000);
    bench::AllocationCounter allocations;
    allocations.Pause();
    for (auto _ : state) {
        allocations.Resume();
        int n = pool->GetItemInUse(buffer);
        allocations.Pause();
        benchmark::DoNotOptimize(n);
    }
    long allocs = allocations.Count();
    state.counters["allocs_per_call"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    if (allocs != 0) state.SkipWithError("GetItemInUse allocated");
    platform::Engine::Instance().Reset();
}
BENCHMARK(BM_GetItemInUse);

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
