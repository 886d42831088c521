/*
 * Checks the sizes and positions that layout groups and fitters give to their children or to
 * themselves. The tests build a small tree under a canvas, set the layout options, force a canvas
 * update and then compare rectangles measured from the group's top-left corner. Several tests
 * change an option and update again on the same tree, so their later expectations build on the
 * earlier settings.
 */
#include <gtest/gtest.h>

#include "platform/ui/Layout.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class LayoutGroupTest : public ui_test::UiTest {
protected:
    // Children's rectangles relative to the group's top-left corner: x, y down, width, height.
    static Rect Placed(RectTransform* group, RectTransform* child) {
        Vector3 g[4], c[4];
        group->GetWorldCorners(g);
        child->GetWorldCorners(c);
        // Corner 0 is bottom left, 1 top left and 2 top right. World y grows upwards, so the
        // child's top is subtracted from the group's top to get a y that grows downwards.
        return Rect(c[1].x - g[1].x, g[1].y - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y);
    }
    // The 10 by 10 start size differs from the sizes expected later, so a child the layout did not
    // touch would show. The default flexW of -1 gives no claim on spare width, as a and c show in
    // the row test.
    RectTransform* Child(RectTransform* parent, const std::string& name, float prefW, float prefH, float flexW = -1) {
        RectTransform* rt = MakeRect(name, parent, {0, 0}, {10, 10});
        auto* le = rt->gameObject()->AddComponent<LayoutElement>();
        le->preferredWidth = prefW;
        le->preferredHeight = prefH;
        le->flexibleWidth = flexW;
        return rt;
    }
};

TEST_F(LayoutGroupTest, ARowSharesItsWidthByPreferenceAndFlexibility) {
    Canvas* canvas = MakeCanvas();
    RectTransform* row = MakeRect("row", canvas->transform(), {0, 0}, {400, 50});
    auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 10, 5, 5};
    group->spacing = 5;
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = true;
    RectTransform* a = Child(row, "a", 100, 20);
    RectTransform* b = Child(row, "b", 50, 20, 1);
    RectTransform* c = Child(row, "c", 80, 20);
    RectTransform* hidden = Child(row, "hidden", 500, 20);
    // Its preferred 500 would overflow the row if inactive children were counted.
    hidden->gameObject()->SetActive(false);
    Canvas::ForceUpdateCanvases();
    // 400 - 20 padding - 10 spacing - 230 preferred = 140 spare, all to the one flexible child.
    EXPECT_EQ(Placed(row, a), Rect(10, 5, 100, 40));
    // b starts after a and one gap, at 10 + 100 + 5 = 115, and is 50 + 140 = 190 wide. The height
    // of 40 is the row's 50 less 5 above and 5 below.
    EXPECT_EQ(Placed(row, b), Rect(115, 5, 190, 40));
    EXPECT_EQ(Placed(row, c), Rect(310, 5, 80, 40));
    EXPECT_FLOAT_EQ(group->PreferredSize(0), 20 + 10 + 230);
    // Without flexible children the row keeps preferred sizes and aligns them.
    b->GetComponent<LayoutElement>()->flexibleWidth = 0;
    group->childAlignment = TextAnchor::MiddleRight;
    Canvas::ForceUpdateCanvases();
    // The 140 spare now lies to the left of the children, so a moves from 10 to 150, while c still
    // ends at 390, against the right padding.
    EXPECT_EQ(Placed(row, a), Rect(150, 5, 100, 40));
    EXPECT_EQ(Placed(row, c), Rect(310, 5, 80, 40));
}

TEST_F(LayoutGroupTest, AColumnInAFitterGrowsWithItsChildren) {
    Canvas* canvas = MakeCanvas();
    RectTransform* list = MakeRect("list", canvas->transform(), {0, 0}, {200, 10});
    list->set_pivot({0.5f, 1});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 4;
    group->childForceExpandHeight = false;
    auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // Taken after the pivot is set, so the comparison below sees only the growth.
    Vector3 before[4];
    list->GetWorldCorners(before);
    for (int i = 0; i < 3; ++i) Child(list, "item" + std::to_string(i), 0, 30);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(list->rect().height, 3 * 30 + 2 * 4);
    Vector3 after[4];
    list->GetWorldCorners(after);
    EXPECT_FLOAT_EQ(after[1].y, before[1].y);  // it grew downwards from its top pivot
    // Two items and two gaps come before it: 2 * (30 + 4) = 68. The items prefer a width of 0 but
    // fill the column's 200 under the group's default settings.
    EXPECT_EQ(Placed(list, static_cast<RectTransform*>(list->GetChild(2))), Rect(0, 68, 200, 30));
}

