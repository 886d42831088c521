// Interface costs: laying out and batching a HUD, pointer raycasts, and heap use of an unchanged canvas.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasBatch.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace {

// Parenting comes before placement because the anchored position and the size are read against the
// parent rectangle. The returned object is bare: callers add a graphic, a layout group or a mask
// to it.
RectTransform* Rect(const char* name, Transform* parent, Vector2 pos, Vector2 size) {
    auto* rt = GameObject::Create(name)->AddComponent<RectTransform>();
    rt->SetParent(parent, false);
    rt->set_anchoredPosition(pos);
    rt->set_sizeDelta(size);
    return rt;
}

// A HUD of 300 elements: rows of icons with labels and bars in layout groups.
Canvas* BuildHud() {
    // The engine is one shared instance, so whatever scene an earlier benchmark left is dropped
    // before this one is built.
    Engine::Instance().Reset();
    Screen::SetResolution(1280, 720, false);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // On the 1280 x 720 screen both axes shrink by the same ratio (1280/1920 = 720/1080 = 2/3), so
    // neither width nor height is favoured.
    scaler->referenceResolution = {1920, 1080};
    int made = 0;
    // Rows count towards the 300 as well as cells. A full row adds 11, so 27 rows make 297, and
    // the 28th adds itself and two cells to stop at exactly 300.
    for (int r = 0; made < 300; ++r) {
        RectTransform* row = Rect("row", canvas->transform(), {0, 300.0f - 40.0f * r}, {1200, 36});
        auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        group->spacing = 4;
        made += 1;
        // Both limits matter: ten cells fill a row, and the test on made cuts the last row short.
        // A full row holds four texts, three radial images and three plain ones.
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
    // The reference is taken once and read after later BuildOverlays calls, so it relies on the
    // batcher refilling the same list. The batcher must also outlive it.
    const UiDrawList& list = batcher.BuildOverlays();
    for (auto _ : state) {
        Canvas::ForceUpdateCanvases();
        batcher.BuildOverlays();
        benchmark::DoNotOptimize(list.vertices.data());
    }
    // Four vertices make one quad, so 1200 vertices would report 300. The value describes the list
    // as the last iteration left it.
    state.counters["quads"] = static_cast<double>(list.vertices.size() / 4);
    state.counters["laid_out"] = LayoutRebuilder::LaidOutLastTime();
    state.counters["batches"] = static_cast<double>(list.batches.size());
    Engine::Instance().Reset();
}
BENCHMARK(BM_HudOf300LaysOutAndBatches)->Unit(benchmark::kMicrosecond);

// The same HUD with one score text changed every frame: the canvas is laid out again, then batched.
void BM_HudOf300WithATextChangedEachFrame(benchmark::State& state) {
    Canvas* canvas = BuildHud();
    // Every row starts with a Text cell (k = 0), so the search has something to find and the
    // result is used without a null check.
    Text* score = canvas->GetComponentInChildren<Text>();
    CanvasBatcher batcher;
    const UiDrawList& list = batcher.BuildOverlays();
    long n = 0;
    for (auto _ : state) {
        // The number runs from 10000 to 59999 and then wraps, so it keeps five digits and differs
        // from the one before it. Making the string falls inside the timed loop.
        score->set_text(std::to_string(10000 + (n++ % 50000)));
        Canvas::ForceUpdateCanvases();
        batcher.BuildOverlays();
        benchmark::DoNotOptimize(list.vertices.data());
    }
    // This is the figure from the last update only, not a sum or an average over the iterations.
    state.counters["laid_out"] = LayoutRebuilder::LaidOutLastTime();
    Engine::Instance().Reset();
}
BENCHMARK(BM_HudOf300WithATextChangedEachFrame)->Unit(benchmark::kMicrosecond);

// What every frame pays for an unchanged HUD: the check that finds nothing to lay out.
void BM_HudOf300UnchangedLayoutCheck(benchmark::State& state) {
    BuildHud();
    // BuildHud has already run one update. This second one happens outside the timing, so the loop
    // starts from a canvas that has been updated with no change since.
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
    const UiDrawList& list = batcher.BuildOverlays();
    for (int i = 0; i < 3; ++i) {  // warm the caches and buffers
        Canvas::ForceUpdateCanvases();
        batcher.BuildOverlays();
    }
    // Created after the warm-up, so the heap use of building the HUD and of the first passes stays
    // out of the count.
    bench::AllocationCounter allocations;
    long frames = 0;
    for (auto _ : state) {
        Canvas::ForceUpdateCanvases();
        batcher.BuildOverlays();
        ++frames;
    }
    // Dividing by the loop's own frame count makes runs of different length comparable: 6
    // allocations over 3 frames give 2. Zero frames give 0 instead of a division by zero.
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations.Count()) / frames : 0.0;
    Engine::Instance().Reset();
}
BENCHMARK(BM_UnchangedCanvasAllocatesNothingPerFrame)->Unit(benchmark::kMicrosecond);

