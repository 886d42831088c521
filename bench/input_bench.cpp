// The input manager's frame: 24 slots filled by the third-person preset through the virtual layer, its
// stick filter, with every control panel of the gameplay scene built and the shown one's widgets
// registered; counts heap allocations per frame once warmed up.
#include <benchmark/benchmark.h>

#include "app/RegisterTypes.h"
#include "bench/AllocationCounter.h"
#include "camera/ControlsLayout.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonInput.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

using namespace platform;

namespace {

InputManager* BuildScene() {
    Engine::Instance().Reset();
    Screen::SetResolution(1920, 1080, false);
    GameObject* root = GameObject::Create("GameCamera");
    GameObject* input = GameObject::Create("CameraInput");
    input->transform()->SetParent(root->transform(), false);
    input->AddComponent<ThirdPersonInput>();
    auto* manager = input->AddComponent<InputManager>();
    GameObject* ui = GameObject::Create("UI");
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->transform()->SetParent(ui->transform(), false);
    canvas->AddComponent<Canvas>();
    GameObject* game = GameObject::Create("Game");
    game->transform()->SetParent(canvas->transform(), false);
    ControlsLayout::Build(game->transform());
    Engine::Instance().StepFrame(1.0f / 60.0f);
    return manager;
}

void BM_InputManagerFrame(benchmark::State& state) {
    InputManager* manager = BuildScene();
    // Something held and moving, so every row does its work.
    VirtualInput::Press("Jump");
    VirtualInput::Press("Fire");
    VirtualInput::SetAxis("Horizontal", 0.5f);
    VirtualInput::SetAxis("Horizontal_R", 0.1f);
    for (int i = 0; i < 20; ++i) manager->GameUpdate();
    bench::AllocationCounter allocations;
    long frames = 0;
    for (auto _ : state) {
        manager->GameUpdate();
        benchmark::DoNotOptimize(manager->GetInputArray().data());
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.Count()) / static_cast<double>(frames ? frames : 1));
    Engine::Instance().Reset();
}
BENCHMARK(BM_InputManagerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
