/*
 * Drives sliders, toggles and buttons with made-up pointer events and checks the values,
 * notifications and tints that come out. A test builds its controls with the fixture's helpers,
 * feeds pointer samples to the event system or calls Click() directly, then reads the control
 * back. A sample holds a pointer id, a position and two flags, pressed and released; without the
 * flags it is a plain move. Samples of one gesture share an id and come in order: press, moves,
 * release.
 */
#include <gtest/gtest.h>

#include "platform/ui/Selectable.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class ControlsTest : public ui_test::UiTest {};

TEST_F(ControlsTest, SliderFollowsThePointerAndPlacesItsFillAndHandle) {
    Canvas* canvas = MakeCanvas();
    auto* bg = MakeGraphic("slider", canvas->transform(), {0, 0}, {200, 20});
    auto* slider = bg->gameObject()->AddComponent<Slider>();
    // Both areas have zero size but anchors from 0 to 1, so they cover the slider. The slider then
    // places fill and handle by their anchors inside them, and a share of 0.75 is simply an anchor
    // of 0.75.
    RectTransform* fillArea = MakeRect("fill area", bg->transform(), {0, 0}, {0, 0});
    fillArea->set_anchorMin({0, 0});
    fillArea->set_anchorMax({1, 1});
    RectTransform* fill = MakeRect("fill", fillArea, {0, 0}, {0, 0});
    fill->set_anchorMin({0, 0});
    fill->set_anchorMax({0, 1});
    RectTransform* handleArea = MakeRect("handle area", bg->transform(), {0, 0}, {0, 0});
    handleArea->set_anchorMin({0, 0});
    handleArea->set_anchorMax({1, 1});
    RectTransform* handle = MakeRect("handle", handleArea, {0, 0}, {10, 0});
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->set_minValue(0);
    slider->set_maxValue(10);
    std::vector<float> heard;
    slider->onValueChanged.Add([&](float v) { heard.push_back(v); });

    EventSystem& es = EventSystem::current();
    // Pressing a quarter of the way in sets 2.5 at once; dragging has no threshold.
    es.Process({5, At({-50, 0}), true, false});
    // The bar is 200 wide and centred on 0, so x = -50 is 50 from its left end: 50 / 200 = 0.25 of
    // the range 0 to 10.
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    es.Process({5, At({-48, 3})});
    EXPECT_FLOAT_EQ(slider->value(), 2.6f);
    // Beyond the end of the bar the drag goes on, and the value stops at the maximum.
    es.Process({5, At({300, 0})});
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    es.Process({5, At({50, 0})});
    es.Process({5, At({50, 0}), false, true});
    EXPECT_FLOAT_EQ(slider->value(), 7.5f);
    // Heard were 2.5, 2.6, 10 and 7.5. The release where the last move ended changes nothing, so
    // it is not announced.
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.75f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.75f);
    Vector3 c[4];
    fill->GetWorldCorners(c);
    EXPECT_NEAR(c[2].x, At({50, 0}).x, 1e-3f);

    slider->set_wholeNumbers(true);
    slider->direction = Slider::Direction::RightToLeft;
    es.Process({5, At({-50, 0}), true, false});
    es.Process({5, At({-50, 0}), false, true});
    EXPECT_FLOAT_EQ(slider->value(), 8.0f);  // 7.5 from the right, rounded

    slider->set_interactable(false);
    // Here the slider would read (100 - 90) / 200 = 0.05 of its range, far from 8, so an unchanged
    // 8 shows the press was ignored.
    es.Process({5, At({90, 0}), true, false});
    es.Process({5, At({90, 0}), false, true});
    EXPECT_FLOAT_EQ(slider->value(), 8.0f);
}

TEST_F(ControlsTest, OneToggleOfAGroupIsOn) {
    Canvas* canvas = MakeCanvas();
    auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
    Toggle* t[3];
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        auto* img = MakeGraphic("t" + std::to_string(i), canvas->transform(), {-100.0f + 100.0f * i, 0}, {50, 50});
        t[i] = img->gameObject()->AddComponent<Toggle>();
        // The starting state is set before the listener is added, so heard holds just what the
        // clicks cause.
        t[i]->SetIsOnWithoutNotify(i == 0);
        t[i]->set_group(group);
        t[i]->onValueChanged.Add([&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
    }
    EventSystem& es = EventSystem::current();
    es.Process({0, At({100, 0}), true, false});
    es.Process({0, At({100, 0}), false, true});
    // The toggle that loses its place is announced first, then the clicked one; the middle one was
    // off and stays silent.
    EXPECT_EQ(heard, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_TRUE(t[2]->isOn());
    // Clicking the one that is on cannot switch the group off...
    heard.clear();
    t[2]->Click();
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_TRUE(heard.empty());
    // ...unless the group allows it.
    group->allowSwitchOff = true;
    t[2]->Click();
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(heard, (std::vector<std::string>{"2-"}));
}

TEST_F(ControlsTest, ButtonTintsItsGraphicByState) {
    Canvas* canvas = MakeCanvas();
    auto* img = MakeGraphic("button", canvas->transform(), {0, 0}, {100, 100});
    auto* button = img->gameObject()->AddComponent<Button>();
    ColorBlock colors;
    colors.normalColor = Color(1, 1, 1, 1);
    colors.highlightedColor = Color(0.9f, 0.9f, 0.9f, 1);
    colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    colors.disabledColor = Color(0.2f, 0.2f, 0.2f, 0.5f);
    // Without a fade the tint can be read right after an event, with no frames run in between.
    colors.fadeDuration = 0.0f;
    button->set_colors(colors);
    ASSERT_EQ(button->targetGraphic.get(), img);
    EventSystem& es = EventSystem::current();
    es.Process({-1, At({0, 0})});
    EXPECT_EQ(img->tint(), colors.highlightedColor);
    es.Process({-1, At({0, 0}), true, false});
    EXPECT_EQ(img->tint(), colors.pressedColor);
    es.Process({-1, At({0, 0}), false, true});
    EXPECT_EQ(img->tint(), colors.highlightedColor);
    es.Process({-1, At({300, 0})});
    EXPECT_EQ(img->tint(), colors.normalColor);
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    button->set_interactable(false);
    EXPECT_EQ(img->tint(), colors.disabledColor);
    EXPECT_EQ(img->color(), Color::white());  // the tint never touches the colour game code sets
}

struct Listener {
    int heard = 0;
    void OnClick() { ++heard; }
};

TEST_F(ControlsTest, ButtonListenersAreAddedRemovedAndCleared) {
    auto* b = GameObject::Create("b")->AddComponent<Button>();
    Listener x, y;
    b->onClick.Add(Delegate<void()>::Bind(&x, &Listener::OnClick));
    b->onClick.Add(Delegate<void()>::Bind(&y, &Listener::OnClick));
    b->Click();
    // Remove gets a newly built delegate, so a match goes by object and method. Both listeners
    // share the method, so the object must count too: x hears one click and y two.
    b->onClick.Remove(Delegate<void()>::Bind(&x, &Listener::OnClick));
    b->Click();
    b->onClick.Clear();
    b->Click();
    EXPECT_EQ(x.heard, 1);
    EXPECT_EQ(y.heard, 2);
}

TEST_F(ControlsTest, AGroupThatSwitchesInteractionOffStopsClicks) {
    Canvas* canvas = MakeCanvas();
    auto* panel = MakeRect("panel", canvas->transform(), {0, 0}, {300, 300});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    auto* button = MakeGraphic("button", panel, {0, 0}, {100, 100})->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    group->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_FALSE(button->Click());
    group->interactable = true;
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 1);
}

}  // namespace
