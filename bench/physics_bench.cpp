// Physics costs: a step of 1,000 settling boxes, rays against a 10,000-box static city (ours, and
// as a baseline Bullet's own rayTest on a plain Bullet world of the same boxes), and heap
// allocations of a step in steady state.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BoxCity.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

namespace {

// Builds box scenes in the one shared Engine and, for comparison, in plain Bullet worlds, then
// times steps or rays over them and reports hit and allocation counts. Box makes the objects on
// our side: a mass of zero leaves out the Rigidbody, so the collider is static. The benchmarks
// that use the Engine reset it first, build the scene, step it at least once outside the timed
// loop, and reset it again at the end, so no scene reaches the next benchmark. The Bullet twins
// take the same positions, sizes and step length, which is what makes the times comparable.
GameObject* Box(const Vector3& p, const Vector3& size, float mass) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->set_position(p);
    go->AddComponent<BoxCollider>()->set_size(size);
    if (mass > 0) go->AddComponent<Rigidbody>()->set_mass(mass);
    return go;
}

void BM_StepOf1000SettlingBoxes(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    // Centred half a unit down with height 1, so the top of the ground lies at y 0.
    Box(Vector3(0, -0.5f, 0), Vector3(200, 1, 200), 0);
    // Ten layers of 10 by 10 unit boxes, with gaps of 0.5 sideways and 0.2 upwards so none overlap
    // at the start. Box 237 is in layer 2, row 3, column 7: x 3.5, y 3.4, z -2.5.
    for (int i = 0; i < 1000; ++i) Box(Vector3((i % 10) * 1.5f - 7, 1 + (i / 100) * 1.2f, ((i / 10) % 10) * 1.5f - 7), Vector3::one(), 1);
    e.StepFrame(0.02f);
    for (auto _ : state) e.StepFrame(0.02f);  // one physics step per frame
    e.Reset();
}
// The cost of a step changes as the pile falls and settles, so the count is fixed: 200 steps of
// 0.02 s cover the same 4 simulated seconds here and in the raw Bullet run.
BENCHMARK(BM_StepOf1000SettlingBoxes)->Unit(benchmark::kMillisecond)->Iterations(200);

// A plain Bullet world set up as ours is: the same broadphase, solver iterations, damping, sleep
// thresholds and friction, stepped once per 0.02 s without substeps.
struct RawBulletWorld {
    // The world keeps pointers to the four members above it, so they must be declared first: they
    // are built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    RawBulletWorld() {
        // Only active objects get their bounds refreshed in a step. This works together with the
        // sleeping state that Static forces on its objects.
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 6;
    }
    // The objects are declared after the world and so are freed before it; they must leave the
    // world here, or it would be destroyed holding dangling pointers. The upcast gives null for
    // the plain collision objects made by Static, which picks the matching removal call.
    ~RawBulletWorld() {
        for (auto& o : objects) {
            if (auto* b = btRigidBody::upcast(o.get()))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(o.get());
        }
    }
    void Static(const Vector3& c, const Vector3& size) {
        // Bullet's box shape takes half extents, while sizes here are full edge lengths. The shape
        // lives on the heap, so the raw pointer given to the object stays valid when the vector
        // grows.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        o->setFriction(0.6f);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        // Static solids sleep, so Bullet does not refresh their bounds every step.
        o->forceActivationState(ISLAND_SLEEPING);
        // The world gets the raw pointer and does not own the object; moving the unique_ptr into
        // the vector afterwards leaves the address unchanged.
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    void Dynamic(const Vector3& c, const Vector3& size, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        btVector3 inertia;
        // Bullet does not work out the inertia from the mass by itself. A unit box of mass 1 gets
        // 1/6 on each axis.
        shapes.back()->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        // There is no motion state to read a pose from, so the start pose has to be given in the
        // construction info.
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z));
        info.m_friction = 0.6f;
        auto b = std::make_unique<btRigidBody>(info);
        float dt = 0.02f;
        // Bullet scales velocity by (1 - damping) to the power dt in each step, so a loss of 0.05
        // * dt per step has to be converted. With dt 0.02 the step factor is 0.999, and 1 -
        // 0.999^50 gives about 0.0488; raised to 0.02 again, that yields 0.999 per step.
        b->setDamping(0.0f, 1.0f - std::pow(1.0f - 0.05f * dt, 1.0f / dt));
        b->setSleepingThresholds(0.1f, 0.1f);
        world.addRigidBody(b.get());
        objects.push_back(std::move(b));
    }
};

