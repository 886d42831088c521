// Projectiles and aiming against a 10,000-box city: the physics step with 50 live projectiles
// (shots re-fired from the pool as they land or time out), contact blasts, the crosshair's target
// search and one hit-scan cast. Heap allocations are counted by replacing operator new.
#include "bench/BoxCity.h"
#include <benchmark/benchmark.h>

#include <vector>

#include "app/RegisterTypes.h"
#include "bench/AllocationCounter.h"
#include "foundation/PoolManager.h"
#include "npc/FactionsManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "player/HitEntity.h"
#include "weapons/Explosion.h"
#include "weapons/Projectile.h"
#include "weapons/TargetManager.h"

namespace {

using namespace platform;

constexpr int kProjectiles = 50;

// A 100 x 100 grid of boxes with 4-unit streets, a ground, and people standing in one street.
void BuildCity() {
    bench::BuildBoxGrid();
    auto* ground = GameObject::Create("Ground");
    ground->transform()->set_position(Vector3(0.0f, -0.5f, 0.0f));
    ground->AddComponent<BoxCollider>()->set_size(Vector3(1000.0f, 1.0f, 1000.0f));
    for (int i = 0; i < 20; ++i) {
        auto* person = GameObject::Create("Person");
        person->transform()->set_position(Vector3(-5.0f, 1.0f, 10.0f + i * 6.0f));
        person->AddComponent<BoxCollider>()->set_size(Vector3(0.6f, 2.0f, 0.6f));
        person->AddComponent<HitEntity>()->Initialization(true);
    }
    GameObject::Create("Pools")->AddComponent<PoolManager>();
    GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
}

struct Templates {
    GameObject* blast = nullptr;
    GameObject* rocket = nullptr;
};

Templates MakeTemplates(float lifeTime) {
    Templates t;
    t.blast = GameObject::CreateTemplate("Blast");
    t.blast->AddComponent<Game::Weapons::Explosion>();
    t.rocket = GameObject::CreateTemplate("Rocket");
    auto* rb = t.rocket->AddComponent<Rigidbody>();
    rb->set_useGravity(false);
    t.rocket->AddComponent<SphereCollider>()->set_radius(0.15f);
    auto* p = t.rocket->AddComponent<BallisticProjectile>();
    p->ExplosionPrefab = t.blast;
    p->ExplosionDamage = 50.0f;
    p->ExplosionRange = 4.0f;
    p->ExplosionForce = 300.0f;
    p->ProjectileDamage = 10.0f;
    p->LifeTime = lifeTime;
    return t;
}

void StartEngine(const char* scene) {
    Debug::SetConsoleOutput(false);
    RegisterGameTypes();
    Engine::Instance().Reset();
    SceneManager::RegisterScene(scene, BuildCity);
    SceneManager::LoadScene(scene);
    Engine::Instance().StepFrame(0.0f);
}

// Fires one rocket from the street along +x or up into the air, by its index.
void Fire(PoolManager* pool, BallisticProjectile* templ, int i, bool intoWalls) {
    const Vector3 from(-5.0f, 1.0f + (i % 5) * 0.5f, -20.0f + (i / 5) * 3.0f);
    const Vector3 velocity = intoWalls ? Vector3(40.0f, 0.0f, 0.0f) : Vector3(0.0f, 10.0f, 0.0f);
    auto* p = pool->GetFromPool<BallisticProjectile>(templ, from, Quaternion::LookRotation(velocity));
    p->GetComponent<Rigidbody>()->AddForce(velocity, ForceMode::VelocityChange);
    p->Init(nullptr, -1.0f, -1.0f, DamageType::Explosion, 0.0f);
}

// One physics step of the city with 50 rockets always in the air: each one times out after 1 s
// and goes back to the pool, and the shot is fired again from the pool in the same step.
void BM_PhysicsStepWith50LiveProjectiles(benchmark::State& state) {
    StartEngine("ProjectileBench");
    Engine& engine = Engine::Instance();
    Templates t = MakeTemplates(1.0f);
    PoolManager* pool = PoolManager::Instance();
    auto* templ = t.rocket->GetComponent<BallisticProjectile>();
    pool->InitPoolingPrefab(t.rocket, kProjectiles + 5);
    int fired = 0;
    auto refill = [&]() {
        const int n = kProjectiles - pool->GetConfig(t.rocket)->ItemsInUse();
        for (int i = 0; i < n; ++i) Fire(pool, templ, fired++ % kProjectiles, false);
        return n;
    };
    // Warm up: a few seconds of shots so the pool and every buffer reach their steady size.
    for (int i = 0; i < 250; ++i) {
        refill();
        engine.StepFrame(0.02f);
    }
    long steps = 0, shots = 0, live = 0;
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        shots += refill();
        engine.StepFrame(0.02f);
        live += pool->GetConfig(t.rocket)->ItemsInUse();
        ++steps;
    }
    allocations.Pause();
    state.counters["allocs_per_step"] = static_cast<double>(allocations.Count()) / static_cast<double>(steps);
    state.counters["shots_per_step"] = static_cast<double>(shots) / static_cast<double>(steps);
    state.counters["live_after_step"] = static_cast<double>(live) / static_cast<double>(steps);
    Engine::Instance().Reset();
}
BENCHMARK(BM_PhysicsStepWith50LiveProjectiles)->Unit(benchmark::kMicrosecond);

