// 200 animators, each with 2 layers over a 40-bone chain and a cross-fade always running, evaluated
// as one frame; counts heap allocations per frame once warmed up.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

using namespace platform;

namespace {

// Builds the clips, controller and bone hierarchies in code, then times animator updates called
// directly, without stepping the engine. The clips address bones by path, so the track paths and
// the object hierarchy must spell the same chain; both take their length from this constant. One
// controller is handed to all the rigs, and a step closure advances them together, first as
// warm-up and then as the timed work.
constexpr int kBones = 40;

std::shared_ptr<AnimationClip> Clip(const std::string& name, float phase) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1.0f;
    c->loop = true;
    int frames = c->frameCount();
    std::string path;
    for (int b = 0; b < kBones; ++b) {
        // The path grows across iterations, giving "b0", then "b0/b1", matching bones that are
        // each parented to the one before.
        path += (b ? "/b" : "b") + std::to_string(b);
        BoneTrack t;
        t.path = path;
        for (int f = 0; f < frames; ++f) {
            // The phase offsets the x swing, so clips hold different poses at the same frame and a
            // blend has differing inputs.
            Quaternion q = Quaternion::Euler(10.0f * std::sin(phase + f * 0.2f + b), 5.0f * b, 0);
            t.rotations.insert(t.rotations.end(), {q.x, q.y, q.z, q.w});
            t.positions.insert(t.positions.end(), {0.0f, 0.1f, 0.0f});
        }
        c->tracks.push_back(std::move(t));
    }
    return c;
}

std::shared_ptr<AnimatorController> Controller() {
    auto c = std::make_shared<AnimatorController>();
    auto a = Clip("a", 0.0f), b = Clip("b", 1.0f), u = Clip("u", 2.0f);
    for (int li = 0; li < 2; ++li) {
        AnimatorControllerLayer layer;
        layer.name = li ? "Upper" : "Base Layer";
        layer.defaultWeight = 0.5f;
        AnimatorState s1, s2;
        s1.name = "A";
        s1.motion = std::make_shared<Motion>();
        // Only state A differs between the layers; clip b serves state B in both.
        s1.motion->clipAsset = li ? u : a;
        s2.name = "B";
        s2.motion = std::make_shared<Motion>();
        s2.motion->clipAsset = b;
        layer.stateMachine.states = {s1, s2};
        c->layers.push_back(layer);
    }
    return c;
}

void BM_Animators200(benchmark::State& state) {
    Engine::Instance().Reset();
    auto controller = Controller();
    std::vector<Animator*> animators;
    for (int i = 0; i < 200; ++i) {
        GameObject* root = GameObject::Create("rig");
        Transform* parent = root->transform();
        for (int b = 0; b < kBones; ++b) {
            GameObject* bone = GameObject::Create("b" + std::to_string(b));
            bone->transform()->SetParent(parent, false);
            parent = bone->transform();
        }
        auto* a = root->AddComponent<Animator>();
        a->set_runtimeAnimatorController(controller);
        a->set_enabled(false);  // stepped by hand below
        animators.push_back(a);
    }
    int frame = 0;
    auto step = [&] {
        // A fresh cross-fade on both layers every 30 frames keeps one running all the time.
        if (frame % 30 == 0)
            for (Animator* a : animators) {
                // Frame 0 fades to B, frame 30 to A, frame 60 to B again. A fade lasts 60 steps of
                // 1/60 s, so the next one starts when it is halfway through.
                const char* to = (frame / 30) % 2 ? "A" : "B";
                a->CrossFadeInFixedTime(to, 1.0f, 0);
                a->CrossFadeInFixedTime(to, 1.0f, 1);
            }
        for (Animator* a : animators) a->Update(1.0f / 60.0f);
        ++frame;
    };
    // Covers four fade starts (frames 0, 30, 60 and 90), so both directions have run before
    // counting begins. The first timed step is frame 120, which starts another.
    for (int i = 0; i < 120; ++i) step();  // warm-up: buffers reach their size
    bench::AllocationCounter allocations;
    long frames = 0;
    for (auto _ : state) {
        step();
        ++frames;
    }
    // Read before the reset below, so teardown stays out of the average.
    state.counters["allocs_per_frame"] = frames ? double(allocations.Count()) / double(frames) : 0.0;
    Engine::Instance().Reset();
}
BENCHMARK(BM_Animators200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