void BM_StepOf1000SettlingBoxesRawBullet(benchmark::State& state) {
    RawBulletWorld raw;
    raw.Static(Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    for (int i = 0; i < 1000; ++i)
        raw.Dynamic(Vector3((i % 10) * 1.5f - 7, 1 + (i / 100) * 1.2f, ((i / 10) % 10) * 1.5f - 7), Vector3::one(), 1);
    // With zero substeps allowed, Bullet advances by exactly the time passed in, as one step. With
    // substeps it would gather time in an accumulator, and a call might run no step or more than
    // one.
    raw.world.stepSimulation(0.02f, 0, 0.02f);
    for (auto _ : state) raw.world.stepSimulation(0.02f, 0, 0.02f);
}
BENCHMARK(BM_StepOf1000SettlingBoxesRawBullet)->Unit(benchmark::kMillisecond)->Iterations(200);

// N static boxes in a grid with 100 bodies falling onto them: static colliders should cost no more
// per step than Bullet itself spends on them.
Vector3 StaticBoxAt(int i, int side) { return Vector3((i % side) * 4.0f, 0.5f, (i / side) * 4.0f); }
// Ten columns of ten boxes. Box 57 starts at x 29, y 10.5; the lowest layer has its underside at
// 2.5, which is 1.5 above the tops of the static boxes.
Vector3 MovingBoxAt(int i) { return Vector3((i % 10) * 4.0f + 1.0f, 3.0f + (i / 10) * 1.5f, 2.0f); }

void BM_StepStaticBoxesAnd100Moving(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    // The side is rounded down, and the rows simply run on until all n boxes are placed. For
    // 20,000 the side is 141, which fills 141 rows with 19,881 boxes and leaves the other 119 in a
    // last, partly filled row.
    const int n = static_cast<int>(state.range(0)), side = static_cast<int>(std::sqrt(static_cast<double>(n)));
    for (int i = 0; i < n; ++i) Box(StaticBoxAt(i, side), Vector3(3, 1, 3), 0);
    for (int i = 0; i < 100; ++i) {
        // A zero threshold keeps the 100 bodies awake, so the timed steps do not become cheaper as
        // bodies come to rest.
        Box(MovingBoxAt(i), Vector3::one(), 1)->GetComponent<Rigidbody>()->set_sleepThreshold(0);
    }
    // Bullet rebalances its tree of new static objects over about a hundred steps; both sides wait.
    for (int i = 0; i < 150; ++i) e.StepFrame(0.02f);
    for (auto _ : state) e.StepFrame(0.02f);  // one physics step per frame
    e.Reset();
}
// The number of moving bodies stays at 100 while the static count doubles, so growth in time along
// the arguments is the price of the static colliders.
BENCHMARK(BM_StepStaticBoxesAnd100Moving)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMicrosecond);

