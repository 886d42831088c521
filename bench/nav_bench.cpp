// Navigation costs on the city's baked mesh: a frame of 100 agents crossing the city in one crowd,
// a path query across the city, 1,000 nearest-point queries, the frames that pay for 20 carving
// obstacles added or moved (the rebuild is spread; the figure is the dearest frame), and the bake.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "platform/nav/Navigation.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
#include "app/RegisterTypes.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Centre line of a north-south street. Callers keep i within 0 to 8, which gives -400 to 400 in
// steps of 100.
float StreetAt(int i) { return -400.0f + 100.0f * static_cast<float>(i); }

void FreshCity() {
    Engine::Instance().Reset();
    // Without the mesh the figures would describe an empty world, so a failed load ends the whole
    // run.
    if (!NavigationMesh::Load("Navigation/GamePlay.navmesh")) std::abort();
}

double Ms(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

void BM_CrowdFrameOf100AgentsCrossingTheCity(benchmark::State& state) {
    FreshCity();
    // A fixed seed gives every repetition the same lanes, so repetitions differ in time and not in
    // the routes asked for.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> lane(-5.5f, 5.5f);
    std::vector<NavigationAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        // Nine walkers to a row, rows 3 m apart. Walker 40 is in column 4 of row 4: it starts near
        // x = 0 at z = -383 and heads for x = 400 at z = 428, each x shifted by up to 5.5 m.
        GameObject* go = GameObject::Create("Walker");
        // Up a north-south street from the quay, to the far end of another one: about a kilometre.
        go->transform()->set_position(Vector3(StreetAt(i % 9) + lane(rng), 0, -395.0f + static_cast<float>(i / 9) * 3.0f));
        auto* a = go->AddComponent<NavigationAgent>();
        a->set_radius(0.4f);
        a->set_speed(4.0f);
        a->SetDestination(Vector3(StreetAt((i + 4) % 9) + lane(rng), 0, 440.0f - static_cast<float>(i / 9) * 3.0f));
        agents.push_back(a);
    }
    for (int i = 0; i < 120; ++i) Engine::Instance().StepFrame(kFrame);  // every way found
    for (auto _ : state) Engine::Instance().StepFrame(kFrame);
    int walking = 0;
    // Taken after the timed frames: a count near 100 confirms that the crowd was under way while
    // it was timed, since standing agents would make the frame look cheap.
    for (auto* a : agents) walking += a->hasPath() && a->velocity().magnitude() > 1.0f;
    state.counters["walking"] = walking;
    Engine::Instance().Reset();
}
// The iteration count is fixed so that nobody arrives: 120 warm-up and 600 timed frames are 12
// seconds, or some 48 m at 4 m/s, of a way of over 800 m.
BENCHMARK(BM_CrowdFrameOf100AgentsCrossingTheCity)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void BM_PathAcrossTheCity(benchmark::State& state) {
    FreshCity();
    // One path object serves every query, so storage it keeps between calls is not paid for again.
    NavigationPath path;
    for (auto _ : state) {
        NavigationMesh::FindPath(Vector3(-400, 0, -390), Vector3(400, 0, 440), NavigationMesh::kAllAreas, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    // The ends lie about 1,153 m apart in a straight line, so a much smaller length means that the
    // query did not cross the city.
    state.counters["length_m"] = path.Length();
    state.counters["complete"] = path.status == NavigationPath::Status::Complete;
    Engine::Instance().Reset();
}
BENCHMARK(BM_PathAcrossTheCity)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void BM_ThousandNearestPoints(benchmark::State& state) {
    FreshCity();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(-480.0f, 480.0f);
    std::vector<Vector3> points(1000);
    // Drawn before the loop, so that the random numbers are not part of the time.
    for (Vector3& p : points) p = Vector3(across(rng), 0.5f, across(rng));
    int found = 0;
    for (auto _ : state) {
        // Cleared each pass, so the counter reports hits out of 1,000 for one pass and not a sum
        // over iterations. A point with no mesh in reach adds nothing.
        found = 0;
        NavigationHit hit;
        for (const Vector3& p : points) found += NavigationMesh::NearestPoint(p, 2.0f, NavigationMesh::kAllAreas, hit);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    Engine::Instance().Reset();
}
BENCHMARK(BM_ThousandNearestPoints)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

// Each iteration's time is the dearest frame of the iteration (manual time).
void BM_DearestFrameOf20CarvingObstacles(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    FreshCity();
    std::vector<GameObject*> cars;
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("Car");
        // The cars take the streets in turn and also advance 37 m each, so they are spread over
        // the city: car 19 is back on street 1, at z = 403.
        go->transform()->set_position(Vector3(StreetAt(i % 9) + 3.0f, 0.8f, -300.0f + 37.0f * static_cast<float>(i)));
        cars.push_back(go);
    }
    // Steps frames until every obstacle present reports itself carved, giving up after 600, and
    // returns the dearest frame and the number of frames. Cars without an obstacle do not hold it
    // up, so with none left it runs exactly one frame.
    auto settle = [&](double& dearest, int& frames) {
        dearest = 0.0;
        frames = 0;
        bool done = false;
        while (!done && frames < 600) {
            auto t0 = std::chrono::steady_clock::now();
            Engine::Instance().StepFrame(kFrame);
            // Read before the carved checks below, so those are not charged to the frame.
            dearest = std::max(dearest, Ms(t0));
            ++frames;
            done = true;
            for (GameObject* c : cars)
                if (auto* o = c->GetComponent<NavigationObstacle>()) done = done && o->carved();
        }
    };
    int frames = 0;
    double dearest = 0.0;
    if (moving)
        for (GameObject* c : cars) {
            auto* o = c->AddComponent<NavigationObstacle>();
            o->set_size(Vector3(1.9f, 1.5f, 4.5f));
            o->set_carveOnlyStationary(false);
        }
    // The first cut of the moving cars is finished here, so the loop measures only the cuts caused
    // by moving them.
    if (moving) settle(dearest, frames);
    for (auto _ : state) {
        if (moving) {
            for (GameObject* c : cars) c->transform()->set_position(c->transform()->position() + Vector3(0, 0, 1.0f));
        } else {
            for (GameObject* c : cars) {
                auto* o = c->AddComponent<NavigationObstacle>();
                o->set_size(Vector3(1.9f, 1.5f, 4.5f));
                o->set_carveOnlyStationary(false);
            }
        }
        settle(dearest, frames);
        // Manual time is given in seconds, while dearest is in milliseconds.
        state.SetIterationTime(dearest / 1000.0);
        // The obstacles go again so that the next iteration adds them afresh. The frame that
        // follows the removal is stepped outside the reported time, and its results go to
        // throwaway variables to keep the measured ones.
        if (!moving) {
            for (GameObject* c : cars) Object::DestroyImmediate(c->GetComponent<NavigationObstacle>());
            double ignored;
            int f;
            settle(ignored, f);
        }
    }
    // Holds the frame count of the last iteration only.
    state.counters["frames_to_carve"] = frames;
    Engine::Instance().Reset();
}
// A repetition reports the mean of its ten dearest frames, and "max" is the highest of the three
// means, not the single worst frame.
BENCHMARK(BM_DearestFrameOf20CarvingObstacles)
    ->ArgName("moving")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void BM_BakeTheCity(benchmark::State& state) {
    Engine::Instance().Reset();
    SceneLoad scene = SceneFile::ReadFile(SceneFile::ScenePath("GamePlay"), true);
    std::vector<NavigationSource> sources = NavigationBake::Collect(scene.roots);
    // The sources are collected first because they come from these objects; the bake then works
    // from the sources alone, with the scene gone.
    for (GameObject* go : scene.roots) Object::DestroyImmediate(go);
    NavigationBakeResult r;
    // Each bake replaces the result before it, so the counters describe the last one.
    for (auto _ : state) r = NavigationBake::Bake(sources, NavigationBakeSettings());
    state.counters["tiles"] = r.tiles;
    state.counters["polygons"] = r.polygons;
    state.counters["MB"] = static_cast<double>(r.bytes.size()) / 1048576.0;
    Engine::Instance().Reset();
}
BENCHMARK(BM_BakeTheCity)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    // Comes before any benchmark, since the bake reads a whole scene file.
    RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
