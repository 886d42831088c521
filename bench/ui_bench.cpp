// Interface costs: laying out and batching a HUD, pointer raycasts, and heap use of an unchanged canvas.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasBatch.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {

RectTransform* Rect(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    auto* rt = GameObject::Create(name)->AddComponent<RectTransform>();
    rt->SetParent(parent, false);
    rt->set_anchoredPosition(pos);
    rt->set_sizeDelta(size);
    return rt;
}

// A HUD of 300 elements: rows of icons with labels and bars in layout groups.
Canvas* BuildHud() {
    Engine::Instance().Reset();
    Screen::SetResolution(1280, 720, false);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    int made = 0;
    for (int r = 0; made < 300; ++r) {
        RectTransform* row = Rect("row", canvas->transform(), {0, 300.0f - 40.0f * r}, {1200, 36});
        auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        group->spacing = 4;
        made += 1;
        for (int k = 0; k < 10 && made < 300; ++k, ++made) {
            RectTransform* cell = Rect("cell", row, {0, 0}, {100, 36});
            if (k % 3 == 0) {
                auto* t = cell->gameObject()->AddComponent<Text>();
                t->set_text("Score 12345");
                t->fontSize = 18;
            } else if (k % 3 == 1) {
                auto* img = cell->gameObject()->AddComponent<Image>();
                img->type = Image::Type::Filled;
                img->fillMethod = Image::FillMethod::Radial360;
                img->set_fillAmount(0.7f);
            } else {
                cell->gameObject()->AddComponent<Image>()->set_color(Color(1, 0.5f, 0.2f, 1));
            }
        }
    }
    Canvas::ForceUpdateCanvases();
    return canvas;
}

void BM_HudOf300LaysOutAndBatches(benchmark::State& state) {
    BuildHud();
    CanvasBatcher batcher;
    UiDrawList list;
    for (auto _ : state) {
        Canvas::ForceUpdateCanvases();
        list.Clear();
        batcher.BuildOverlays(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["quads"] = static_cast<double>(list.vertices.size() / 4);
    state.counters["laid_out"] = LayoutRebuilder::LaidOutLastTime();
    state.counters["batches"] = static_cast<double>(list.batches.size());
    Engine::Instance().Reset();
}
BENCHMARK(BM_HudOf300LaysOutAndBatches)->Unit(benchmark::kMicrosecond);

// The same HUD with one score text changed every frame: the canvas is laid out again, then batched.
void BM_HudOf300WithATextChangedEachFrame(benchmark::State& state) {
    Canvas* canvas = BuildHud();
    Text* score = canvas->GetComponentInChildren<Text>();
    CanvasBatcher batcher;
    UiDrawList list;
    long n = 0;
    for (auto _ : state) {
        score->set_text(std::to_string(10000 + (n++ % 50000)));
        Canvas::ForceUpdateCanvases();
        list.Clear();
        batcher.BuildOverlays(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["laid_out"] = LayoutRebuilder::LaidOutLastTime();
    Engine::Instance().Reset();
}
BENCHMARK(BM_HudOf300WithATextChangedEachFrame)->Unit(benchmark::kMicrosecond);

// What every frame pays for an unchanged HUD: the check that finds nothing to lay out.
void BM_HudOf300UnchangedLayoutCheck(benchmark::State& state) {
    BuildHud();
    Canvas::ForceUpdateCanvases();
    for (auto _ : state) Canvas::ForceUpdateCanvases();
    state.counters["laid_out"] = LayoutRebuilder::LaidOutLastTime();
    state.counters["skipped"] = LayoutRebuilder::SkippedLastTime();
    Engine::Instance().Reset();
}
BENCHMARK(BM_HudOf300UnchangedLayoutCheck)->Unit(benchmark::kMicrosecond);

void BM_UnchangedCanvasAllocatesNothingPerFrame(benchmark::State& state) {
    BuildHud();
    CanvasBatcher batcher;
    UiDrawList list;
    for (int i = 0; i < 3; ++i) {  // warm the caches and buffers
        Canvas::ForceUpdateCanvases();
        list.Clear();
        batcher.BuildOverlays(list);
    }
    bench::AllocationCounter allocations;
    long frames = 0;
    for (auto _ : state) {
        Canvas::ForceUpdateCanvases();
        list.Clear();
        batcher.BuildOverlays(list);
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations.Count()) / frames : 0.0;
    Engine::Instance().Reset();
}
BENCHMARK(BM_UnchangedCanvasAllocatesNothingPerFrame)->Unit(benchmark::kMicrosecond);

void BM_RaycastOver1000Elements(benchmark::State& state) {
    Engine::Instance().Reset();
    Screen::SetResolution(1280, 720, false);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    for (int i = 0; i < 1000; ++i) {
        RectTransform* rt = Rect("cell", canvas->transform(), {-600.0f + (i % 40) * 30.0f, -340.0f + (i / 40) * 27.0f}, {28, 25});
        rt->gameObject()->AddComponent<Image>();
    }
    Canvas::ForceUpdateCanvases();
    std::vector<RaycastResult> hits;
    EventSystem& es = EventSystem::current();
    Vector2 p(640, 360);
    for (auto _ : state) {
        es.RaycastAll(p, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
    Engine::Instance().Reset();
}
BENCHMARK(BM_RaycastOver1000Elements)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
