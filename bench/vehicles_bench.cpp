// The headless GamePlay frame with the hero driving a car up the avenue past 40 parked cars, against
// the same frame with no vehicle in the city (the hero walks), and against 40 cars waiting in their
// pool (parked cars outside the active sectors go back there and cost nothing per step).
#include <benchmark/benchmark.h>

#include "bench/GamePlayScene.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/GameScenes.h"
#include "app/RegisterTypes.h"
#include "foundation/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "vehicles/DrivableCar.h"

namespace {

using platform::Quaternion;
using platform::Vector3;

// PooledCars and DrivingPastParked take the same forty cars from the pool; only the first gives
// them back before timing.
enum class Setup { NoVehicles, PooledCars, DrivingPastParked };

// The right-hand lane of the avenue along x = 0.
const Vector3 kStart(-3.0f, 0.1f, 30.0f);

// Shared body of the three benchmarks. It empties the city of cars, places those the setup needs,
// lets the scene settle, holds W down and times single frames. Only the setup differs, so the
// results can be compared.
void Frames(benchmark::State& state, Setup setup) {
    platform::Engine& engine = bench::LoadGamePlay(1.0f);
    Player* hero = PlayerManager::Instance() ? PlayerManager::Instance()->Player.get() : nullptr;
    PoolManager* pools = PoolManager::InstanceOrNull();
    platform::GameObject* carTemplate = platform::SceneFile::FindTemplate("Car");
    PlayerInteractionsManager* manager = PlayerInteractionsManager::Instance();
    if (!hero || !pools || !carTemplate || !manager) {
        // The loop must not run after an error is reported, hence the return straight after it.
        state.SkipWithError("the GamePlay scene lacks the hero, the pools or the car");
        return;
    }
    // Every car the city placed goes back to its pool first.
    for (Game::Vehicle::DrivableCar* car : platform::FindObjectsOfType<Game::Vehicle::DrivableCar>()) pools->ReturnToPool(car->gameObject());
    std::vector<platform::GameObject*> cars;
    if (setup != Setup::NoVehicles) {
        // Forty cars at the kerbs of the avenue's first 400 m, both sides.
        for (int i = 0; i < 40; ++i) {
            // Even cars stand on the negative side facing along +z, odd ones opposite and turned
            // by 180 degrees.
            const float side = i % 2 == 0 ? -5.4f : 5.4f;
            // Integer division puts cars in pairs ten units apart, from z = 40 to z = 230. Car 7
            // stands at x = 5.4, z = 70.
            cars.push_back(pools->GetFromPool(carTemplate, Vector3(side, 0.1f, 40.0f + 10.0f * static_cast<float>(i / 2)),
                                              Quaternion::Euler(0.0f, side < 0 ? 0.0f : 180.0f, 0.0f)));
        }
    }
    if (setup == Setup::PooledCars)
        for (platform::GameObject* car : cars) pools->ReturnToPool(car);
    // Stays null unless the hero drives. Both the restart and the distance use it to choose
    // between car and hero.
    Game::Vehicle::DrivableCar* driven = nullptr;
    // Captures by reference, so it sees the car assigned to driven further down.
    auto restart = [&] {
        if (driven) {
            auto* rb = driven->MainRigidbody();
            // Moving a body does not stop it, so the car's speed and spin are cleared or it would
            // start the next run already moving.
            rb->set_velocity(Vector3::zero());
            rb->set_angularVelocity(Vector3::zero());
            rb->set_position(Vector3(-1.8f, 0.1f, 30.0f));
            rb->set_rotation(Quaternion::identity());
        } else {
            hero->rigidbody->set_position(kStart);
            hero->rigidbody->set_rotation(Quaternion::identity());
        }
    };
    if (setup == Setup::DrivingPastParked) {
        platform::GameObject* go = pools->GetFromPool(carTemplate, Vector3(-1.8f, 0.1f, 30.0f), Quaternion::identity());
        driven = go->GetComponent<Game::Vehicle::DrivableCar>();
        // Thirty steps pass with the car in the scene before the hero is put into it.
        engine.Run(0.5f, 1.0f / 60.0f);
        manager->InstantEnterVehicle(driven, false);
    }
    restart();
    engine.Run(1.0f, 1.0f / 60.0f);
    // Pressed once and held through every restart, until the input is reset after the loop.
    platform::InputEvents::KeyDown(platform::KeyCode::W);

    std::vector<double> frameMs;
    // Room for every sample is reserved up front, so the vector does not grow during timed frames.
    frameMs.reserve(static_cast<size_t>(state.max_iterations));
    long frame = 0;
    double travelled = 0.0;
    int runs = 0;
    for (auto _ : state) {
        // The counter rises before the step, so the first run has 299 steps and later ones 300. In
        // 3000 iterations this happens ten times.
        if (++frame % 300 == 0) {
            state.PauseTiming();
            const Vector3 at = driven ? driven->transform()->position() : hero->transform()->position();
            // Car and hero both start at z = 30, so one formula serves both: reaching z = 90
            // counts as 60.
            travelled += at.z - 30.0f;
            ++runs;
            restart();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        engine.StepFrame(1.0f / 60.0f);
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // Releases W, which would otherwise still be held when the next benchmark starts.
    platform::InputEvents::Reset();
    if (!frameMs.empty()) {
        double sum = 0.0;
        for (double ms : frameMs) sum += ms;
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        // With 3000 samples this picks index 2970 of the sorted times. The clamp keeps the index
        // inside the vector, and the check for empty above keeps size() - 1 from wrapping.
        const size_t p99 = std::min(sorted.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(sorted.size())));
        state.counters["mean_ms"] = sum / static_cast<double>(frameMs.size());
        state.counters["p99_ms"] = sorted[p99];
    }
    // How far each five-second run got: the car really drives (the hero really walks).
    if (runs > 0) state.counters["run_m"] = travelled / runs;
    engine.Reset();
}

void BM_GamePlayFrameNoVehicles(benchmark::State& state) { Frames(state, Setup::NoVehicles); }
// The count is fixed so that each setup simulates the same 50 seconds and its percentile rests on
// the same number of samples.
BENCHMARK(BM_GamePlayFrameNoVehicles)->Iterations(3000)->Unit(benchmark::kMillisecond);

void BM_GamePlayFrameFortyCarsInTheirPool(benchmark::State& state) { Frames(state, Setup::PooledCars); }
BENCHMARK(BM_GamePlayFrameFortyCarsInTheirPool)->Iterations(3000)->Unit(benchmark::kMillisecond);

void BM_GamePlayFrameDrivingPastFortyParkedCars(benchmark::State& state) { Frames(state, Setup::DrivingPastParked); }
BENCHMARK(BM_GamePlayFrameDrivingPastFortyParkedCars)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
