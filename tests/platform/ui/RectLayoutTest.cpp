/*
 * Checks where rect transforms end up in the world once anchors, pivots, offsets, parents, canvas
 * scale or the kind of transform change. The tests build a small tree under a canvas through the
 * UiTest helpers, change it in a set order, then compare world corners through ExpectCorners or
 * read the layout values back. The two table-driven tests build a new tree for each row and reset
 * the engine after it. Expected corners are worked out by hand from a canvas centred on (400,
 * 300), except in the scaling test, which sets its own resolutions.
 */
#include <gtest/gtest.h>

#include "platform/scene/Instantiate.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class RectLayoutTest : public ui_test::UiTest {};

// Compares corners 0 and 2, the bottom left and the top right. Two opposite corners fix a
// rectangle whose sides run along the axes, so this does not suit a rotated one.
void ExpectCorners(const RectTransform* rt, Vector2 bottomLeft, Vector2 topRight) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, bottomLeft.x, 1e-3f);
    EXPECT_NEAR(c[0].y, bottomLeft.y, 1e-3f);
    EXPECT_NEAR(c[2].x, topRight.x, 1e-3f);
    EXPECT_NEAR(c[2].y, topRight.y, 1e-3f);
}

// One child layout and the corners it should give. The resized parent spans (200, 150) to (600,
// 450). For the top right row the pivot lands at (600 - 5, 450 - 5) = (595, 445), and a 20 x 20
// size puts the bottom left at (575, 425).
struct AnchorCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    // World corners once the parent (centred on the 800 x 600 screen) is 400 x 300.
    Vector2 bottomLeft, topRight;
};

