// Change tracking: what changes under a canvas is laid out and built on the next frame, what does
// not is neither visited by the layout nor built again, and a kept batch is what a fresh build gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CanvasBatch.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "tests/HeapCount.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

// Builds one known scene and gives the tests ways to look at it: layout pass counters, cell
// positions, the kept batch of a canvas and the joined overlay list. A test changes something,
// calls Frame to lay out and then Draw to build, and reads the counters of that last Draw.
class CanvasChangesTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Build();
    }
    // Two rows of cells in layout groups on one canvas, a free-standing image and a text, and a
    // second canvas drawn above with one image.
    void Build() {
        // Build runs again in the same fixture after an engine reset. Without clearing, the new
        // rows would be added behind the old ones and rows[0] would still name a row of the
        // previous scene.
        rows.clear();
        cells.clear();
        canvas = MakeCanvas();
        for (int r = 0; r < 2; ++r) {
            RectTransform* row = MakeRect(r ? "rowB" : "rowA", canvas->transform(), {0, 100.0f - 60.0f * r}, {400, 50});
            auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
            // Without forced expansion the cells keep their preferred width instead of sharing the
            // 400 of the row, so their left edges are 0, 50 and 100.
            group->childForceExpandWidth = false;
            rows.push_back(row);
            cells.emplace_back();
            for (int i = 0; i < 3; ++i) {
                auto* img = MakeGraphic<Image>("cell", row, {0, 0}, {10, 10});
                // The preferred width of 50 decides the spacing, not the 10 by 10 the cell was
                // made with.
                img->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 50;
                cells.back().push_back(img->rectTransform());
            }
        }
        loose = MakeGraphic<Image>("loose", canvas->transform(), {-300, -200}, {40, 40});
        // No other graphic built here is given red, so counting red quads tells whether this image
        // is drawn.
        loose->set_color(Color::red());
        label = MakeGraphic<Text>("label", canvas->transform(), {0, -200}, {300, 40});
        label->set_text("Money 100");
        top = MakeCanvas("Top");
        top->sortingOrder = 1;
        topImage = MakeGraphic<Image>("topImage", top->transform(), {200, 200}, {30, 30});
        // Two rounds let the scene settle. The second Draw has nothing left to rebuild, so a count
        // read after a test's own change belongs to that change alone.
        Frame();
        Draw();
        Frame();
        Draw();
    }
    // What drawing the overlays takes.
    void Draw() { list = &batcher.BuildOverlays(); }
    // The order is the same on each call, so two lists made from it can be compared element by
    // element. The top canvas and its image are not in it.
    std::vector<RectTransform*> AllRects() const {
        std::vector<RectTransform*> out{static_cast<RectTransform*>(canvas->transform()), loose->rectTransform(), label->rectTransform()};
        for (size_t r = 0; r < rows.size(); ++r) {
            out.push_back(rows[r]);
            out.insert(out.end(), cells[r].begin(), cells[r].end());
        }
        return out;
    }
    // A snapshot of the layout counters; comparing two of them shows whether one of the rects was
    // laid out in between.
    std::vector<unsigned> Passes() const {
        std::vector<unsigned> out;
        for (RectTransform* rt : AllRects()) out.push_back(rt->Internal_LayoutPasses());
        return out;
    }
    // Left edge of a cell in its row.
    float LeftOf(int row, int cell) const {
        Vector3 g[4], c[4];
        rows[static_cast<size_t>(row)]->GetWorldCorners(g);
        cells[static_cast<size_t>(row)][static_cast<size_t>(cell)]->GetWorldCorners(c);
        // Taking away the row's own corner makes the result independent of where the row stands.
        // The third of three cells 50 wide gives 100.
        return c[0].x - g[0].x;
    }
    // The kept batch of a canvas equals one built from nothing now.
    void ExpectKeptIsFresh(Canvas* c) {
        UiDrawList fresh;
        // A separate batcher brings nothing over from the fixture's own, so what it builds cannot
        // repeat a stale result.
        CanvasBatcher other;
        other.BuildCanvas(c, nullptr, fresh);
        const UiDrawList& kept = c->Internal_Built();
        // This has to be an ASSERT: the loop below indexes both lists by the fresh one's size and
        // would run off the end of a shorter kept one.
        ASSERT_EQ(kept.vertices.size(), fresh.vertices.size());
        for (size_t i = 0; i < fresh.vertices.size(); ++i) {
            const UiDrawVertex &a = kept.vertices[i], &b = fresh.vertices[i];
            // Compared exactly, without a tolerance: a kept batch has to be the same as a new one,
            // not merely close.
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.color == b.color) << "vertex " << i;
        }
        ASSERT_EQ(kept.batches.size(), fresh.batches.size());
        for (size_t i = 0; i < fresh.batches.size(); ++i) {
            const UiBatch &a = kept.batches[i], &b = fresh.batches[i];
            // The clip rectangle counts only for clipped batches. The flags are compared first, so
            // by then both sides are known to be clipped or not.
            EXPECT_TRUE(a.texture == b.texture && a.clipped == b.clipped && a.first == b.first && a.count == b.count &&
                        (!a.clipped || a.clip == b.clip))
                << "batch " << i;
        }
    }
    // The overlays' list is what copying every canvas's kept batch gives now.
    void ExpectListIsFresh() {
        UiDrawList fresh;
        // The order matters: top has the higher sorting order, so its vertices come last in the
        // joined list. Only these two canvases are walked, so the check fits scenes where both are
        // drawn and no third one is.
        for (const Canvas* c : {canvas, top}) {
            const UiDrawList& kept = const_cast<Canvas*>(c)->Internal_Built();
            fresh.vertices.insert(fresh.vertices.end(), kept.vertices.begin(), kept.vertices.end());
        }
        ASSERT_EQ(list->vertices.size(), fresh.vertices.size());
        for (size_t i = 0; i < fresh.vertices.size(); ++i) {
            const UiDrawVertex &a = list->vertices[i], &b = fresh.vertices[i];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.color == b.color) << "vertex " << i;
        }
    }
    // Where the first quad of this colour is in the overlays' list, -1 when none is.
    long FirstQuadOf(const Color& want) const {
        // Converted first, so that the wanted colour is compared in the 8-bit form the vertices
        // hold.
        Color32 w(want);
        // A quad is four vertices in a row and its first one stands for its colour, so a match at
        // vertex 8 is quad 2. Writing i + 3 < size instead of size - 3 keeps an empty list from
        // wrapping round in unsigned arithmetic.
        for (size_t i = 0; i + 3 < list->vertices.size(); i += 4)
            if (list->vertices[i].color == w) return static_cast<long>(i / 4);
        return -1;
    }
    // Quads drawn in exactly this colour.
    int QuadsOf(const Color& want) const {
        Color32 w(want);
        int n = 0;
        // Counts over the whole overlay list, so for a colour that several graphics share, tests
        // compare a count before with a count after.
        for (size_t i = 0; i + 3 < list->vertices.size(); i += 4) n += list->vertices[i].color == w;
        return n;
    }

    Canvas* canvas = nullptr;
    Canvas* top = nullptr;
    std::vector<RectTransform*> rows;
    std::vector<std::vector<RectTransform*>> cells;
    Image* loose = nullptr;
    Image* topImage = nullptr;
    Text* label = nullptr;
    CanvasBatcher batcher;
    // Points at what the last Draw returned and is not a copy. A test that needs the list of an
    // earlier frame has to copy it before drawing again.
    const UiDrawList* list = nullptr;
};

