// The whole headless GamePlay frame (scripts, the player step and motor, camera, sector streaming,
// physics, animation, interface) with the hero walking up an avenue of the generated city under a
// held W key. Each frame is timed on its own: the mean and the 99th percentile are reported, and
// the heap allocations of the frames in which no pool made a copy (the pools fill a copy at a time,
// by design).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/GamePlayScene.h"
#include "bench/TrafficCounts.h"
#include "foundation/PoolManager.h"
#include "frontend/QualityManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "player/Player.h"
#include "player/AnimationController.h"
#include "player/PlayerManager.h"

namespace {

using platform::Vector3;

// The right-hand lane of the avenue along x = 0; the walk starts here again every five seconds.
const Vector3 kStart(-3.0f, 0.05f, 30.0f);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

using Game::GlobalComponent::Quality::QualityLvls;
using Game::GlobalComponent::Quality::QualityManager;

// With `fly` the hero takes off (V) before the timed frames and flies up the avenue instead; with a
// `quality` the player's setting is that level (Low: no shadows or fog, 200 m of draw distance; Mid:
// hard shadows on the ground, 250 m), else what a fresh profile holds.
// With `heroAlone` the traffic's cars and passers-by are sent back and none come (the city's own
// people at their posts stay).
void WalkTheCity(benchmark::State& state, bool fly = false, const QualityLvls* quality = nullptr, bool heroAlone = false) {
    // A fresh profile, as on a first run, kept in memory.
    platform::Engine& engine = bench::LoadGamePlay(1.0f);
    PlayerManager* registry = PlayerManager::Instance();
    Player* hero = registry ? registry->Player.get() : nullptr;
    if (!hero || !hero->rigidbody) {
        state.SkipWithError("the GamePlay scene has no player");
        return;
    }
    auto restart = [&] {
        hero->rigidbody->set_position(kStart);
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
    };
    restart();
    if (quality) QualityManager::ChangeQuality(*quality, true);
    if (heroAlone) {
        QualityManager::SetCountVehicles(0);
        QualityManager::SetCountPedestrians(0);
        bench::SendTrafficBack();
    }
    engine.Run(1.0f, 1.0f / 60.0f);
    if (fly) {
        platform::InputEvents::KeyDown(platform::KeyCode::V);
        engine.Run(0.1f, 1.0f / 60.0f);
        platform::InputEvents::KeyUp(platform::KeyCode::V);
        engine.Run(1.0f, 1.0f / 60.0f);
    }
    platform::InputEvents::KeyDown(platform::KeyCode::W);

    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    bench::AllocationCounter allocations;
    allocations.Pause();
    PoolManager* pools = PoolManager::InstanceOrNull();
    long filledFrames = 0, filledAllocations = 0;
    double mainCpuMs = 0.0;  // the main thread's own processor time (the driver's rasterising runs elsewhere)
    double procCpuMs = 0.0;
    long frame = 0;
    double walked = 0.0;
    int walks = 0;
    platform::RenderStats drawn{};
    // The city's own traffic, as the game has it at this quality: cars and people around the hero.
    Game::Traffic::TrafficManager* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    double cars = 0.0, people = 0.0;
    for (auto _ : state) {
        if (++frame % 300 == 0) {
            state.PauseTiming();
            walked += Vector3::Distance(hero->transform()->position(), kStart);
            ++walks;
            restart();
            state.ResumeTiming();
        }
        const double cpu0 = ThreadCpuMs();
        timespec pt{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &pt);
        const double pcpu0 = static_cast<double>(pt.tv_sec) * 1e3 + static_cast<double>(pt.tv_nsec) * 1e-6;
        const auto t0 = std::chrono::steady_clock::now();
        // A pool at its cap keeps its fill request queued, so a frame counts as filled when no pool
        // made a copy in it.
        const int copies = pools ? pools->TotalItemsCount : 0;
        const long before = allocations.Count();
        bench::TraceFrameBegin();
        allocations.Resume();
        engine.StepFrame(1.0f / 60.0f);
        allocations.Pause();
        const bool filled = !pools || pools->TotalItemsCount == copies;
        bench::TraceFrameEnd(filled);
        if (filled) {
            ++filledFrames;
            filledAllocations += allocations.Count() - before;
        }
        const auto t1 = std::chrono::steady_clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        mainCpuMs += ThreadCpuMs() - cpu0;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &pt);
        procCpuMs += static_cast<double>(pt.tv_sec) * 1e3 + static_cast<double>(pt.tv_nsec) * 1e-6 - pcpu0;
        const platform::RenderStats& r = platform::RenderSystem::Instance().lastFrameStats();
        drawn.draws += r.draws;
        drawn.instances += r.instances;
        drawn.triangles += r.triangles;
        drawn.cpuMs += r.cpuMs;
        drawn.skinnedBodies += r.skinnedBodies;
        drawn.skinnedTriangles += r.skinnedTriangles;
        if (traffic) {
            cars += traffic->currentVehicleCount;
            people += traffic->currentPedestrianCount;
        }
    }
    platform::InputEvents::Reset();
    if (!frameMs.empty()) {
        double sum = 0.0;
        for (double ms : frameMs) sum += ms;
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        const size_t p99 = std::min(sorted.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(sorted.size())));
        state.counters["mean_ms"] = sum / static_cast<double>(frameMs.size());
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        state.counters["p99_ms"] = sorted[p99];
        state.counters["max_ms"] = sorted.back();
        state.counters["fps"] = 1000.0 * static_cast<double>(frameMs.size()) / sum;
        state.counters["main_cpu_ms"] = mainCpuMs / static_cast<double>(frameMs.size());
        // All threads: the driver's rasterising with the main thread.
        state.counters["process_cpu_ms"] = procCpuMs / static_cast<double>(frameMs.size());
        if (platform::RenderSystem::Instance().hasBackend()) {
            const double n = static_cast<double>(frameMs.size());
            state.counters["draws"] = static_cast<double>(drawn.draws) / n;
            state.counters["instances"] = static_cast<double>(drawn.instances) / n;
            state.counters["ktriangles"] = static_cast<double>(drawn.triangles) / n / 1e3;
            state.counters["render_cpu_ms"] = drawn.cpuMs / n;
            state.counters["skinned_bodies"] = static_cast<double>(drawn.skinnedBodies) / n;
            state.counters["skinned_ktriangles"] = static_cast<double>(drawn.skinnedTriangles) / n / 1e3;
        }
        state.counters["traffic_cars"] = cars / static_cast<double>(frameMs.size());
        state.counters["traffic_people"] = people / static_cast<double>(frameMs.size());
        state.counters["filled_pool_frames"] = static_cast<double>(filledFrames);
        if (filledFrames > 0)
            state.counters["allocs_per_frame"] = static_cast<double>(filledAllocations) / static_cast<double>(filledFrames);
    }
    // How far each five-second walk got: the hero really walks the city.
    if (walks > 0) state.counters["walk_m"] = walked / walks;
    if (fly) state.counters["still_flying"] = hero->Motor() && hero->Motor()->IsSuperFlying ? 1.0 : 0.0;
    engine.Reset();
}

