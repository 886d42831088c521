// The layout pass lays out a canvas only when something it reads changed: each kind of change is
// laid out on the next pass, and a canvas left alone is not laid out at all.
#include <gtest/gtest.h>

#include <functional>

#include "platform/scene/Instantiate.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

// Holds a row with three cells of preferred width 50, followed by a text label. Without padding,
// spacing or expansion the cells start at 0, 50 and 100, and the expected positions below are
// worked out from these.
class LayoutChangesTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Build();
    }
    // Runs again for each case after a reset, so it empties the cell list and reassigns the other
    // pointers, which would otherwise refer to the old scene.
    void Build() {
        cells.clear();
        canvas = MakeCanvas();
        row = MakeRect("row", canvas->transform(), {0, 0}, {400, 50});
        group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        group->childForceExpandWidth = false;
        for (int i = 0; i < 3; ++i) {
            RectTransform* rt = MakeRect("cell", row, {0, 0}, {10, 10});
            auto* le = rt->gameObject()->AddComponent<LayoutElement>();
            le->preferredWidth = 50;
            cells.push_back(rt);
        }
        label = MakeGraphic<Text>("label", row, {0, 0}, {10, 10});
        label->set_text("A");
        // Uses up the pass that building the scene calls for, so later counts come only from what
        // the test does.
        Canvas::ForceUpdateCanvases();
    }
    // Left edge of a child in the row's rectangle.
    float LeftOf(RectTransform* child) const {
        Vector3 g[4], c[4];
        row->GetWorldCorners(g);
        child->GetWorldCorners(c);
        // Corner 0 is the bottom left one. Taking the difference makes the result independent of
        // where the row lies in the world.
        return c[0].x - g[0].x;
    }

    Canvas* canvas = nullptr;
    RectTransform* row = nullptr;
    HorizontalLayoutGroup* group = nullptr;
    std::vector<RectTransform*> cells;
    Text* label = nullptr;
};

TEST_F(LayoutChangesTest, AnUnchangedCanvasIsNotLaidOutAgain) {
    Canvas::ForceUpdateCanvases();
    // The canvas was laid out at the end of Build, so this pass finds nothing new and counts its
    // one canvas as skipped.
    EXPECT_EQ(LayoutRebuilder::LaidOutLastTime(), 0);
    EXPECT_EQ(LayoutRebuilder::SkippedLastTime(), 1);
    EXPECT_FLOAT_EQ(LeftOf(cells[1]), 50);
    // Frames of the engine leave it alone too.
    Frame();
    Frame();
    EXPECT_EQ(LayoutRebuilder::LaidOutLastTime(), 0);
}

TEST_F(LayoutChangesTest, EachChangeIsLaidOutOnTheNextPass) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The lambdas read the fixture's members when they run, so they reach the objects of the
    // latest Build. Spacing of 10 moves the second cell to 50 + 10 = 60, hiding the second cell
    // moves the third from 100 to 50, and a cell moved by hand to 123 is put back at 50.
    const Case cases[] = {
        {"group spacing", [&] { group->spacing = 10; }, [&] { EXPECT_FLOAT_EQ(LeftOf(cells[1]), 60); }},
        {"group padding", [&] { group->padding.left = 7; }, [&] { EXPECT_FLOAT_EQ(LeftOf(cells[0]), 7); }},
        {"element size", [&] { cells[0]->GetComponent<LayoutElement>()->preferredWidth = 80; },
         [&] { EXPECT_FLOAT_EQ(LeftOf(cells[1]), 80); }},
        {"element ignored", [&] { cells[0]->GetComponent<LayoutElement>()->ignoreLayout = true; },
         [&] { EXPECT_FLOAT_EQ(LeftOf(cells[1]), 0); }},
        {"child hidden", [&] { cells[1]->gameObject()->SetActive(false); }, [&] { EXPECT_FLOAT_EQ(LeftOf(cells[2]), 50); }},
        {"child moved by hand", [&] { cells[1]->set_anchoredPosition({123, 0}); }, [&] { EXPECT_FLOAT_EQ(LeftOf(cells[1]), 50); }},
        {"child added",
         [&] {
             RectTransform* first = MakeRect("new", row, {0, 0}, {10, 10});
             first->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 30;
             // In first place its width of 30 pushes the others along, so the old first cell
             // starts at 30.
             first->SetAsFirstSibling();
         },
         [&] { EXPECT_FLOAT_EQ(LeftOf(cells[0]), 30); }},
        {"text", [&] { label->set_text("A much longer label"); },
         [&] { EXPECT_GT(static_cast<RectTransform*>(label->transform())->rect().width, 60.0f); }},
        {"text size", [&] { label->fontSize = 40; },
         [&] { EXPECT_GT(static_cast<RectTransform*>(label->transform())->rect().width, 20.0f); }},
        {"text of a copy",
         [&] {
             Text* copy = Instantiate(label, row);
             copy->set_text("A much longer label");
             // In first place the copy pushes the cells by its own width, which tells its long
             // text from the single letter of the original.
             copy->transform()->SetAsFirstSibling();
         },
         [&] { EXPECT_GT(LeftOf(cells[0]), 60.0f) << "the copy is measured by its own text"; }},
        {"element size back to zero", [&] { cells[0]->GetComponent<LayoutElement>()->preferredWidth = 0.0f; },
         [&] { EXPECT_FLOAT_EQ(LeftOf(cells[1]), 0); }},
        {"row resized", [&] { row->set_sizeDelta({600, 50}); }, [&] { EXPECT_FLOAT_EQ(row->rect().width, 600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset also discards the scene made by SetUp or the previous case, so changes do not
        // add up.
        engine().Reset();
        Build();
        c.change();
        Canvas::ForceUpdateCanvases();
        // Checked apart from the positions, because a check such as the row's width of 600 would
        // hold without a layout pass.
        EXPECT_GE(LayoutRebuilder::LaidOutLastTime(), 1);
        c.check();
        // And once laid out, left alone again.
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(LayoutRebuilder::LaidOutLastTime(), 0);
    }
}

}  // namespace