// The same city without projectiles: what the step costs apart from them.
void BM_PhysicsStepWithoutProjectiles(benchmark::State& state) {
    StartEngine("EmptyBench");
    Engine& engine = Engine::Instance();
    for (int i = 0; i < 50; ++i) engine.StepFrame(0.02f);
    for (auto _ : state) engine.StepFrame(0.02f);
    Engine::Instance().Reset();
}
BENCHMARK(BM_PhysicsStepWithoutProjectiles)->Unit(benchmark::kMicrosecond);

// A rocket fired into a wall 1 unit ahead: contact, direct hit, pooled blast, both back in the pool.
void BM_ShotThatExplodesOnContact(benchmark::State& state) {
    StartEngine("BlastBench");
    Engine& engine = Engine::Instance();
    Templates t = MakeTemplates(5.0f);
    PoolManager* pool = PoolManager::Instance();
    auto* templ = t.rocket->GetComponent<BallisticProjectile>();
    auto shot = [&]() {
        auto* p = pool->GetFromPool<BallisticProjectile>(templ, Vector3(-4.0f, 1.0f, 0.0f), Quaternion::identity());
        p->GetComponent<Rigidbody>()->AddForce(Vector3(40.0f, 0.0f, 0.0f), ForceMode::VelocityChange);
        p->Init(nullptr, -1.0f, -1.0f, DamageType::Explosion, 0.0f);
        // The block's face is 1 unit ahead: step until the rocket has gone back.
        for (int i = 0; i < 10 && p->InFlight(); ++i) engine.StepFrame(0.02f);
    };
    for (int i = 0; i < 50; ++i) shot();
    long shots = 0;
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        shot();
        ++shots;
    }
    allocations.Pause();
    state.counters["allocs_per_shot"] = static_cast<double>(allocations.Count()) / static_cast<double>(shots);
    Engine::Instance().Reset();
}
BENCHMARK(BM_ShotThatExplodesOnContact)->Unit(benchmark::kMicrosecond);

// The aiming service with a camera looking down the street of people and a crosshair.
TargetManager* MakeAiming() {
    auto* camObject = GameObject::Create("Camera");
    camObject->transform()->set_position(Vector3(-5.0f, 1.5f, 0.0f));
    auto* cam = camObject->AddComponent<Camera>();
    cam->set_farClipPlane(500.0f);
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* start = GameObject::Create("CrosshairStart")->AddComponent<RectTransform>();
    start->SetParent(canvas->transform(), false);
    start->set_position(Vector3(640.0f, 360.0f, 0.0f));
    auto* mark = GameObject::Create("Crosshair")->AddComponent<RectTransform>();
    mark->SetParent(canvas->transform(), false);
    auto* tm = GameObject::Create("Aiming")->AddComponent<TargetManager>();
    tm->Camera = cam;
    tm->CrosshairImage = mark->gameObject()->AddComponent<Image>();
    tm->CrosshairStart = start;
    return tm;
}

void BM_CrosshairTargetSearch(benchmark::State& state) {
    StartEngine("AimBench");
    TargetManager* tm = MakeAiming();
    Engine::Instance().StepFrame(0.02f);
    bool found = false;
    long runs = 0;
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        tm->FindAutoAimTarget();
        found = tm->AutoAimTarget.get() != nullptr;
        ++runs;
    }
    allocations.Pause();
    state.counters["target_found"] = found ? 1.0 : 0.0;
    state.counters["allocs_per_search"] = static_cast<double>(allocations.Count()) / static_cast<double>(runs);
    Engine::Instance().Reset();
}
BENCHMARK(BM_CrosshairTargetSearch)->Unit(benchmark::kMicrosecond);

// One pellet through the crosshair, from a muzzle beside the shooter, into the street of people.
void BM_CrosshairShotCast(benchmark::State& state) {
    StartEngine("CastBench");
    TargetManager* tm = MakeAiming();
    auto* shooter = GameObject::Create("Shooter");
    shooter->transform()->set_position(Vector3(-5.0f, 0.0f, 2.0f));
    shooter->AddComponent<BoxCollider>()->set_size(Vector3(0.6f, 2.0f, 0.6f));
    auto* owner = shooter->AddComponent<HitEntity>();
    owner->Initialization(true);
    auto* muzzle = GameObject::Create("Muzzle");
    muzzle->transform()->SetParent(shooter->transform(), false);
    muzzle->transform()->set_localPosition(Vector3(0.3f, 1.3f, 0.5f));
    Engine::Instance().StepFrame(0.02f);
    long casts = 0;
    TargetType last = TargetType::None;
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        Vector3 direction;
        last = tm->ShootFromCamera(owner, Vector3(0.01f, 0.0f, 0.0f), direction, 300.0f, muzzle->transform(), false, true).TargetType;
        ++casts;
    }
    allocations.Pause();
    state.counters["enemy_hit"] = last == TargetType::Enemy ? 1.0 : 0.0;
    state.counters["allocs_per_cast"] = static_cast<double>(allocations.Count()) / static_cast<double>(casts);
    Engine::Instance().Reset();
}
BENCHMARK(BM_CrosshairShotCast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