// The still tree is built again once a quarter of it has come in since its last build, and people
// stopping and setting off in a crowd count as comings: in a city of 2,000 still boxes that is a
// build every half minute or so. The time of the one step that builds it, after 700 boxes arrived.
void BM_StepThatBuildsTheStillTreeOf2000Boxes(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    for (int i = 0; i < 2000; ++i) Box(StaticBoxAt(i, 45), Vector3(3, 1, 3), 0);
    for (int i = 0; i < 10; ++i) e.StepFrame(0.02f);
    for (auto _ : state) {
        std::vector<GameObject*> arrivals;
        // 700 arrivals on 2,000 boxes is 35 percent, above the quarter that triggers a build. Each
        // is 0.2 wide and offset by 1.6, so it spans 1.5 to 1.7 from its neighbour's centre: just
        // beside that box's side at 1.5, within the gap of 1.
        for (int i = 0; i < 700; ++i) arrivals.push_back(Box(StaticBoxAt(i, 45) + Vector3(1.6f, 1.0f, 0.0f), Vector3(0.2f, 1, 0.2f), 0));
        double ms = 0.0;
        const long before = Physics::Counts().stillTreeBuilds;
        // The build may not come in the first step, so step until the counter changes, ten times
        // at most. ms is overwritten each time and ends up holding only the step that did the
        // build.
        for (int i = 0; i < 10 && Physics::Counts().stillTreeBuilds == before; ++i) {
            const auto start = std::chrono::steady_clock::now();
            e.StepFrame(0.02f);
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        // Without a build, ms would be the time of an ordinary step, so the run is reported as an
        // error instead.
        if (Physics::Counts().stillTreeBuilds == before) {
            state.SkipWithError("the still tree was not built again");
            break;
        }
        // Manual time is given in seconds.
        state.SetIterationTime(ms / 1000.0);
        // Taking the arrivals out returns the scene to its 2,000 boxes, so the next iteration can
        // add the same 700 again. This and the steps after it are not part of the reported time.
        for (GameObject* go : arrivals) Object::DestroyImmediate(go);
        for (int i = 0; i < 5; ++i) e.StepFrame(0.02f);
    }
    e.Reset();
}

BENCHMARK(BM_StepThatBuildsTheStillTreeOf2000Boxes)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void BM_StepStaticBoxesAnd100MovingRawBullet(benchmark::State& state) {
    RawBulletWorld raw;
    const int n = static_cast<int>(state.range(0)), side = static_cast<int>(std::sqrt(static_cast<double>(n)));
    for (int i = 0; i < n; ++i) raw.Static(StaticBoxAt(i, side), Vector3(3, 1, 3));
    for (int i = 0; i < 100; ++i) {
        raw.Dynamic(MovingBoxAt(i), Vector3::one(), 1);
        // Dynamic has just appended a btRigidBody, so the last object can be cast to one. This
        // replaces the 0.1 thresholds that Dynamic set, matching the zero threshold on our side.
        static_cast<btRigidBody*>(raw.objects.back().get())->setSleepingThresholds(0, 0);
    }
    for (int i = 0; i < 150; ++i) raw.world.stepSimulation(0.02f, 0, 0.02f);
    for (auto _ : state) raw.world.stepSimulation(0.02f, 0, 0.02f);
}
BENCHMARK(BM_StepStaticBoxesAnd100MovingRawBullet)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMicrosecond);

// Ours and plain Bullet stepped in turn in one run, which goes first alternating, so a loaded
// machine slows both alike: each side's time per step and the ratio of ours to Bullet's.
void PairedSteps(benchmark::State& state, RawBulletWorld& raw, int warmSteps) {
    using Clock = std::chrono::steady_clock;
    // The caller must have built the same scene in the Engine and in raw. The Engine is reset at
    // the end of this function, while raw stays with the caller.
    Engine& e = Engine::Instance();
    for (int i = 0; i < warmSteps; ++i) {
        e.StepFrame(0.02f);
        raw.world.stepSimulation(0.02f, 0, 0.02f);
    }
    double ours = 0, bullet = 0;
    long steps = 0;
    for (auto _ : state) {
        auto stepOurs = [&] {
            auto t = Clock::now();
            e.StepFrame(0.02f);
            return std::chrono::duration<double>(Clock::now() - t).count();
        };
        auto stepBullet = [&] {
            auto t = Clock::now();
            raw.world.stepSimulation(0.02f, 0, 0.02f);
            return std::chrono::duration<double>(Clock::now() - t).count();
        };
        double a, b;
        // Even steps run ours first and odd steps run Bullet first, so neither side always finds
        // the caches as the other left them.
        if (steps % 2 == 0) {
            a = stepOurs();
            b = stepBullet();
        } else {
            b = stepBullet();
            a = stepOurs();
        }
        ours += a;
        bullet += b;
        ++steps;
        // Only our time becomes the benchmark's own figure; Bullet's appears in the counters
        // alone.
        state.SetIterationTime(a);
    }
    // Averages per step in microseconds, whatever unit the benchmark is registered with. A ratio
    // below 1 means ours was faster.
    state.counters["ours_us"] = ours / static_cast<double>(steps) * 1e6;
    state.counters["bullet_us"] = bullet / static_cast<double>(steps) * 1e6;
    state.counters["ratio"] = bullet > 0 ? ours / bullet : 0.0;
    e.Reset();
}