TEST_F(LayoutGroupTest, AGridFillsRowsFromItsStartCorner) {
    Canvas* canvas = MakeCanvas();
    RectTransform* panel = MakeRect("grid", canvas->transform(), {0, 0}, {230, 300});
    auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {50, 40};
    grid->spacing = {10, 5};
    grid->padding = {5, 5, 5, 5};
    RectTransform* cells[7];
    for (int i = 0; i < 7; ++i) cells[i] = MakeRect("c" + std::to_string(i), panel, {0, 0}, {1, 1});
    Canvas::ForceUpdateCanvases();
    // 220 usable px fit 3 cells of 50 + 10.
    EXPECT_EQ(Placed(panel, cells[0]), Rect(5, 5, 50, 40));
    // A fourth column would need 4 * 50 + 3 * 10 = 230, more than the 220 there is. The third
    // starts at 5 + 2 * 60 = 125, and rows are 40 + 5 = 45 apart.
    EXPECT_EQ(Placed(panel, cells[2]), Rect(125, 5, 50, 40));
    EXPECT_EQ(Placed(panel, cells[3]), Rect(5, 50, 50, 40));
    EXPECT_EQ(Placed(panel, cells[6]), Rect(5, 95, 50, 40));
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->startCorner = GridLayoutGroup::Corner::UpperRight;
    Canvas::ForceUpdateCanvases();
    // Two columns take 110 px and stay at the left padding. The start corner only reverses the
    // order inside that block, so the first cell is at 5 + 60 = 65.
    EXPECT_EQ(Placed(panel, cells[0]), Rect(65, 5, 50, 40));
    EXPECT_EQ(Placed(panel, cells[1]), Rect(5, 5, 50, 40));
    // Seven cells in two columns need four rows: 10 + 160 + 15 = 185.
    EXPECT_FLOAT_EQ(grid->PreferredSize(1), 10 + 4 * 40 + 3 * 5);
}

TEST_F(LayoutGroupTest, AspectRatioFitterKeepsTheRatio) {
    Canvas* canvas = MakeCanvas();
    RectTransform* frame = MakeRect("frame", canvas->transform(), {0, 0}, {400, 100});
    RectTransform* pic = MakeRect("pic", frame, {0, 0}, {100, 100});
    auto* fit = pic->gameObject()->AddComponent<AspectRatioFitter>();
    fit->aspectRatio = 2.0f;
    fit->aspectMode = AspectRatioFitter::AspectMode::WidthControlsHeight;
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(pic->rect().size(), Vector2(100, 50));
    fit->aspectMode = AspectRatioFitter::AspectMode::FitInParent;
    Canvas::ForceUpdateCanvases();
    // In a 400 by 100 parent the height is the tighter side, so fitting inside gives 100 * 2 = 200
    // wide. Enveloping takes the full width instead, and 400 / 2 = 200 high overflows the parent.
    EXPECT_EQ(pic->rect().size(), Vector2(200, 100));
    fit->aspectMode = AspectRatioFitter::AspectMode::EnvelopeParent;
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(pic->rect().size(), Vector2(400, 200));
}

TEST_F(LayoutGroupTest, TextAndImagesGiveTheirNaturalSizeToLayouts) {
    Canvas* canvas = MakeCanvas();
    RectTransform* row = MakeRect("row", canvas->transform(), {0, 0}, {10, 10});
    row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    auto* fitter = row->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* label = MakeGraphic<Text>("label", row, {0, 0}, {10, 10});
    label->set_text("Money");
    label->fontSize = 20;
    Canvas::ForceUpdateCanvases();
    // The label is the row's only child, so the fitted width is the label's alone.
    EXPECT_FLOAT_EQ(row->rect().width, label->preferredWidth());
    EXPECT_GT(row->rect().width, 40.0f);
}

}  // namespace