TEST_F(RectLayoutTest, ChildrenFollowTheirAnchorsWhenTheParentIsResized) {
    const AnchorCase cases[] = {
        {"stretched with 10 px margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {210, 160}, {590, 440}},
        {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 40}, {375, 280}, {425, 320}},
        {"pinned to the top right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {20, 20}, {575, 425}, {595, 445}},
        {"stretched across the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 30}, {200, 158}, {600, 188}},
        {"off-centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {30, 30}, {410, 320}, {440, 350}},
    };
    // In the first row both anchors stretch, so the size is the parent's plus sizeDelta: 400 - 20
    // by 300 - 20, or 380 x 280 about (400, 300).
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas* canvas = MakeCanvas();
        RectTransform* parent = MakeRect("panel", canvas->transform(), {0, 0}, {200, 100});
        RectTransform* child = MakeRect("child", parent, {0, 0}, {0, 0});
        child->set_anchorMin(c.anchorMin);
        child->set_anchorMax(c.anchorMax);
        child->set_pivot(c.pivot);
        child->set_anchoredPosition(c.anchored);
        child->set_sizeDelta(c.sizeDelta);
        // The parent grows from 200 x 100 only after the child is fully set up, so the expected
        // corners can come only from a child that follows a later resize.
        parent->set_sizeDelta({400, 300});
        ExpectCorners(child, c.bottomLeft, c.topRight);
        // The resize moves the world corners but must leave the stored layout values exactly as
        // they were set.
        EXPECT_EQ(child->anchoredPosition(), c.anchored);
        EXPECT_EQ(child->sizeDelta(), c.sizeDelta);
        engine().Reset();
    }
}

// A scene file gives an object its rect transform after its children's: the children keep their
// anchored places once the plain transform above them becomes a rectangle and is sized.
TEST_F(RectLayoutTest, ChildrenPlacedUnderAPlainTransformKeepTheirAnchoredPlacesWhenItBecomesARectangle) {
    Canvas* canvas = MakeCanvas();
    // Takes sibling index 0, so that the holder sits at 1 and a replacement put at the front of
    // the list would be noticed.
    MakeRect("before", canvas->transform(), {0, 0}, {10, 10});
    GameObject* holder = GameObject::Create("holder");
    holder->transform()->SetParent(canvas->transform(), false);
    // At this point the parent has no rectangle for the child's anchors to refer to.
    RectTransform* child = MakeRect("child", holder->transform(), {0, 0}, {0, 0});
    child->set_anchorMin({0, 0});
    child->set_anchorMax({1, 1});
    child->set_pivot({0, 0});
    // Adding the component replaces the object's transform, so the transform must be fetched again
    // from the holder rather than kept from before.
    auto* rt = holder->AddComponent<RectTransform>();
    ASSERT_EQ(holder->transform(), rt);
    EXPECT_EQ(rt->GetSiblingIndex(), 1) << "it keeps the plain transform's place (pointer hits are ordered by it)";
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    // Stretched anchors with no size delta make the holder fill the canvas, and the child fills
    // the holder in the same way, which gives (0, 0) to (800, 600).
    rt->set_sizeDelta({0, 0});
    EXPECT_EQ(child->anchoredPosition(), Vector2(0, 0));
    ExpectCorners(child, {0, 0}, {800, 600});
}

TEST_F(RectLayoutTest, OffsetsMoveOneEdgeAndKeepTheOther) {
    Canvas* canvas = MakeCanvas();
    RectTransform* parent = MakeRect("panel", canvas->transform(), {0, 0}, {200, 100});
    RectTransform* child = MakeRect("child", parent, {0, 0}, {0, 0});
    child->set_anchorMin({0, 0});
    child->set_anchorMax({1, 1});
    // The panel spans (300, 250) to (500, 350). An offsetMin of (10, 5) puts the bottom left at
    // (310, 255), and an offsetMax of (-30, -15) puts the top right at (470, 335). Setting the
    // second must not shift the corner placed by the first.
    child->set_offsetMin({10, 5});
    child->set_offsetMax({-30, -15});
    ExpectCorners(child, {310, 255}, {470, 335});
    EXPECT_EQ(child->offsetMin(), Vector2(10, 5));
    EXPECT_EQ(child->offsetMax(), Vector2(-30, -15));
    EXPECT_EQ(child->rect().size(), Vector2(160, 80));
}

TEST_F(RectLayoutTest, InsetFromAParentEdge) {
    Canvas* canvas = MakeCanvas();
    RectTransform* parent = MakeRect("panel", canvas->transform(), {0, 0}, {200, 100});
    RectTransform* child = MakeRect("child", parent, {0, 0}, {50, 50});
    // Each call settles one axis and leaves the other alone. The panel's top is at 350, so an
    // inset of 10 and a size of 20 give y from 320 to 340; its left is at 300, so 5 and 40 give x
    // from 305 to 345. The initial 50 x 50 size is gone once both have run.
    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 20);
    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 40);
    ExpectCorners(child, {305, 320}, {345, 340});
}

// A screen size, the way its two ratios to the reference are combined, and the expected factor. At
// 1280 x 1080 the width ratio is 1280 / 1920 = 2/3 and the height ratio is 1. Match 0 takes the
// first, match 1 the second, and 0.5 their geometric mean, sqrt(2/3) = 0.8165, not the average
// 0.8333. Expand takes the smaller ratio and Shrink the larger.
struct ScaleCase {
    int width, height;
    CanvasScaler::ScreenMatchMode mode;
    float match;
    float scale;
};

TEST_F(RectLayoutTest, CanvasScalesWithTheScreenAgainstItsReferenceResolution) {
    const ScaleCase cases[] = {
        {1920, 1080, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},
        {960, 540, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0.5f},
        {1280, 1080, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2.0f / 3.0f},
        {1280, 1080, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.0f},
        {1280, 1080, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0.8164966f},
        {1280, 1080, CanvasScaler::ScreenMatchMode::Expand, 0.0f, 2.0f / 3.0f},
        {1280, 1080, CanvasScaler::ScreenMatchMode::Shrink, 0.0f, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        Screen::SetResolution(c.width, c.height, false);
        Canvas* canvas = MakeCanvas();
        auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1920, 1080};
        scaler->screenMatchMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        // A 100 x 100 button pinned to the top right corner of the reference layout.
        RectTransform* button = MakeRect("button", canvas->transform(), {0, 0}, {100, 100});
        button->set_anchorMin({1, 1});
        button->set_anchorMax({1, 1});
        button->set_pivot({1, 1});
        // The scaler's settings are plain fields, so a frame has to run before the scale and the
        // corners are read.
        Frame();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        // The canvas's own width is in reference units: 1280 pixels at a scale of 2/3 make 1920.
        EXPECT_NEAR(canvas->rectTransform()->rect().width, c.width / c.scale, 1e-2f);
        // It stays in the screen's corner and is drawn at the canvas's scale.
        ExpectCorners(button, {c.width - 100 * c.scale, c.height - 100 * c.scale},
                      {static_cast<float>(c.width), static_cast<float>(c.height)});
        engine().Reset();
    }
}

