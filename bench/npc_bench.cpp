// NPCs in the whole headless GamePlay frame. IdleNpcs: N people taken from the civilian template's
// pool stand on the avenue by the hero (their controllers, statuses, water sensors, bodies and
// animators all run). Fights: 15 gang members and 15 police officers fight each other across the
// avenue (sight, choice, paths, sensors, weapons, animation) while 50 pedestrians walk the pavements
// around them. The frame is timed with and without them; the counter is the difference per NPC.
// The work each round did is counted beside its time (people fighting, walking and on the combat
// controller, bodies awake, builds of the physics world's still tree in the timed frames), so
// rounds and repetitions that differ in time can be told apart from rounds that differ in work.
// The heap allocations of the timed fight frames are counted from the second round on (the first
// makes the copies and lists every later round reuses), frames in which a pool made a copy apart.
// The navigation share is the part of the timed frames the navigation world's frame step took
// (obstacle cuts, agents and the crowd's steering), `nav_ms` its mean per frame.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "bench/GamePlayScene.h"
#include "bench/PerfControl.h"

#include <chrono>
#include <ctime>
#include <vector>

#include "app/GameScenes.h"
#include "app/RegisterTypes.h"
#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/BaseStatusNPC.h"
#include "npc/PedestrianHumanoidController.h"
#include "npc/SmartHumanoidController.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Log.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

using platform::Vector3;

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// The heap allocations of counted frames in which no pool made a copy.
struct FrameAllocations {
    bench::AllocationCounter counter;
    bool counting = false;
    long frames = 0, allocations = 0;
    FrameAllocations() { counter.Pause(); }
};

