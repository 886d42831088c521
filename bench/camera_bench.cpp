// The camera's frame: manager, third-person mode, volumetric collision against a 10,000-box city,
// transparency and one playing effect. Heap allocations are counted by replacing operator new.
#include "bench/BoxCity.h"
#include <benchmark/benchmark.h>

#include "app/RegisterTypes.h"
#include "bench/AllocationCounter.h"
#include "camera/CameraManager.h"
#include "camera/CameraRig.h"
#include "camera/Configs.h"
#include "camera/EffectManager.h"
#include "camera/ThirdPersonCameraMode.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace {

using namespace platform;

// A 100 x 100 grid of boxes with 4-unit streets; the target walks a street with a see-through
// sign hanging between it and the camera.
void BuildCity() {
    bench::BuildBoxGrid();
    auto* sign = GameObject::Create("Sign");
    sign->set_tag("CameraTransparent");
    sign->transform()->set_position(Vector3(-5.0f, 1.8f, -1.0f));
    sign->transform()->set_localScale(Vector3(3.0f, 3.0f, 0.1f));
    sign->AddComponent<BoxCollider>();
    sign->AddComponent<MeshFilter>();
    sign->AddComponent<MeshRenderer>()->set_sharedMaterial(std::make_shared<Material>());
    auto* hero = GameObject::Create("Hero");
    hero->set_tag("Player");
    hero->transform()->set_position(Vector3(-5.0f, 0.0f, 0.0f));
    CameraRig::Create(hero->transform());
}

// The same city and walking target without the camera: what the frame costs apart from it.
void BM_CityFrameWithoutCamera(benchmark::State& state) {
    Debug::SetConsoleOutput(false);
    RegisterGameTypes();
    Engine::Instance().Reset();
    SceneManager::RegisterScene("CityBench", [] {
        BuildCity();
        Object::DestroyImmediate(GameObject::Find("GameCamera"));
    });
    SceneManager::LoadScene("CityBench");
    Engine& engine = Engine::Instance();
    engine.StepFrame(0.0f);
    Transform* hero = GameObject::Find("Hero")->transform();
    long frames = 0;
    for (auto _ : state) {
        float z = (frames % 240 < 120 ? frames % 120 : 120 - frames % 120) * 0.05f;
        hero->set_position(Vector3(-5.0f, 0.0f, z));
        engine.StepFrame(1.0f / 60.0f);
        ++frames;
    }
    Engine::Instance().Reset();
}
BENCHMARK(BM_CityFrameWithoutCamera)->Unit(benchmark::kMicrosecond);

void BM_CameraFrame(benchmark::State& state) {
    Debug::SetConsoleOutput(false);
    RegisterGameTypes();
    Engine::Instance().Reset();
    SceneManager::RegisterScene("CameraBench", BuildCity);
    SceneManager::LoadScene("CameraBench");
    Engine& engine = Engine::Instance();
    engine.StepFrame(0.0f);
    CameraManager* manager = CameraManager::Instance();
    auto* collision = manager->GetComponent<CollisionConfig>();
    collision->SetSelection("Default", "CollisionAlgorithm", std::string("Volumetric"));
    collision->SetFloat("Default", "ConeSegments", 6.0f);
    auto* shake = EffectManager::instance->Create<SprintShake>();
    shake->Loop = true;
    shake->Play();
    Transform* hero = GameObject::Find("Hero")->transform();
    for (int i = 0; i < 120; ++i) engine.StepFrame(1.0f / 60.0f);
    long frames = 0;
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        // Walk back and forth so the follow, the collision and the fade all do work.
        float z = (frames % 240 < 120 ? frames % 120 : 120 - frames % 120) * 0.05f;
        hero->set_position(Vector3(-5.0f, 0.0f, z));
        engine.StepFrame(1.0f / 60.0f);
        ++frames;
    }
    allocations.Pause();
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.Count()) / static_cast<double>(frames);
    Engine::Instance().Reset();
}
BENCHMARK(BM_CameraFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