TEST_F(RectLayoutTest, ReparentingKeepsTheWorldRectangleOrTheLayoutValues) {
    Canvas* canvas = MakeCanvas();
    RectTransform* a = MakeRect("a", canvas->transform(), {-200, 0}, {200, 200});
    RectTransform* b = MakeRect("b", canvas->transform(), {150, 50}, {100, 60});
    // The scale makes the two ways of reparenting differ. Under a the child measures 90 x 160; the
    // same layout values under b would give 40 x 20, drawn twice as large at 80 x 40.
    b->set_localScale({2, 2, 1});
    RectTransform* child = MakeRect("child", a, {10, 20}, {0, 0});
    child->set_anchorMin({0, 0});
    child->set_anchorMax({0.5f, 1});
    child->set_sizeDelta({-10, -40});
    Vector3 before[4];
    child->GetWorldCorners(before);

    // Passing true keeps the world rectangle, so the layout values have to be worked out anew for
    // b's size and scale.
    child->SetParent(b, true);
    Vector3 after[4];
    child->GetWorldCorners(after);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3f) << i;
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3f) << i;
    }

    // These are the values recomputed for b, not the ones first set under a. Passing false below
    // must carry them over untouched, wherever that puts the rectangle.
    Vector2 ap = child->anchoredPosition(), sd = child->sizeDelta();
    child->SetParent(a, false);
    EXPECT_EQ(child->anchoredPosition(), ap);
    EXPECT_EQ(child->sizeDelta(), sd);
}

TEST_F(RectLayoutTest, ObjectsAreFoundByPathAndCopiesKeepTheirLayout) {
    Canvas* canvas = MakeCanvas("UI");
    RectTransform* game = MakeRect("Game", canvas->transform(), {0, 0}, {300, 300});
    RectTransform* controls = MakeRect("Controls", game, {12, 34}, {56, 78});
    // Values unlike those MakeRect leaves behind, so a copy that fell back to the defaults would
    // fail below.
    controls->set_anchorMin({0.25f, 0.5f});
    controls->set_pivot({0, 1});
    EXPECT_EQ(GameObject::Find("UI/Game/Controls"), controls->gameObject());

    GameObject* copy = Instantiate(controls->gameObject(), game);
    auto* rt = dynamic_cast<RectTransform*>(copy->transform());
    // The cast gives null if the copy received a plain transform; stopping here keeps the lines
    // below from using it.
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMin(), Vector2(0.25f, 0.5f));
    EXPECT_EQ(rt->pivot(), Vector2(0, 1));
    EXPECT_EQ(rt->sizeDelta(), controls->sizeDelta());
    EXPECT_EQ(rt->anchoredPosition(), controls->anchoredPosition());
}

TEST_F(RectLayoutTest, AGraphicTurnsItsObjectsTransformIntoARectTransform) {
    auto* go = GameObject::Create("icon");
    auto* parent = GameObject::Create("parent");
    go->transform()->SetParent(parent->transform());
    // Set on the plain transform, so it survives only if the replacement takes it over along with
    // the parent link.
    go->transform()->set_localPosition({3, 4, 0});
    auto* img = go->AddComponent<Image>();
    ASSERT_TRUE(go->transform()->IsRectTransform());
    EXPECT_EQ(img->rectTransform(), go->transform());
    EXPECT_EQ(go->transform()->parent(), parent->transform());
    // The parent's child list must point at the new transform too, not just the other way round.
    EXPECT_EQ(parent->transform()->GetChild(0), go->transform());
    EXPECT_EQ(go->transform()->localPosition(), Vector3(3, 4, 0));
}

}  // namespace
