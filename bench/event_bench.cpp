// Raising an event with ten listeners: time per raise and heap allocations per raise (the target
// is none in steady state).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Delegate.h"

namespace {
std::atomic<long> g_allocations{0};
bool g_counting = false;
}  // namespace

void* operator new(std::size_t n) {
    if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    long before = g_allocations.load();
    long raises = 0;
    g_counting = true;
    for (auto _ : state) {
        e.Invoke(1);
        ++raises;
    }
    g_counting = false;
    state.counters["allocs_per_raise"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(raises);
    benchmark::DoNotOptimize(counters[0].calls);
}
BENCHMARK(BM_RaiseWithTenListeners);

}  // namespace

BENCHMARK_MAIN();
