// Frame cost of many behaviours and the cost of component lookups.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameBehaviour.h"

using namespace platform;

namespace {

struct Empty : GameBehaviour {
    void Update() override {}
};
struct A : Component {};
struct B : Component {};
// Defines no list message: starts once, then costs nothing per frame.
struct Idle : GameBehaviour {
    int starts = 0;
    void Start() override { ++starts; }
};

// Per-behaviour time of a frame: the counter divides the frame by N.
void PerItem(benchmark::State& state, const char* name, int64_t n) {
    state.counters[name] = benchmark::Counter(static_cast<double>(n),
                                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Frames of N behaviours that define only Update: the cost per behaviour should stay flat as N grows.
void BM_FrameOfUpdateOnly(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("b")->AddComponent<Empty>();
    e.StepFrame(0.016f);
    for (auto _ : state) e.StepFrame(0.016f);
    PerItem(state, "s_per_behaviour", n);
    e.Reset();
}
BENCHMARK(BM_FrameOfUpdateOnly)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMicrosecond);

// Frames of N behaviours that define no list message, against the empty frame (N = 0).
void BM_FrameOfIdleBehaviours(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("b")->AddComponent<Idle>();
    e.StepFrame(0.016f);
    for (auto _ : state) e.StepFrame(0.016f);
    e.Reset();
}
BENCHMARK(BM_FrameOfIdleBehaviours)->Arg(0)->Arg(80000)->Unit(benchmark::kMicrosecond);

// N behaviours created and destroyed in one frame (the frame runs their Start and Update, then frees them).
void BM_CreateAndDestroyInOneFrame(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    const int n = static_cast<int>(state.range(0));
    std::vector<GameObject*> made(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            made[static_cast<size_t>(i)] = GameObject::Create("b");
            made[static_cast<size_t>(i)]->AddComponent<Empty>();
        }
        for (GameObject* go : made) Object::Destroy(go);
        e.StepFrame(0.016f);
    }
    PerItem(state, "s_per_object", n);
    e.Reset();
}
BENCHMARK(BM_CreateAndDestroyInOneFrame)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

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
