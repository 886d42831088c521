// Raising an event with ten listeners: time per raise and heap allocations per raise (the target
// is none in steady state).
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "platform/core/Delegate.h"

namespace {

struct Counter {
    long calls = 0;
    void On(int v) { calls += v; }
};

void BM_RaiseWithTenListeners(benchmark::State& state) {
    platform::Event<int> e;
    Counter counters[10];
    for (Counter& c : counters) e.Add(platform::Delegate<void(int)>::Bind(&c, &Counter::On));
    e.Invoke(1);
    long raises = 0;
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        e.Invoke(1);
        ++raises;
    }
    allocations.Pause();
    state.counters["allocs_per_raise"] = static_cast<double>(allocations.Count()) / static_cast<double>(raises);
    benchmark::DoNotOptimize(counters[0].calls);
}
BENCHMARK(BM_RaiseWithTenListeners);

}  // namespace

BENCHMARK_MAIN();
