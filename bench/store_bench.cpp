// SettingsStore costs: a Save of 1,000 changed keys to a real file, and in-memory lookups.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;

struct TempStore {
    // The process id keeps simultaneous runs apart, and removing the directory first clears
    // leftovers of an earlier process that had the same id.
    TempStore() {
        dir = fs::temp_directory_path() / ("hero-store-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        SettingsStore::Open((dir / "prefs.db").string());
    }
    ~TempStore() {
        // Switching to the in-memory store first moves SettingsStore off prefs.db before its
        // directory is deleted.
        SettingsStore::OpenInMemory();
        fs::remove_all(dir);
    }
    fs::path dir;
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("settings/key" + std::to_string(i));
    return keys;
}

void BM_SaveThousandChangedKeys(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys(1000);
    // Every key is saved once beforehand, so the timed saves change existing entries instead of
    // adding new ones.
    for (const auto& k : keys) SettingsStore::SetInt(k, 0);
    SettingsStore::Save();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Counting from 1 makes each value differ from the one last saved, so all 1,000 keys
        // really have changed at every Save.
        ++round;
        for (const auto& k : keys) SettingsStore::SetInt(k, round);
        state.ResumeTiming();
        SettingsStore::Save();
    }
    // Throughput is given in keys, not saves: 10 iterations count as 10,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_SaveThousandChangedKeys)->Unit(benchmark::kMillisecond);

void BM_GetInt(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys(1000);
    for (size_t i = 0; i < keys.size(); ++i) SettingsStore::SetInt(keys[i], static_cast<int>(i));
    SettingsStore::Save();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SettingsStore::GetInt(keys[i]));
        // Walks through all the keys and wraps from 999 to 0, so the lookups do not keep hitting
        // one entry.
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
