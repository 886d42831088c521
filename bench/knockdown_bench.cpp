// A person knocked down and getting up again, in the headless GamePlay frame: a civilian taken
// from its pool stands by the hero, is knocked down (its ragdoll from the ragdoll pool, the bones'
// hit receivers, the get-up controller) and is left until it stands again. The first round fills
// the pools and the kept lists; the rounds after it count the heap allocations of a whole
// knock-down and get-up, frames in which a pool made a copy counted apart.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "bench/GamePlayScene.h"

#include <algorithm>
#include <chrono>

#include "foundation/PoolManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

using platform::Vector3;

constexpr float kDt = 1.0f / 60.0f;
// Longer than a lie and a get-up; a round that reaches it is reported.
constexpr int kMaxRoundFrames = 60 * 20;

struct Round {
    long allocations = 0;       // in frames without pool copies
    long copyingFrames = 0;     // frames in which a pool made a copy
    double knockDownMs = 0.0;   // the call that swaps the person for its ragdoll
    bool stoodUp = false;
};

// Knocks `npc` down and runs until it stands again. The heap hook's trace keeps only `traced` rounds.
Round KnockDownAndGetUp(platform::Engine& engine, HumanoidStatusNPC* npc, PoolManager* pool, bench::AllocationCounter& counter,
                        bool traced) {
    Round r;
    auto frame = [&](auto&& work) {
        const int copies = pool->TotalItemsCount;
        const long before = counter.Count();
        bench::TraceFrameBegin();
        counter.Resume();
        work();
        counter.Pause();
        const bool filled = pool->TotalItemsCount == copies;
        bench::TraceFrameEnd(filled && traced);
        if (filled) r.allocations += counter.Count() - before;
        else ++r.copyingFrames;
    };
    frame([&] {
        const auto t0 = std::chrono::steady_clock::now();
        npc->KnockDown();
        r.knockDownMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        engine.StepFrame(kDt);
    });
    for (int i = 0; i < kMaxRoundFrames && !r.stoodUp; ++i) {
        frame([&] { engine.StepFrame(kDt); });
        r.stoodUp = !npc->CurrentRagdoll() && npc->gameObject()->activeSelf();
    }
    return r;
}

void BM_KnockDownAndGetUp(benchmark::State& state) {
    platform::Engine& engine = bench::LoadGamePlay(2.0f);
    PlayerManager* registry = PlayerManager::Instance();
    Player* hero = registry ? registry->Player.get() : nullptr;
    platform::GameObject* civilian = platform::SceneFile::FindTemplate("NPC/Civilian1");
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!hero || !civilian || !pool) {
        state.SkipWithError("the GamePlay scene has no player, pool or civilian template");
        return;
    }
    hero->rigidbody->set_position(Vector3(-3.0f, 0.05f, 30.0f));
    platform::GameObject* person = pool->GetFromPool(civilian, Vector3(-1.0f, 0.1f, 36.0f), platform::Quaternion::identity());
    auto* npc = person ? person->GetComponent<HumanoidStatusNPC>() : nullptr;
    if (!npc) {
        state.SkipWithError("the civilian template has no humanoid status");
        return;
    }
    engine.Run(2.0f, kDt);
    bench::AllocationCounter counter;
    counter.Pause();
    // The first knock-down makes what every later one reuses.
    const Round warm = KnockDownAndGetUp(engine, npc, pool, counter, false);
    long allocations = 0, copyingFrames = 0, rounds = 0, stood = 0;
    double worstMs = 0.0, sumMs = 0.0;
    for (auto _ : state) {
        const Round r = KnockDownAndGetUp(engine, npc, pool, counter, true);
        allocations += r.allocations;
        copyingFrames += r.copyingFrames;
        worstMs = std::max(worstMs, r.knockDownMs);
        sumMs += r.knockDownMs;
        stood += r.stoodUp ? 1 : 0;
        ++rounds;
    }
    if (rounds > 0) {
        state.counters["allocs_per_knockdown"] = static_cast<double>(allocations) / static_cast<double>(rounds);
        state.counters["first_knockdown_allocs"] = static_cast<double>(warm.allocations);
        state.counters["knockdown_ms"] = sumMs / static_cast<double>(rounds);
        state.counters["knockdown_worst_ms"] = worstMs;
        state.counters["copying_frames"] = static_cast<double>(copyingFrames);
        // Each round must end with the person on its feet, or it measured something else.
        state.counters["stood_up"] = static_cast<double>(stood) / static_cast<double>(rounds);
    }
    engine.Reset();
}
BENCHMARK(BM_KnockDownAndGetUp)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
