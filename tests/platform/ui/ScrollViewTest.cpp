/*
 * Drives a ScrollRect with scripted pointer and wheel input and checks where its content comes to
 * rest. MakeColumn and DragBy share the scroll and content fields, so MakeColumn has to run before
 * content is read; the paging test fills the same fields with a sideways layout of its own. Time
 * advances only through Frame, which makes glides and springs a matter of counting frames.
 */
#include <gtest/gtest.h>

#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class ScrollViewTest : public ui_test::UiTest {
protected:
    // Null until MakeColumn or the test body sets it, as is content.
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;

    // A 200 x 200 view over a column of content 600 high, its top at the view's top.
    void MakeColumn() {
        Canvas* canvas = MakeCanvas();
        auto* view = MakeGraphic("view", canvas->transform(), {0, 0}, {200, 200});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        content = MakeRect("content", view->transform(), {0, 0}, {0, 600});
        // Anchored along the view's top edge with the pivot at its own top, the content has y = 0
        // when its top shows. Raising y moves it up, and the bottom shows at 600 - 200 = 400.
        content->set_anchorMin({0, 1});
        content->set_anchorMax({1, 1});
        content->set_pivot({0.5f, 1});
        content->set_anchoredPosition({0, 0});
        scroll->content = content;
    }
    // Drags pointer 9 from the view's centre by `dy` in steps of `step` pixels, a frame per step.
    void DragBy(float dy, float step, bool release = true) {
        EventSystem& es = EventSystem::current();
        Vector2 p = At({0, 0});
        es.Process({9, p, true, false});
        // The step needs the same sign as dy and must not be zero, or the loop sends the pointer
        // the wrong way or never ends. A distance of 100 in steps of 10 takes ten moves.
        for (float moved = 0; std::fabs(moved) < std::fabs(dy);) {
            moved += step;
            es.Process({9, p + Vector2(0, moved)});
            Frame(0.02f);
        }
        // With release false the pointer stays down, so a test can look at the content in
        // mid-drag; it must then send the release itself.
        if (release) es.Process({9, p + Vector2(0, dy), false, true});
    }
};

TEST_F(ScrollViewTest, ContentFollowsTheFingerThenGlidesAndStops) {
    MakeColumn();
    DragBy(100, 10);
    EXPECT_NEAR(content->anchoredPosition().y, 100.0f, 1e-3f);
    // Ten pixels per 0.02 s frame is 500 pixels a second, so the bound leaves ample room for
    // smoothing.
    EXPECT_GT(scroll->velocity().y, 100.0f);
    float before = content->anchoredPosition().y;
    Frame(0.02f);
    EXPECT_GT(content->anchoredPosition().y, before);  // still moving after the release
    // Six seconds of frames, enough for the glide to die out completely.
    for (int i = 0; i < 300; ++i) Frame(0.02f);
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    EXPECT_LE(content->anchoredPosition().y, 400.0f + 1e-3f);  // never left past the end
}

TEST_F(ScrollViewTest, ElasticContentSpringsBackAndClampedContentStops) {
    MakeColumn();
    // No movement type has been set yet, so this half relies on the default being elastic.
    DragBy(-100, -10, false);  // pulling the top of the content down past the view's top
    float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -100.0f);  // it stretches less than the finger moved
    EventSystem::current().Process({9, At({0, -100}), false, true});
    for (int i = 0; i < 100; ++i) Frame(0.02f);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);

    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Without inertia no glide can follow the release and blur the result of clamping.
    scroll->inertia = false;
    DragBy(-100, -10);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
}

TEST_F(ScrollViewTest, NormalizedPositionRunsFromBottomToTop) {
    MakeColumn();
    Frame(0.02f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    // The content's y is (1 - position) * 400, so 0 gives 400 and 0.25 gives 300.
    scroll->set_verticalNormalizedPosition(0.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 400.0f, 1e-3f);
    scroll->set_verticalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->anchoredPosition().y, 300.0f, 1e-3f);
    std::vector<Vector2> heard;
    // Added after the position was set but before the next frame, which is when the change is
    // reported.
    scroll->onValueChanged.Add([&](Vector2 v) { heard.push_back(v); });
    Frame(0.02f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].y, 0.25f, 1e-4f);
    Frame(0.02f);
    EXPECT_EQ(heard.size(), 1u);  // only changes are told
}

TEST_F(ScrollViewTest, TheWheelScrollsAndTheSnapSettlesOnAPage) {
    Canvas* canvas = MakeCanvas();
    auto* view = MakeGraphic("view", canvas->transform(), {0, 0}, {200, 200});
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->vertical = false;
    content = MakeRect("pages", view->transform(), {0, 0}, {600, 200});
    // With the pivot and anchors on the left edge, x = 0 shows page 0, -200 page 1 and -400 page
    // 2.
    content->set_pivot({0, 0.5f});
    content->set_anchorMin({0, 0.5f});
    content->set_anchorMax({0, 0.5f});
    for (int i = 0; i < 3; ++i) {
        RectTransform* page = MakeRect("page" + std::to_string(i), content, {0, 0}, {200, 200});
        page->set_anchorMin({0, 0.5f});
        page->set_anchorMax({0, 0.5f});
        page->set_anchoredPosition({100.0f + 200.0f * i, 0});
    }
    scroll->content = content;
    auto* snap = view->gameObject()->AddComponent<ScrollSnap>();
    std::vector<int> pages;
    snap->onPageChanged.Add([&](int p) { pages.push_back(p); });

    // A slow drag most of a page to the left lands on the next page.
    EventSystem& es = EventSystem::current();
    es.Process({9, At({0, 0}), true, false});
    // Five pixels every five frames is 50 pixels a second, so distance rather than speed should
    // decide the page. At -120 the content is 80 from page 1 and 120 from page 0.
    for (int x = 1; x <= 24; ++x) {
        es.Process({9, At({-5.0f * x, 0})});
        for (int f = 0; f < 5; ++f) Frame(0.02f);
    }
    es.Process({9, At({-120, 0}), false, true});
    for (int i = 0; i < 40; ++i) Frame(0.02f);
    EXPECT_EQ(snap->currentPage(), 1);
    EXPECT_NEAR(content->anchoredPosition().x, -200.0f, 0.5f);
    // Page 5 is beyond the last index and is held to 2. No frame runs before the checks, so the
    // jump must take effect at once.
    snap->GoToPage(5, true);
    EXPECT_EQ(snap->currentPage(), 2);
    EXPECT_NEAR(content->anchoredPosition().x, -400.0f, 0.5f);
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));

    // The wheel moves horizontal-only content sideways.
    snap->set_enabled(false);
    float x = content->anchoredPosition().x;
    InputEvents::MouseMove(At({0, 0}));
    // A wheel step of -30 in y becomes +30 in x, from -400 to -370. The content is at its far end,
    // so this is the direction with room to move.
    InputEvents::Scroll({0, -30});
    Frame(0.02f);
    EXPECT_NEAR(content->anchoredPosition().x, x + 30.0f, 1e-3f);
}

}  // namespace