void BM_PairedStepOf1000SettlingBoxes(benchmark::State& state) {
    Engine::Instance().Reset();
    RawBulletWorld raw;
    Box(Vector3(0, -0.5f, 0), Vector3(200, 1, 200), 0);
    raw.Static(Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
    for (int i = 0; i < 1000; ++i) {
        Vector3 at((i % 10) * 1.5f - 7, 1 + (i / 100) * 1.2f, ((i / 10) % 10) * 1.5f - 7);
        Box(at, Vector3::one(), 1);
        raw.Dynamic(at, Vector3::one(), 1);
    }
    // One warm-up step, as in the unpaired versions, so that the fall itself is what gets timed.
    PairedSteps(state, raw, 1);
}
BENCHMARK(BM_PairedStepOf1000SettlingBoxes)->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();

void BM_PairedStepStaticBoxesAnd100Moving(benchmark::State& state) {
    Engine::Instance().Reset();
    RawBulletWorld raw;
    const int n = static_cast<int>(state.range(0)), side = static_cast<int>(std::sqrt(static_cast<double>(n)));
    for (int i = 0; i < n; ++i) {
        Box(StaticBoxAt(i, side), Vector3(3, 1, 3), 0);
        raw.Static(StaticBoxAt(i, side), Vector3(3, 1, 3));
    }
    for (int i = 0; i < 100; ++i) {
        Box(MovingBoxAt(i), Vector3::one(), 1)->GetComponent<Rigidbody>()->set_sleepThreshold(0);
        raw.Dynamic(MovingBoxAt(i), Vector3::one(), 1);
        static_cast<btRigidBody*>(raw.objects.back().get())->setSleepingThresholds(0, 0);
    }
    PairedSteps(state, raw, 150);
}
// The iteration count is left to the library, which may call the function several times while
// finding it; each call builds both scenes afresh and repeats the 150 warm-up steps.
BENCHMARK(BM_PairedStepStaticBoxesAnd100Moving)->Arg(10000)->Arg(80000)->Unit(benchmark::kMicrosecond)->UseManualTime();

struct City {
    std::vector<Vector3> origins, directions;
    std::vector<Vector3> centres, sizes;
    void Build() {
        Engine::Instance().Reset();
        // A fixed seed gives the same buildings and rays on every call, so the two ray benchmarks
        // trace the same work.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> h(2, 40), u(-1, 1);
        centres.clear();
        sizes.clear();
        for (int x = 0; x < 100; ++x)
            for (int z = 0; z < 100; ++z) {
                float height = h(rng);
                // Half the height as the centre puts every base at y 0: a building 20 high is
                // centred at y 10.
                centres.emplace_back(x * 10.0f, height * 0.5f, z * 10.0f);
                sizes.emplace_back(6, height, 6);
                Box(centres.back(), sizes.back(), 0);
            }
        Engine::Instance().StepFrame(0.02f);
        origins.clear();
        directions.clear();
        for (int i = 0; i < 1000; ++i) {
            // Rays start at y 45, above the tallest possible roof at 40, and between 50 and 950 on
            // both axes, inside the grid.
            origins.emplace_back(500 + u(rng) * 450, 45, 500 + u(rng) * 450);
            // The vertical part lies between -0.3 and -1.3 before normalising, so every ray points
            // down and the length is never zero. Even the flattest, (1, -0.3, 1), drops about 104
            // over 500 units and so passes y 0. The city has no ground, so a ray can miss.
            directions.push_back(Vector3(u(rng), -0.3f - std::abs(u(rng)), u(rng)).normalized());
        }
    }
};

void BM_1000RaycastsOurs(benchmark::State& state) {
    City city;
    city.Build();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            RaycastHit hit;
            hits += Physics::Raycast(city.origins[i], city.directions[i], hit, 500.0f);
        }
    }
    // Hits per round of 1,000 rays, to be compared with the same counter of the raw Bullet run.
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
    Engine::Instance().Reset();
}
BENCHMARK(BM_1000RaycastsOurs)->Unit(benchmark::kMicrosecond);

