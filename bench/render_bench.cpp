// The placeholder city (2,000 boxes) drawn at 1280x720, and the same world stepped headless.
// Drawing needs a display (Xvfb with Mesa's software renderer in CI).
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "bench/AllocationCounter.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

// CPU time used by the calling thread alone: time spent blocked and work done on other threads are
// left out. Only the difference between two readings on the same thread is meaningful.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BuildCity(int boxes) {
    Engine::Instance().Reset();
    GameObject* cam = GameObject::Create("cam");
    cam->set_tag("MainCamera");
    cam->transform()->set_position(Vector3(0, 160, -520));
    cam->transform()->LookAt(Vector3(0, 0, -60));
    cam->AddComponent<Camera>()->set_farClipPlane(1500.0f);
    GameObject* sun = GameObject::Create("sun");
    sun->transform()->set_rotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogEndDistance = 1300.0f;
    std::shared_ptr<Material> mats[4];
    for (int i = 0; i < 4; ++i) {
        mats[i] = std::make_shared<Material>();
        mats[i]->set_color(Color(0.4f + 0.1f * i, 0.5f, 0.6f - 0.1f * i));
    }
    GameObject* ground = CreatePrimitive(PrimitiveType::Cube, "ground");
    ground->transform()->set_localScale(Vector3(1000, 1, 1000));
    // The smallest square that holds all boxes: for 2,000 it is 45, since 44 * 44 = 1,936 is too
    // few and 45 * 45 = 2,025 is enough. The last row then holds only 20 boxes.
    int side = 1;
    while (side * side < boxes) ++side;
    for (int i = 0; i < boxes; ++i) {
        int x = i % side, z = i / side;
        // Heights vary from 6 to 45 by a fixed formula, so every run builds the same city: x = 1,
        // z = 2 gives 33 and a height of 39.
        float h = 6.0f + static_cast<float>((x * 7 + z * 13) % 40);
        GameObject* b = CreatePrimitive(PrimitiveType::Cube, "block");
        // A pitch of 20 with boxes 12 wide leaves streets of 8. Half the height as y puts the base
        // at 0, just inside the ground slab, whose top is at 0.5.
        b->transform()->set_position(Vector3(x * 20.0f - side * 10.0f, h * 0.5f, z * 20.0f - side * 10.0f));
        b->transform()->set_localScale(Vector3(12, h, 12));
        b->GetComponent<MeshRenderer>()->set_sharedMaterial(mats[(x + z) % 4]);
    }
}

void BM_CityFrameInWindow(benchmark::State& state) {
    if (!Window::DisplayAvailable()) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    // With vertical sync on, a frame would wait for the display and the timing would show its
    // refresh rate instead of the frame's cost.
    QualitySettings::set_vSyncCount(0);
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    if (!Window::Open(o)) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    BuildCity(static_cast<int>(state.range(0)));
    Engine& e = Engine::Instance();
    // Warm-up: the GPU copies, batches and lists reach their steady size.
    for (int i = 0; i < 3; ++i) e.StepFrame(1.0f / 60.0f);
    // Our side's heap allocations (the GL driver allocates with malloc, which is not counted).
    bench::AllocationCounter allocations;
    // Paused except around StepFrame, so the benchmark loop's own bookkeeping is not counted.
    allocations.Pause();
    double cpuBefore = ThreadCpuSeconds();
    for (auto _ : state) {
        allocations.Resume();
        e.StepFrame(1.0f / 60.0f);
        allocations.Pause();
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.Count()) / frames;
    // The main thread's CPU per frame: our frame plus the driver's command work (rasterising runs on
    // the driver's own threads).
    state.counters["main_thread_cpu_ms"] = (ThreadCpuSeconds() - cpuBefore) * 1000.0 / frames;
    // A rate counter is divided by the elapsed time, which is wall time here because of
    // UseRealTime: 300 frames in 2 seconds report 150.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(Window::RendererName());
    // The world is torn down while the window is still open; closing the window first would take
    // the GL context away from render resources still in use.
    Engine::Instance().Reset();
    Window::Close();
}
// Wall time is the measure because the main thread's CPU time would miss the rasterising done on
// the driver's threads.
BENCHMARK(BM_CityFrameInWindow)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CityFrameHeadless(benchmark::State& state) {
    BuildCity(static_cast<int>(state.range(0)));
    Engine& e = Engine::Instance();
    // The draw count belongs to the shared RenderSystem, and the windowed benchmark may already
    // have raised it in this process, so only the difference is reported. It is read before the
    // warm-up frame, which is therefore included; 0 means that nothing was drawn.
    long drawnBefore = RenderSystem::Instance().framesDrawn();
    e.StepFrame(1.0f / 60.0f);
    bench::AllocationCounter allocations;
    allocations.Pause();
    for (auto _ : state) {
        allocations.Resume();
        e.StepFrame(1.0f / 60.0f);
        allocations.Pause();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["frames_drawn"] = static_cast<double>(RenderSystem::Instance().framesDrawn() - drawnBefore);
    Engine::Instance().Reset();
}
BENCHMARK(BM_CityFrameHeadless)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
