// Idle NPCs in the whole headless GamePlay frame: N people taken from the civilian template's pool
// stand on the avenue by the hero (their controllers, statuses, water sensors, bodies and animators
// all run). The frame is timed with and without them; the counter is the difference per NPC.
#include <benchmark/benchmark.h>

#include "bench/GamePlayScene.h"

#include <chrono>
#include <vector>

#include "app/GameScenes.h"
#include "app/RegisterTypes.h"
#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

using platform::Vector3;

double MeanFrameMs(platform::Engine& engine, int frames) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) engine.StepFrame(1.0f / 60.0f);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void IdleNpcs(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    platform::Engine& engine = bench::LoadGamePlay(2.0f);
    PlayerManager* registry = PlayerManager::Instance();
    Player* hero = registry ? registry->Player.get() : nullptr;
    platform::GameObject* civilian = platform::SceneFile::FindTemplate("NPC/Civilian1");
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!hero || !civilian || !pool) {
        state.SkipWithError("the GamePlay scene has no player, pool or civilian template");
        return;
    }
    // The pools' cap (100 copies in use) would refuse the larger crowds on top of the city's own people.
    pool->InitPoolingPrefab(civilian, 2);
    for (const char* name : {"Civilian1", "SimpleController"})
        if (PoolManager::PoolConfig* config = pool->GetConfig(name)) config->MaximumCount = 1000;
    hero->rigidbody->set_position(Vector3(-3.0f, 0.05f, 30.0f));
    engine.Run(2.0f, 1.0f / 60.0f);
    double baseMs = 0.0, withMs = 0.0;
    long rounds = 0;
    for (auto _ : state) {
        baseMs += MeanFrameMs(engine, 30);
        std::vector<platform::GameObject*> people;
        for (int i = 0; i < count; ++i) {
            // A grid on the avenue, a step and a half apart.
            const Vector3 at(-6.0f + 1.5f * static_cast<float>(i % 9), 0.1f, 40.0f + 3.0f * static_cast<float>(i / 9));
            people.push_back(pool->GetFromPool(civilian, at, platform::Quaternion::identity()));
        }
        engine.Run(1.0f, 1.0f / 60.0f);  // they settle on their feet
        withMs += MeanFrameMs(engine, 60);
        for (platform::GameObject* p : people) pool->ReturnToPool(p);
        engine.Run(0.2f, 1.0f / 60.0f);
        ++rounds;
    }
    baseMs /= static_cast<double>(rounds);
    withMs /= static_cast<double>(rounds);
    state.counters["frame_ms_without"] = baseMs;
    state.counters["frame_ms_with"] = withMs;
    state.counters["us_per_npc"] = count > 0 ? (withMs - baseMs) * 1000.0 / count : 0.0;
}

}  // namespace

BENCHMARK(IdleNpcs)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