// The same boxes as static objects of a plain Bullet collision world.
struct RawBulletCity {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit RawBulletCity(const City& city) {
        for (size_t i = 0; i < city.centres.size(); ++i) {
            const Vector3& s = city.sizes[i];
            const Vector3& c = city.centres[i];
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(s.x, s.y, s.z) * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
            world.addCollisionObject(o.get());
            objects.push_back(std::move(o));
        }
        world.updateAabbs();
    }
    // The objects are freed before the world because they are declared after it, so they are taken
    // out of it first.
    ~RawBulletCity() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

void BM_1000RaycastsRawBullet(benchmark::State& state) {
    City city;
    // Build also fills the Engine, but here only the lists of boxes and rays are used for the
    // timed work.
    city.Build();
    RawBulletCity raw(city);
    btCollisionWorld& world = raw.world;
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Bullet takes two end points instead of a direction and a length; the direction has
            // unit length, so 500 times it gives the same reach as our call.
            Vector3 a = city.origins[i], b = city.origins[i] + city.directions[i] * 500.0f;
            btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
            // The callback remembers the closest hit so far and uses it to cut off farther ones,
            // so each ray needs a new one.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
    }
    state.counters["hits"] = hits / static_cast<double>(state.iterations());
    Engine::Instance().Reset();
}
BENCHMARK(BM_1000RaycastsRawBullet)->Unit(benchmark::kMicrosecond);

// The shared stand-in city (bench/BoxCity.h) with a ground, and pellets shot along a street as a
// shotgun fires them: from the street at chest height, scattered a few degrees, 300 units long.
struct StreetShots {
    std::vector<Vector3> origins, directions;
    StreetShots() {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < 1000; ++i) {
            // Starts lie between x -6 and -4. The neighbouring box columns are centred at -10 and
            // 0 with half width 3, so the open street runs from -7 to -3 and no ray starts inside
            // a box.
            origins.emplace_back(-5.0f + u(rng), 1.0f + 0.5f * u(rng), 0.0f);
            // A sideways part of up to 0.1 against 1 forward is at most about 5.7 degrees on each
            // axis.
            directions.push_back(Vector3(0.1f * u(rng), 0.1f * u(rng), 1.0f).normalized());
        }
    }
};