// A canvas the size of the game's HUD (about 130 rectangles): counters and labels in a column
// group, health and ammo bars, a minimap with markers, and a message panel that is hidden.
struct Hud {
    Canvas* canvas = nullptr;
    // First of the sixty minimap marks, the one moved by argument 1. Like the other pointers here
    // it refers to an object of the scene, so it must not be used after the engine is reset.
    RectTransform* marker = nullptr;
    // The value text of counter row 0, rewritten by argument 2.
    Text* money = nullptr;
    // Root of the message panel. The builder leaves it inactive, and argument 3 switches it on and
    // off.
    GameObject* message = nullptr;
    // Number of RectTransforms found under the canvas. Rect makes 125 of them: 49 for the
    // counters, 8 for the bars, 61 for the minimap and 7 for the message.
    int rects = 0;
};

Hud BuildGameSizedHud() {
    Engine::Instance().Reset();
    Screen::SetResolution(1280, 720, false);
    Hud hud;
    hud.canvas = GameObject::Create("Hud")->AddComponent<Canvas>();
    auto* scaler = hud.canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    Transform* root = hud.canvas->transform();
    RectTransform* column = Rect("counters", root, {-700, 300}, {400, 400});
    auto* group = column->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 6;
    group->childForceExpandHeight = false;
    for (int i = 0; i < 16; ++i) {
        RectTransform* row = Rect("counter", column, {0, 0}, {400, 30});
        row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 30;
        auto* rowGroup = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        rowGroup->childForceExpandWidth = false;
        Rect("icon", row, {0, 0}, {30, 30})->gameObject()->AddComponent<Image>();
        auto* t = Rect("value", row, {0, 0}, {200, 30})->gameObject()->AddComponent<Text>();
        // Row 0 starts with the same seven-character form that the benchmark writes later, so
        // changing the money alters its digits but not its length.
        t->set_text(i == 0 ? "$ 12345" : "Counter " + std::to_string(i));
        t->fontSize = 24;
        t->horizontalOverflow = HorizontalWrapMode::Overflow;
        t->verticalOverflow = VerticalWrapMode::Overflow;
        if (i == 0) hud.money = t;
    }
    for (int b = 0; b < 4; ++b) {
        RectTransform* bar = Rect("bar", root, {500, 300.0f - 30.0f * b}, {240, 20});
        bar->gameObject()->AddComponent<Image>()->set_color(Color(0.2f, 0.2f, 0.2f, 0.8f));
        auto* fill = Rect("fill", bar, {0, 0}, {240, 20})->gameObject()->AddComponent<Image>();
        fill->type = Image::Type::Filled;
        fill->fillMethod = Image::FillMethod::Horizontal;
        // The four bars are filled to 0.25, 0.5, 0.75 and 1.
        fill->set_fillAmount(0.25f * (b + 1));
    }
    RectTransform* map = Rect("minimap", root, {500, -200}, {260, 260});
    map->gameObject()->AddComponent<Image>()->set_color(Color(0.1f, 0.3f, 0.1f, 0.9f));
    map->gameObject()->AddComponent<RectMask2D>();
    for (int m = 0; m < 60; ++m) {
        // The remainder picks one of ten columns and the integer division one of six rows. Mark 37
        // is column 7, row 3, at x = -120 + 168 = 48 and y = -120 + 120 = 0.
        RectTransform* mark = Rect("mark", map, {-120.0f + (m % 10) * 24.0f, -120.0f + (m / 10) * 40.0f}, {12, 12});
        mark->gameObject()->AddComponent<Image>()->set_color(Color(1, m % 2 ? 1.0f : 0.2f, 0.2f, 1));
        if (m == 0) hud.marker = mark;
    }
    RectTransform* panel = Rect("message", root, {0, 0}, {600, 200});
    panel->gameObject()->AddComponent<Image>();
    for (int i = 0; i < 6; ++i) Rect("line", panel, {0, 80.0f - 30.0f * i}, {560, 28})->gameObject()->AddComponent<Text>()->set_text("A line of the message");
    // The panel is hidden once its children exist but before the first update, so that update
    // already sees it inactive.
    panel->gameObject()->SetActive(false);
    hud.message = panel->gameObject();
    Canvas::ForceUpdateCanvases();
    std::vector<RectTransform*> all;
    // The true argument asks for inactive objects too. Without them the seven rectangles of the
    // hidden message would be missing from the count.
    hud.canvas->gameObject()->GetComponentsInChildren<RectTransform>(all, true);
    hud.rects = static_cast<int>(all.size());
    return hud;
}