void BM_GamePlayFrameWalking(benchmark::State& state) { WalkTheCity(state); }
// Fifty seconds of play at 60 frames a second.
BENCHMARK(BM_GamePlayFrameWalking)->Iterations(3000)->Unit(benchmark::kMillisecond);

// The hero in flight up the avenue: the flight's collider and camera work every frame.
void BM_GamePlayFrameFlying(benchmark::State& state) { WalkTheCity(state, true); }
BENCHMARK(BM_GamePlayFrameFlying)->Iterations(3000)->Unit(benchmark::kMillisecond);

// The same walk drawn in a hidden 1280x720 window at quality Mid (shadows on): the frame
// times include drawing the city and the interface (the driver's rasterising runs on its own threads).
void InWindow(benchmark::State& state, const QualityLvls* quality, bool heroAlone = false) {
    if (!platform::Window::DisplayAvailable()) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    platform::QualitySettings::set_vSyncCount(0);
    platform::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    if (!platform::Window::Open(o)) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    const int level = platform::QualitySettings::GetQualityLevel();
    WalkTheCity(state, false, quality, heroAlone);
    platform::QualitySettings::SetQualityLevel(level);
    state.SetLabel(platform::Window::RendererName());
    platform::Window::Close();
}
void BM_GamePlayFrameWalkingInWindow(benchmark::State& state) {
    const QualityLvls mid = QualityLvls::Mid;
    InWindow(state, &mid);
}
BENCHMARK(BM_GamePlayFrameWalkingInWindow)->Iterations(3000)->Unit(benchmark::kMillisecond);
// The same at the player's quality Low.
void BM_GamePlayFrameWalkingInWindowLow(benchmark::State& state) {
    const QualityLvls low = QualityLvls::Low;
    InWindow(state, &low);
}
BENCHMARK(BM_GamePlayFrameWalkingInWindowLow)->Iterations(3000)->Unit(benchmark::kMillisecond);
// The same walk with what a fresh profile holds (the game's first settings: Low's look with 300 m
// of draw distance and five cars and five passers-by at most).
void BM_GamePlayFrameWalkingInWindowFreshProfile(benchmark::State& state) { InWindow(state, nullptr); }
BENCHMARK(BM_GamePlayFrameWalkingInWindowFreshProfile)->Iterations(3000)->Unit(benchmark::kMillisecond);
// The same walk at Mid with no traffic: the city with the hero alone, what the traffic's cars and
// people add to the frame is the difference.
void BM_GamePlayFrameWalkingInWindowHeroAlone(benchmark::State& state) {
    const QualityLvls mid = QualityLvls::Mid;
    InWindow(state, &mid, true);
}
BENCHMARK(BM_GamePlayFrameWalkingInWindowHeroAlone)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