// The mean wall-clock time of a frame, and in `cpuMs` the mean processor time the process spent on
// it (on a busy machine the wall clock also counts the time others held the cores).
double MeanFrameMs(platform::Engine& engine, int frames, double& cpuMs, FrameAllocations* heap = nullptr) {
    PoolManager* pools = heap && heap->counting ? PoolManager::InstanceOrNull() : nullptr;
    auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuMs();
    for (int i = 0; i < frames; ++i) {
        if (!pools) {
            engine.StepFrame(1.0f / 60.0f);
            continue;
        }
        const int copies = pools->TotalItemsCount;
        const long before = heap->counter.Count();
        bench::TraceFrameBegin();
        heap->counter.Resume();
        engine.StepFrame(1.0f / 60.0f);
        heap->counter.Pause();
        const bool filled = pools->TotalItemsCount == copies;
        bench::TraceFrameEnd(filled);
        if (!filled) continue;
        ++heap->frames;
        heap->allocations += heap->counter.Count() - before;
    }
    cpuMs += (CpuMs() - cpuStart) / frames;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

// The timed frames with the fight on, apart so that a profiler can count only them: callgrind
// with --collect-atstart=no --toggle-collect='*MeanFightFrameMs*', or perf (bench/PerfControl.h).
[[gnu::noinline]] double MeanFightFrameMs(platform::Engine& engine, int frames, double& cpuMs, FrameAllocations& heap) {
    return MeanFrameMs(engine, frames, cpuMs, &heap);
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
    double baseMs = 0.0, withMs = 0.0, baseCpu = 0.0, withCpu = 0.0;
    long rounds = 0, awake = 0;
    for (auto _ : state) {
        baseMs += MeanFrameMs(engine, 30, baseCpu);
        std::vector<platform::GameObject*> people;
        for (int i = 0; i < count; ++i) {
            // A grid on the avenue, a step and a half apart.
            const Vector3 at(-6.0f + 1.5f * static_cast<float>(i % 9), 0.1f, 40.0f + 3.0f * static_cast<float>(i / 9));
            people.push_back(pool->GetFromPool(civilian, at, platform::Quaternion::identity()));
        }
        engine.Run(3.0f, 1.0f / 60.0f);  // they settle on their feet, and their bodies fall asleep
        withMs += MeanFrameMs(engine, 60, withCpu);
        for (platform::GameObject* p : people)
            if (auto* body = p->GetComponent<platform::Rigidbody>(); body && !body->IsSleeping()) ++awake;
        for (platform::GameObject* p : people) pool->ReturnToPool(p);
        engine.Run(0.2f, 1.0f / 60.0f);
        ++rounds;
    }
    baseMs /= static_cast<double>(rounds);
    withMs /= static_cast<double>(rounds);
    state.counters["frame_ms_without"] = baseMs;
    state.counters["frame_ms_with"] = withMs;
    state.counters["us_per_npc"] = count > 0 ? (withMs - baseMs) * 1000.0 / count : 0.0;
    state.counters["awake"] = static_cast<double>(awake) / static_cast<double>(rounds);
    state.counters["cpu_us_per_npc"] = count > 0 ? (withCpu - baseCpu) / static_cast<double>(rounds) * 1000.0 / count : 0.0;
}

void Fights(benchmark::State& state) {
    platform::Engine& engine = bench::LoadGamePlay(2.0f);
    PlayerManager* registry = PlayerManager::Instance();
    Player* hero = registry ? registry->Player.get() : nullptr;
    PoolManager* pool = PoolManager::InstanceOrNull();
    auto* traffic = Game::Traffic::TrafficManager::InstanceOrNull();
    platform::GameObject* gang = platform::SceneFile::FindTemplate("NPC/Gang");
    platform::GameObject* police = platform::SceneFile::FindTemplate("NPC/Police");
    platform::GameObject* civilian = platform::SceneFile::FindTemplate("NPC/Civilian2");
    if (!hero || !pool || !traffic || !gang || !police || !civilian) {
        state.SkipWithError("the GamePlay scene has no player, pool, traffic or NPC templates");
        return;
    }
    // Only the walkers placed here: the traffic spawns none of its own.
    traffic->MaxCountPedestrians = 0;
    for (platform::GameObject* t : {gang, police, civilian}) pool->InitPoolingPrefab(t, 2);
    for (const char* name : {"Gang", "Police", "Civilian2", "SmartController", "PedestrianController", "SimpleController"})
        if (PoolManager::PoolConfig* config = pool->GetConfig(name)) config->MaximumCount = 1000;
    hero->rigidbody->set_position(Vector3(-3.0f, 0.05f, 30.0f));
    hero->Immortal = true;
    engine.Run(2.0f, 1.0f / 60.0f);
    // Sidewalk points within reach of the hero, for the walkers to start at.
    std::vector<Game::Traffic::RoadPoint*> walks;
    for (Game::Traffic::RoadPoint* p : traffic->listPointsSidewalk)
        if (Vector3::Distance(p->Point, hero->transform()->position()) < 70.0f && !p->RoadLinks.empty()) walks.push_back(p);
    double baseMs = 0.0, withMs = 0.0, baseCpu = 0.0, withCpu = 0.0, navMs = 0.0;
    long rounds = 0, fighting = 0, walking = 0, combat = 0, awake = 0, builds = 0;
    FrameAllocations heap;
    for (auto _ : state) {
        heap.counting = rounds > 0;
        baseMs += MeanFrameMs(engine, 60, baseCpu);
        std::vector<platform::GameObject*> people;
        for (int i = 0; i < 30; ++i) {
            // Two lines across the avenue, gang to the south, police to the north, 16 m apart.
            const bool cop = i % 2 == 1;
            const Vector3 at(-5.0f + 1.6f * static_cast<float>((i / 2) % 8), 0.1f, (cop ? 58.0f : 42.0f) + 2.0f * static_cast<float>(i / 16));
            platform::GameObject* go = pool->GetFromPool(cop ? police : gang, at, platform::Quaternion::identity());
            if (auto* status = go->GetComponent<BaseStatusNPC>()) status->Immortal = true;
            if (auto* npc = go->GetComponent<BaseNPC>()) npc->ChangeController(BaseNPC::NPCControllerType::Smart);
            people.push_back(go);
        }
        for (int i = 0; i < 50 && !walks.empty(); ++i) {
            Game::Traffic::RoadPoint* from = walks[static_cast<size_t>(i * 7) % walks.size()];
            platform::GameObject* go = pool->GetFromPool(civilian, from->Point + Vector3(0.0f, 0.1f, 0.0f), platform::Quaternion::identity());
            if (auto* npc = go->GetComponent<BaseNPC>()) {
                npc->QuietControllerType = BaseNPC::NPCControllerType::Pedestrian;
                npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian);
            }
            people.push_back(go);
        }
        engine.Run(2.0f, 1.0f / 60.0f);  // the fight starts, the walkers set off
        const long buildsBefore = platform::Physics::Counts().stillTreeBuilds;
        const double navBefore = platform::NavigationMesh::FrameStepMsTotal();
        bench::PerfEnable();
        withMs += MeanFightFrameMs(engine, 120, withCpu, heap);
        bench::PerfDisable();
        navMs += (platform::NavigationMesh::FrameStepMsTotal() - navBefore) / 120.0;
        builds += platform::Physics::Counts().stillTreeBuilds - buildsBefore;
        for (BaseNPC* npc : platform::FindObjectsOfType<BaseNPC>())
            if (dynamic_cast<SmartHumanoidController*>(npc->CurrentController())) ++combat;
        for (platform::Rigidbody* body : platform::FindObjectsOfType<platform::Rigidbody>())
            if (!body->isKinematic() && !body->IsSleeping()) ++awake;
        for (platform::GameObject* p : people) {
            auto* npc = p->GetComponent<BaseNPC>();
            if (!npc || !p->activeSelf()) continue;
            if (auto* smart = dynamic_cast<SmartHumanoidController*>(npc->CurrentController()); smart && smart->EnemyTarget()) ++fighting;
            if (auto* walker = dynamic_cast<PedestrianHumanoidController*>(npc->CurrentController()); walker && walker->IsMoving()) ++walking;
        }
        for (platform::GameObject* p : people)
            if (p->activeSelf()) pool->ReturnToPool(p);
        engine.Run(0.5f, 1.0f / 60.0f);
        ++rounds;
    }
    baseMs /= static_cast<double>(rounds);
    withMs /= static_cast<double>(rounds);
    navMs /= static_cast<double>(rounds);
    state.counters["frame_ms_without"] = baseMs;
    state.counters["frame_ms_with"] = withMs;
    state.counters["us_per_npc"] = (withMs - baseMs) * 1000.0 / 80.0;
    state.counters["nav_ms"] = navMs;
    state.counters["nav_share"] = withMs > 0.0 ? navMs / withMs : 0.0;
    state.counters["cpu_frame_ms_with"] = withCpu / static_cast<double>(rounds);
    state.counters["cpu_frame_ms_without"] = baseCpu / static_cast<double>(rounds);
    state.counters["fighting"] = static_cast<double>(fighting) / static_cast<double>(rounds);
    state.counters["walking"] = static_cast<double>(walking) / static_cast<double>(rounds);
    state.counters["on_combat_controller"] = static_cast<double>(combat) / static_cast<double>(rounds);
    state.counters["awake_bodies"] = static_cast<double>(awake) / static_cast<double>(rounds);
    state.counters["still_tree_builds"] = static_cast<double>(builds) / static_cast<double>(rounds);
    if (heap.frames > 0) state.counters["allocs_per_frame"] = static_cast<double>(heap.allocations) / static_cast<double>(heap.frames);
}

}  // namespace

BENCHMARK(Fights)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleNpcs)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