// Each frame: the frame's interface layout pass and building what the overlays draw. Argument 0
// leaves the HUD alone; 1 moves one minimap marker a frame; 2 changes the money text a frame; 3
// shows the message panel for one frame in 400 (a prompt now and then on a HUD otherwise quiet).
// allocs_per_frame counts the interface's own heap use (not the bench's making of the text).
void BM_GameSizedHudFrame(benchmark::State& state) {
    Hud hud = BuildGameSizedHud();
    CanvasBatcher batcher;
    const UiDrawList& list = batcher.BuildOverlays();
    for (int i = 0; i < 3; ++i) {
        Canvas::ForceUpdateCanvases();
        batcher.BuildOverlays();
    }
    const int change = static_cast<int>(state.range(0));
    long n = 0, rebuilt = 0;
    std::string money;
    money.reserve(32);
    bench::AllocationCounter heap;
    // The counter stays paused except between Resume and Pause in the loop, so only the change,
    // the layout and the batching are counted.
    heap.Pause();
    for (auto _ : state) {
        ++n;
        // The string is made while the counter is paused but still within the timed loop, so
        // argument 2 includes its cost in time.
        if (change == 2) money = "$ " + std::to_string(10000 + n % 50000);
        heap.Resume();
        // The marker slides one unit a frame from -120 to -71, then jumps back. Frame 1 already
        // moves it, to -119.
        if (change == 1) hud.marker->set_anchoredPosition({-120.0f + static_cast<float>(n % 50), -120.0f});
        if (change == 2) hud.money->set_text(money);
        // SetActive is called on two frames in 400: remainder 0 shows the panel and remainder 1
        // hides it. It first appears on frame 400 and goes on frame 401, so a shorter run never
        // shows it.
        if (change == 3 && n % 400 < 2) hud.message->SetActive(n % 400 == 0);
        Canvas::ForceUpdateCanvases();
        batcher.BuildOverlays();
        heap.Pause();
        // The batcher reports only its latest build, so the figure has to be added up every frame
        // to give an average.
        rebuilt += batcher.RebuiltLastTime();
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["rects"] = hud.rects;
    state.counters["quads"] = static_cast<double>(list.vertices.size() / 4);
    state.counters["rebuilt_per_frame"] = n ? static_cast<double>(rebuilt) / static_cast<double>(n) : 0.0;
    state.counters["allocs_per_frame"] = n ? static_cast<double>(heap.Count()) / static_cast<double>(n) : 0.0;
    Engine::Instance().Reset();
}
BENCHMARK(BM_GameSizedHudFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_RaycastOver1000Elements(benchmark::State& state) {
    Engine::Instance().Reset();
    Screen::SetResolution(1280, 720, false);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    for (int i = 0; i < 1000; ++i) {
        // Forty columns 30 apart and 25 rows 27 apart, with cells of 28 x 25, leave gaps of two
        // units, so no two cells overlap. Element 85 is column 5, row 2, at (-450, -286).
        RectTransform* rt = Rect("cell", canvas->transform(), {-600.0f + (i % 40) * 30.0f, -340.0f + (i / 40) * 27.0f}, {28, 25});
        rt->gameObject()->AddComponent<Image>();
    }
    Canvas::ForceUpdateCanvases();
    // Kept outside the loop so that its storage can be used again by each raycast.
    std::vector<RaycastResult> hits;
    EventSystem& es = EventSystem::current();
    // The middle of the 1280 x 720 screen. With offsets measured from there, it lies in element
    // 540, centred at (0, 11) and reaching from -1.5 to 23.5 in height.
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
