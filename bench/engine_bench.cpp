// Frame cost of many behaviours and the cost of component lookups.
#include <benchmark/benchmark.h>

#include "platform/scene/Engine.h"
#include "platform/scene/GameBehaviour.h"

using namespace platform;

namespace {

struct Empty : GameBehaviour {
    void Update() override {}
};
struct A : Component {};
struct B : Component {};

void BM_FrameOf10000EmptyUpdates(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    for (int i = 0; i < 10000; ++i) GameObject::Create("b")->AddComponent<Empty>();
    e.StepFrame(0.016f);
    for (auto _ : state) e.StepFrame(0.016f);
    e.Reset();
}
BENCHMARK(BM_FrameOf10000EmptyUpdates)->Unit(benchmark::kMicrosecond);

// Lookup cost grows with the number of components before the match.
void BM_GetComponentByType(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    GameObject* go = GameObject::Create("g");
    for (int i = 0; i < state.range(0); ++i) go->AddComponent<A>();
    go->AddComponent<B>();
    for (auto _ : state) benchmark::DoNotOptimize(go->GetComponent<B>());
    state.SetComplexityN(state.range(0));
    e.Reset();
}
BENCHMARK(BM_GetComponentByType)->RangeMultiplier(4)->Range(1, 256)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
