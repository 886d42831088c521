// 100 humanoid bodies with motors, sensors and animators walking, turning and jumping on flat
// ground. Heap allocations are counted by replacing operator new.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/RegisterTypes.h"
#include "bench/AllocationCounter.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "tests/player/MotorScene.h"


namespace {

using namespace platform;
using namespace motor_scene;

std::vector<Body> BuildCrowd() {
    Debug::SetConsoleOutput(false);
    RegisterGameTypes();
    Engine::Instance().Reset();
    // Equal to the step handed to StepFrame, so a frame advances the clock by exactly one fixed
    // step.
    Time::set_fixedDeltaTime(1.0f / 60.0f);
    Ground();
    std::vector<Body> bodies;
    // A grid of ten by ten, 4 units apart: body 37 has column 7 and row 3, which puts it at x = 8,
    // z = -8.
    for (int i = 0; i < 100; ++i) bodies.push_back(MakeBody(Vector3((i % 10) * 4.0f - 20.0f, 0.0f, (i / 10) * 4.0f - 20.0f)));
    for (int i = 0; i < 30; ++i) Engine::Instance().StepFrame(1.0f / 60.0f);
    return bodies;
}

// Each body walks a slow circle, sprints part of the time and jumps now and then.
void Script(std::vector<Body>& bodies, long frame) {
    for (size_t i = 0; i < bodies.size(); ++i) {
        Motor::Input& in = bodies[i].driver->in;
        // The angle grows by 0.01 rad a frame, a full circle in about 628 frames. Each body runs 7
        // frames ahead of the one before it, so they do not all face the same way.
        const float a = static_cast<float>(frame + static_cast<long>(i) * 7) * 0.01f;
        in.camMove = Vector3(std::sin(a), 0.0f, std::cos(a));
        in.inputMove = Vector3(0.0f, 1.0f, 0.0f);
        in.lookPos = bodies[i].go->transform()->position() + in.camMove * 10.0f;
        // Sprinting changes in blocks of 120 frames: in the first block bodies 0, 3, 6 and so on
        // sprint, in the next 2, 5, 8, so about a third sprint at a time.
        in.sprint = (frame / 120 + static_cast<long>(i)) % 3 == 0;
        // True for one frame in 180 per body. The offsets of 13 frames never coincide among 100
        // bodies, so at most one jumps in a given frame; body 1 first does so at frame 167.
        in.jump = (frame + static_cast<long>(i) * 13) % 180 == 0;
    }
}

void BM_HundredBodiesFrame(benchmark::State& state) {
    std::vector<Body> bodies = BuildCrowd();
    Engine& engine = Engine::Instance();
    long frames = 0;
    for (int i = 0; i < 60; ++i) {
        Script(bodies, frames++);
        engine.StepFrame(1.0f / 60.0f);
    }
    // Made after the warm-up and paused straight after the loop, so allocations from building the
    // crowd stay out of the figure.
    bench::AllocationCounter allocations;
    long counted = 0;
    for (auto _ : state) {
        Script(bodies, frames++);
        engine.StepFrame(1.0f / 60.0f);
        ++counted;
    }
    allocations.Pause();
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(counted);
    Engine::Instance().Reset();
}
BENCHMARK(BM_HundredBodiesFrame)->Unit(benchmark::kMicrosecond);

// The motors' own share of a physics step: 100 calls of Move.
void BM_HundredMotorSteps(benchmark::State& state) {
    std::vector<Body> bodies = BuildCrowd();
    Engine& engine = Engine::Instance();
    long frames = 0;
    for (int i = 0; i < 60; ++i) {
        Script(bodies, frames++);
        engine.StepFrame(1.0f / 60.0f);
    }
    // The timed loop calls Move itself with the same inputs and never steps the engine, so the
    // driver's own driving is switched off first. Script still runs inside the timing.
    for (Body& b : bodies) b.driver->drive = false;
    bench::AllocationCounter allocations;
    long counted = 0;
    for (auto _ : state) {
        Script(bodies, frames++);
        for (Body& b : bodies) b.motor->Move(b.driver->in);
        ++counted;
    }
    allocations.Pause();
    state.counters["allocs_per_step"] = static_cast<double>(allocations.Count()) / static_cast<double>(counted);
    Engine::Instance().Reset();
}
BENCHMARK(BM_HundredMotorSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