TEST_F(CanvasChangesTest, AnUnchangedInterfaceIsNeitherLaidOutNorBuiltAgain) {
    std::vector<unsigned> before = Passes();
    for (int i = 0; i < 5; ++i) {
        Frame();
        Draw();
        // Checked inside the loop, so a single rebuild in one of the five frames is caught and not
        // covered by a later quiet one.
        EXPECT_EQ(batcher.RebuiltLastTime(), 0);
    }
    EXPECT_EQ(Passes(), before);
    EXPECT_EQ(LayoutRebuilder::LaidOutLastTime(), 0);
    EXPECT_FLOAT_EQ(LeftOf(0, 2), 100);
    EXPECT_EQ(QuadsOf(Color::red()), 1) << "the kept batch is still drawn";
}

TEST_F(CanvasChangesTest, AChangedElementIsLaidOutOnTheNextFrameAndTheOthersNotAtAll) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    // Each change touches the first row only. Size, position, anchors and pivot set by hand are
    // overruled by the group, so the cell is back at its slot. A hidden, removed or switched off
    // first element leaves no width, so the next cell starts at 0. A spacing of 10 puts the third
    // cell at 2 * 50 + 2 * 10 = 120.
    const Case cases[] = {
        {"size", [&] { cells[0][0]->GetComponent<LayoutElement>()->preferredWidth = 80; }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 1), 80); }},
        {"rect size", [&] { cells[0][0]->set_sizeDelta({5, 5}); }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 1), 50); }},
        {"position by hand", [&] { cells[0][1]->set_anchoredPosition({123, 7}); }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 1), 50); }},
        {"anchors", [&] { cells[0][2]->set_anchorMin({0.9f, 0.9f}); }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 2), 100); }},
        {"pivot", [&] { cells[0][2]->set_pivot({0, 0}); }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 2), 100); }},
        {"hidden", [&] { cells[0][0]->gameObject()->SetActive(false); }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 1), 0); }},
        {"sibling order", [&] { cells[0][2]->SetAsFirstSibling(); }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 2), 0); }},
        {"left the row", [&] { cells[0][0]->SetParent(canvas->transform(), false); }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 1), 0); }},
        {"group spacing", [&] { rows[0]->GetComponent<HorizontalLayoutGroup>()->spacing = 10; }, [&] { EXPECT_FLOAT_EQ(LeftOf(0, 2), 120); }},
        {"element switched off", [&] { cells[0][0]->GetComponent<LayoutElement>()->set_enabled(false); },
         [&] { EXPECT_FLOAT_EQ(LeftOf(0, 1), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case, so that the changes do not add up and the expected
        // positions can be given as plain numbers.
        engine().Reset();
        Screen::SetResolution(800, 600, false);
        Build();
        // Besides the second row and its cells this holds the free-standing image, which must be
        // left alone too.
        std::vector<RectTransform*> rowB{rows[1], cells[1][0], cells[1][1], cells[1][2], loose->rectTransform()};
        std::vector<unsigned> untouched;
        for (RectTransform* rt : rowB) untouched.push_back(rt->Internal_LayoutPasses());
        unsigned rowA = rows[0]->Internal_LayoutPasses();
        c.change();
        Frame();
        // Exactly one more: no pass means the change was missed, two mean the work was done twice.
        EXPECT_EQ(rows[0]->Internal_LayoutPasses(), rowA + 1) << "laid out once on the next frame";
        c.check();
        for (size_t i = 0; i < rowB.size(); ++i) EXPECT_EQ(rowB[i]->Internal_LayoutPasses(), untouched[i]) << rowB[i]->name();
        // Once laid out, left alone again.
        Frame();
        Frame();
        // The positions the layout itself writes must not count as a new change, or the row would
        // be laid out again on each frame.
        EXPECT_EQ(rows[0]->Internal_LayoutPasses(), rowA + 1);
    }
}

TEST_F(CanvasChangesTest, AParentResizedLaysOutTheGroupsBelowIt) {
    // The row stretches across a holder with no layout of its own.
    RectTransform* holder = MakeRect("holder", canvas->transform(), {0, 0}, {300, 50});
    rows[0]->SetParent(holder, false);
    // Anchors from 0 to 1 with no extra size make the row exactly as large as its holder, so
    // resizing the holder resizes the row without touching it.
    rows[0]->set_anchorMin({0, 0});
    rows[0]->set_anchorMax({1, 1});
    rows[0]->set_sizeDelta({0, 0});
    rows[0]->set_anchoredPosition({0, 0});
    auto* group = rows[0]->GetComponent<HorizontalLayoutGroup>();
    // Aligned to the right, the cells depend on the width of the row: 300 - 3 * 50 = 150. Aligned
    // to the left, they would stay at 0 and a missed layout would not show.
    group->childAlignment = TextAnchor::UpperRight;
    Frame();
    EXPECT_FLOAT_EQ(LeftOf(0, 0), 150);
    unsigned cellPasses = cells[0][0]->Internal_LayoutPasses();
    // Only the holder is changed, and it has no group. The change has to reach the row below it,
    // where 500 - 150 = 350.
    holder->set_sizeDelta({500, 50});
    Frame();
    EXPECT_FLOAT_EQ(rows[0]->rect().width, 500);
    EXPECT_FLOAT_EQ(LeftOf(0, 0), 350) << "the row placed its cells in its new width";
    EXPECT_EQ(cells[0][0]->Internal_LayoutPasses(), cellPasses + 1);
}

TEST_F(CanvasChangesTest, ATextChangeRebuildsOnlyItsCanvasBatch) {
    int quads = QuadsOf(label->color());
    label->set_text("Money 100000");
    Frame();
    Draw();
    EXPECT_EQ(batcher.RebuiltLastTime(), 1) << "the other canvas is kept";
    // Three more digits are three more quads. Other quads of the same colour are in both counts
    // and cancel out.
    EXPECT_EQ(QuadsOf(label->color()), quads + 3);
    ExpectKeptIsFresh(canvas);
    // The same text again changes nothing.
    label->set_text("Money 100000");
    Frame();
    Draw();
    EXPECT_EQ(batcher.RebuiltLastTime(), 0);
}

TEST_F(CanvasChangesTest, AHiddenElementLeavesTheDrawingAndComesBackWhenShown) {
    EXPECT_EQ(QuadsOf(Color::red()), 1);
    loose->gameObject()->SetActive(false);
    Frame();
    Draw();
    EXPECT_EQ(QuadsOf(Color::red()), 0);
    loose->gameObject()->SetActive(true);
    Frame();
    Draw();
    EXPECT_EQ(QuadsOf(Color::red()), 1);
    // A container without a graphic hides what is under it.
    int white = QuadsOf(Color::white());
    rows[1]->gameObject()->SetActive(false);
    Frame();
    Draw();
    // The row has no quad of its own; the three that go are its cells. The second row is hidden
    // through its parent object alone, the cells stay untouched.
    EXPECT_EQ(QuadsOf(Color::white()), white - 3);
    ExpectKeptIsFresh(canvas);
    rows[1]->gameObject()->SetActive(true);
    Frame();
    Draw();
    EXPECT_EQ(QuadsOf(Color::white()), white);
}

TEST_F(CanvasChangesTest, EveryVisibleChangeIsDrawnAsAFreshBuildDrawsIt) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool both = false;  // the change moves something between the two canvases
    };
    // Some changes go through a setter, others assign a plain field such as fontSize or
    // effectColor, and both kinds must reach the drawing. Where a change runs Frame and Draw
    // itself, the first part is already drawn and the checked build has to come from the second
    // part, or from the fade going on.
    const Case cases[] = {
        {"colour", [&] { loose->set_color(Color::blue()); }},
        {"fill", [&] { loose->type = Image::Type::Filled; loose->set_fillAmount(0.3f); }},
        {"image type field", [&] { loose->type = Image::Type::Filled; loose->fillMethod = Image::FillMethod::Horizontal; }},
        {"text size field", [&] { label->fontSize = 30; }},
        {"group alpha", [&] { rows[1]->gameObject()->AddComponent<CanvasGroup>()->set_alpha(0.25f); }},
        {"group alpha changed", [&] { rows[1]->gameObject()->AddComponent<CanvasGroup>(); Frame(); Draw(); rows[1]->GetComponent<CanvasGroup>()->set_alpha(0.5f); }},
        {"moved", [&] { loose->rectTransform()->set_anchoredPosition({-250, -150}); }},
        {"scaled", [&] { loose->transform()->set_localScale({2, 2, 1}); }},
        {"parent moved", [&] { rows[1]->set_anchoredPosition({10, -80}); }},
        {"drawn over its sibling", [&] { loose->transform()->SetAsLastSibling(); }},
        {"graphic off", [&] { label->set_enabled(false); }},
        {"new element", [&] { MakeGraphic<Image>("new", canvas->transform(), {100, -100}, {20, 20})->set_color(Color::green()); }},
        {"destroyed", [&] { GameObject::Destroy(loose->gameObject()); }},
        {"masked", [&] { rows[0]->gameObject()->AddComponent<RectMask2D>(); }},
        {"shadowed", [&] { loose->gameObject()->AddComponent<Shadow>(); }},
        {"shadow colour field",
         [&] {
             auto* shadow = label->gameObject()->AddComponent<Shadow>();
             Frame();
             Draw();
             shadow->effectColor = Color::green();
         }},
        {"moved to the other canvas", [&] { loose->transform()->SetParent(top->transform(), false); }, true},
        {"screen size", [&] { Screen::SetResolution(1024, 768, false); }, true},
        {"fading", [&] { loose->CrossFadeColor(Color::black(), 0.1f, true); Frame(); Draw(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine().Reset();
        Screen::SetResolution(800, 600, false);
        Build();
        // Proves that the scene has settled, so a rebuild counted below was caused by the change.
        EXPECT_EQ(batcher.RebuiltLastTime(), 0);
        // After the "destroyed" case loose names a destroyed object. The checks below therefore go
        // through the two canvases and do not touch it.
        c.change();
        Frame();
        Draw();
        // A lower bound, since the point is that a change is not missed. Moving between canvases
        // or resizing the screen must rebuild both.
        EXPECT_GE(batcher.RebuiltLastTime(), c.both ? 2 : 1);
        ExpectKeptIsFresh(canvas);
        // The top canvas is compared in the other cases as well: if it was kept although the
        // change reached it, its old batch would differ here.
        ExpectKeptIsFresh(top);
    }
}

TEST_F(CanvasChangesTest, APlaceSetAgainToWhatItWasLeavesTheCanvasAlone) {
    // A script that places its marker every frame, where it already is.
    Transform* t = loose->transform();
    for (int i = 0; i < 3; ++i) {
        // Setting a value equal to the present one must not mark the canvas, or a script doing
        // this would cost a rebuild on every frame.
        t->set_position(t->position());
        t->set_localScale(t->localScale());
        Frame();
        Draw();
        EXPECT_EQ(batcher.RebuiltLastTime(), 0);
    }
    t->set_position(t->position() + Vector3(5, 0, 0));
    Frame();
    Draw();
    EXPECT_EQ(batcher.RebuiltLastTime(), 1);
    ExpectKeptIsFresh(canvas);
    // A canvas under a plain transform follows it.
    auto* holder = GameObject::Create("holder");
    canvas->transform()->SetParent(holder->transform(), true);
    // A frame and a draw take in the new parent first, so that the rebuild counted below comes
    // from moving the holder. The canvas's own transform is not set again.
    Frame();
    Draw();
    holder->transform()->set_position({3, 4, 0});
    Frame();
    Draw();
    EXPECT_GE(batcher.RebuiltLastTime(), 1);
    ExpectKeptIsFresh(canvas);
}

TEST_F(CanvasChangesTest, AFadeIsDrawnEveryFrameUntilItEnds) {
    loose->CrossFadeColor(Color::black(), 0.1f, false);
    std::vector<std::uint8_t> reds;
    // Eight frames of 0.02 s are 0.16 s, enough to see the 0.1 s fade under way and then ended.
    for (int i = 0; i < 8; ++i) {
        Frame(0.02f);
        Draw();
        // Takes one sample per frame, from the first quad without green or blue. That still
        // matches once the image has turned black, so the last sample can be 0.
        for (size_t v = 0; v + 3 < canvas->Internal_Built().vertices.size(); v += 4) {
            const UiDrawVertex& q = canvas->Internal_Built().vertices[v];
            if (q.color.g == 0 && q.color.b == 0) {  // only the loose image has no green or blue
                reds.push_back(q.color.r);
                break;
            }
        }
        ExpectKeptIsFresh(canvas);
    }
    // Needed before front and back are read, and it makes sure there are several samples to
    // compare.
    ASSERT_GE(reds.size(), 4u);
    EXPECT_LT(reds.back(), reds.front()) << "the red fades toward black";
    EXPECT_EQ(reds.back(), 0);
    // Ended: the canvas is kept again.
    Frame();
    Draw();
    EXPECT_EQ(batcher.RebuiltLastTime(), 0);
}

TEST_F(CanvasChangesTest, ACanvasBuiltAgainAfterALongQuietSpellTakesNoMemory) {
    // Where allocations are not counted exactly, a count of zero would prove nothing, so the test
    // is skipped.
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    struct Case {
        const char* what;
        std::function<void()> before;  // done ahead of the quiet spell
        std::function<void()> change;
    };
    // "Money 101" has as many characters as "Money 100", so it needs no more room. "shown again"
    // hides the image through the whole quiet spell, so the room for it must outlast the time it
    // was not drawn. The last case marks the canvas without changing how it looks.
    const Case cases[] = {
        {"colour", [] {}, [&] { loose->set_color(Color::blue()); }},
        {"text of the same length", [] {}, [&] { label->set_text("Money 101"); }},
        {"moved", [] {}, [&] { loose->rectTransform()->set_anchoredPosition({-250, -150}); }},
        {"shown again", [&] { loose->gameObject()->SetActive(false); }, [&] { loose->gameObject()->SetActive(true); }},
        {"whole canvas marked", [] {}, [&] { Canvas::MarkChanged(canvas->transform()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine().Reset();
        Screen::SetResolution(800, 600, false);
        Build();
        c.before();
        // Long enough for anything kept by age alone to have gone.
        for (int i = 0; i < 700; ++i) {
            Frame();
            Draw();
        }
        EXPECT_EQ(batcher.RebuiltLastTime(), 0);
        c.change();
        // The layout runs outside the count; the promise tested here is about the drawing alone.
        Frame();
        long made = 0;
        {
            // The counter lives in its own block and is read before the block ends, so that the
            // expectations below, which may allocate, are not counted.
            testing_support::HeapCount heap;
            Draw();
            made = heap.Count();
        }
        EXPECT_EQ(made, 0);
        // Without this, a Draw that did nothing would also pass with no allocations.
        EXPECT_GE(batcher.RebuiltLastTime(), 1);
        // The image is blue in the first case and red in the others, so the sum is 1 in each of
        // them.
        EXPECT_EQ(QuadsOf(Color::blue()) + QuadsOf(Color::red()), 1) << "the loose image is drawn";
        ExpectKeptIsFresh(canvas);
    }
}

TEST_F(CanvasChangesTest, TheOverlaysAreTheSameAsBeforeOnlyWhileNoneChanged) {
    struct Step {
        const char* what;
        std::function<void()> change;
        bool same;
    };
    // Filled in by a later step. The steps capture it by reference, so the one after that sees the
    // new canvas and not null.
    Canvas* third = nullptr;
    const Step steps[] = {
        {"nothing", [] {}, true},
        {"a colour", [&] { loose->set_color(Color::blue()); }, false},
        {"nothing after it", [] {}, true},
        {"the top canvas switched off", [&] { top->set_enabled(false); }, false},
        {"nothing while it is off", [] {}, true},
        {"the top canvas back on", [&] { top->set_enabled(true); }, false},
        {"a new canvas", [&] { third = MakeCanvas("Third"); MakeGraphic<Image>("thirdImage", third->transform(), {0, 0}, {5, 5}); }, false},
        {"drawn in another order", [&] { third->sortingOrder = -1; }, false},
        {"nothing at the end", [] {}, true},
    };
    // A full copy, because the next Draw may change the list that the pointer refers to.
    UiDrawList before = *list;
    // The steps build on each other without a reset: "nothing after it" is quiet because the
    // colour before it has already been drawn.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        Frame();
        Draw();
        EXPECT_EQ(batcher.OverlaysSameAsBefore(), s.same);
        // A claim of sameness is held against the real contents, since a caller that trusts it
        // would go on using what it uploaded before.
        if (batcher.OverlaysSameAsBefore()) {
            // What was uploaded of the list before is what this one would upload.
            ASSERT_EQ(list->vertices.size(), before.vertices.size());
            for (size_t i = 0; i < list->vertices.size(); ++i) {
                const UiDrawVertex &a = list->vertices[i], &b = before.vertices[i];
                EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.color == b.color) << "vertex " << i;
            }
            ASSERT_EQ(list->batches.size(), before.batches.size());
            for (size_t i = 0; i < list->batches.size(); ++i)
                EXPECT_TRUE(list->batches[i].texture == before.batches[i].texture && list->batches[i].first == before.batches[i].first &&
                            list->batches[i].count == before.batches[i].count)
                    << "batch " << i;
        }
        before = *list;
    }
}


TEST_F(CanvasChangesTest, TheOverlaysListIsCopiedAgainOnlyAfterACanvasChanged) {
    struct Step {
        const char* what;
        std::function<void()> change;
        int copied;  // canvases copied into the list
        std::function<void()> check;
    };
    // The list is one piece, so a change in either canvas copies both again, even when the other
    // one is unchanged. With the top canvas off a single canvas is left, hence 1, and a quiet
    // frame copies none.
    const Step steps[] = {
        {"nothing", [] {}, 0, [&] { EXPECT_EQ(QuadsOf(Color::red()), 1); }},
        {"a colour", [&] { loose->set_color(Color::blue()); }, 2,
         [&] {
             EXPECT_EQ(QuadsOf(Color::blue()), 1) << "the change is in the list";
             EXPECT_EQ(QuadsOf(Color::red()), 0);
         }},
        {"nothing after it", [] {}, 0, [&] { EXPECT_EQ(QuadsOf(Color::blue()), 1); }},
        {"the top image's colour", [&] { topImage->set_color(Color::green()); }, 2, [&] { EXPECT_EQ(QuadsOf(Color::green()), 1); }},
        {"the top canvas switched off", [&] { top->set_enabled(false); }, 1, [&] { EXPECT_EQ(QuadsOf(Color::green()), 0); }},
        {"nothing while it is off", [] {}, 0, [&] { EXPECT_EQ(QuadsOf(Color::green()), 0); }},
        {"the top canvas back on", [&] { top->set_enabled(true); }, 2, [&] { EXPECT_EQ(QuadsOf(Color::green()), 1); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        Frame();
        Draw();
        EXPECT_EQ(batcher.CopiedLastTime(), s.copied);
        s.check();
        // The helper expects the quads of both canvases, so it is left out while the top one is
        // stopped and not in the list.
        if (top->IsRunning()) ExpectListIsFresh();
    }
}

// Canvases of one sort order draw, and take the pointer, in the order they started, also after one
// started before them stops.
TEST_F(CanvasChangesTest, CanvasesOfOneSortOrderKeepTheOrderTheyStarted) {
    // Three colours not used elsewhere in the scene, so the first quad of a colour is the mark of
    // that canvas.
    const Color colours[] = {Color::cyan(), Color::yellow(), Color::magenta()};
    std::vector<Canvas*> same;
    for (int i = 0; i < 3; ++i) {
        Canvas* c = MakeCanvas("same" + std::to_string(i));
        c->sortingOrder = 2;
        // The marks lie in the same place, so the pointer meets each running canvas there and the
        // order alone decides which is hit first.
        MakeGraphic<Image>("mark" + std::to_string(i), c->transform(), {150, -150}, {20, 20})->set_color(colours[i]);
        same.push_back(c);
    }
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<int> order;  // the canvases from the bottom up
    };
    // A canvas that is started again goes behind those that kept running: 0 returns after 2,
    // giving 1, 2, 0. That makes canvas 2 the middle one, and stopping it leaves 1, 0.
    const Step steps[] = {
        {"as started", [] {}, {0, 1, 2}},
        {"the first stopped", [&] { same[0]->set_enabled(false); }, {1, 2}},
        {"started again", [&] { same[0]->set_enabled(true); }, {1, 2, 0}},
        {"the middle one stopped", [&] { same[2]->set_enabled(false); }, {1, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        Frame();
        Draw();
        // -1 is also what FirstQuadOf gives for a colour it does not find, so a canvas missing
        // from the drawing fails the comparison too.
        long below = -1;
        for (int i : s.order) {
            const long at = FirstQuadOf(colours[i]);
            EXPECT_GT(at, below) << "canvas " << i << " drawn over the one before";
            below = at;
        }
        std::vector<RaycastResult> hits;
        EventSystem::current().RaycastAll(At({150, -150}), hits);
        // Guards hits[0] below. The first hit must be the canvas drawn last, so that the pointer
        // goes to what is seen on top.
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits[0].gameObject->name(), "mark" + std::to_string(s.order.back())) << "the topmost takes the pointer";
    }
}
}  // namespace