// Ours and a plain Bullet collision world of the same boxes, each tracing the same 1,000 rays in
// turn (which goes first alternates). Bullet's side is given its best: the nearest-hit callback on
// a tree rebuilt top-down after all boxes are in.
void BM_PairedNearestRaysInBoxCity(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Engine& e = Engine::Instance();
    e.Reset();
    bench::BuildBoxGrid();
    Box(Vector3(0, -0.5f, 0), Vector3(1000, 1, 1000), 0);
    e.StepFrame(0.02f);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Takes half extents, unlike Box, which takes full sizes: the ground of 1000 by 1 by 1000
    // becomes 500, 0.5, 500 here.
    auto add = [&](const btVector3& centre, const btVector3& half) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(shapes.back().get());
        objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
        world.addCollisionObject(objects.back().get());
    };
    for (int x = 0; x < 100; ++x)
        for (int z = 0; z < 100; ++z) add(btVector3(x * 10.0f - 500.0f, 4.0f, z * 10.0f - 500.0f), btVector3(3, 4, 3));
    add(btVector3(0, -0.5f, 0), btVector3(500, 0.5f, 500));
    world.updateAabbs();
    // Bullet's broadphase keeps one tree for moving and one for settled objects, and a ray test
    // walks both, so both are rebuilt.
    broadphase.m_sets[0].optimizeTopDown();
    broadphase.m_sets[1].optimizeTopDown();
    StreetShots shots;
    double ours = 0, bullet = 0;
    int oursHits = 0, bulletHits = 0;
    long rounds = 0;
    for (auto _ : state) {
        auto runOurs = [&] {
            auto t = Clock::now();
            for (size_t i = 0; i < shots.origins.size(); ++i) {
                RaycastHit hit;
                oursHits += Physics::Raycast(shots.origins[i], shots.directions[i], hit, 300.0f);
            }
            return std::chrono::duration<double>(Clock::now() - t).count();
        };
        auto runBullet = [&] {
            auto t = Clock::now();
            for (size_t i = 0; i < shots.origins.size(); ++i) {
                Vector3 a = shots.origins[i], b = a + shots.directions[i] * 300.0f;
                btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                world.rayTest(from, to, cb);
                bulletHits += cb.hasHit();
            }
            return std::chrono::duration<double>(Clock::now() - t).count();
        };
        double a, b;
        if (rounds % 2 == 0) {
            a = runOurs();
            b = runBullet();
        } else {
            b = runBullet();
            a = runOurs();
        }
        ours += a;
        bullet += b;
        ++rounds;
        state.SetIterationTime(a);
    }
    // Totals are divided by rounds times 1,000 rays: 0.5 s over 1,000 rounds would be 0.5
    // microseconds per ray.
    const double rays = static_cast<double>(rounds) * static_cast<double>(shots.origins.size());
    state.counters["ours_us_per_ray"] = ours / rays * 1e6;
    state.counters["bullet_us_per_ray"] = bullet / rays * 1e6;
    state.counters["ratio"] = bullet > 0 ? ours / bullet : 0.0;
    // Both sides must see the same city: the hit counts agree.
    state.counters["hits_ours"] = oursHits / static_cast<double>(rounds);
    state.counters["hits_bullet"] = bulletHits / static_cast<double>(rounds);
    // The shapes and objects are locals declared after the world, so they are destroyed before it
    // and must be removed from it first.
    for (auto& o : objects) world.removeCollisionObject(o.get());
    e.Reset();
}
BENCHMARK(BM_PairedNearestRaysInBoxCity)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Its stay handlers give each step messages to deliver, so the allocation count includes
// dispatching them.
struct Listener : GameBehaviour {
    long messages = 0;
    void OnCollisionStay(const Collision& c) override { messages += c.contactCount(); }
    void OnTriggerStay(Collider*) override { ++messages; }
};

// Bodies resting in contact and inside triggers, kept awake so every step dispatches.
void BM_StepAllocationsInSteadyState(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    Box(Vector3(0, -0.5f, 0), Vector3(200, 1, 200), 0);
    for (int i = 0; i < 200; ++i) {
        // The boxes start resting on the ground, 20 to a row and 2 apart: box 45 is at x -10, z
        // -6.
        GameObject* go = Box(Vector3((i % 20) * 2.0f - 20, 0.5f, (i / 20) * 2.0f - 10), Vector3::one(), 1);
        go->AddComponent<Listener>();
        go->GetComponent<Rigidbody>()->set_sleepThreshold(0);
    }
    // The zone spans -10 to 10 in x and z, so it covers only part of the 20 columns, which run
    // from x -20 to 18. Some bodies touch just the ground while others are inside the trigger too.
    GameObject* zone = Box(Vector3(0, 0.5f, 0), Vector3(20, 2, 20), 0);
    zone->GetComponent<Collider>()->set_isTrigger(true);
    zone->AddComponent<Listener>();
    e.Run(2.0f, 0.02f);
    // Created after the 2 simulated seconds of warm-up, so building the scene and the first growth
    // of buffers stay out of the count.
    bench::AllocationCounter allocations;
    long steps = 0;
    for (auto _ : state) {
        e.StepFrame(0.02f);  // one physics step, and the frame around it
        ++steps;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations.Count()) / static_cast<double>(steps);
    e.Reset();
}
BENCHMARK(BM_StepAllocationsInSteadyState)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
