/*
 * Checks how the stat displays turn a value into something drawn: a slider fraction, a rounded
 * number, or a scaled sprite with a label in the world. Some tests let a CharacterStat push its
 * values to the display set as its StatDisplay, others call the display directly, and the
 * expectations read the UI component underneath. The displays look up their parts among their own
 * object and its children, so the tests build those parts first, except where a missing part is
 * the point.
 */
#include <string>

#include "platform/anim/Animator.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "player/CharacterStat.h"
#include "player/CharacterStatDisplay.h"
#include "tests/player/PlayerFixture.h"

using namespace Game::Character::Stats;
using platform::GameObject;
using player_test::PlayerTest;

namespace {

class StatDisplayTest : public PlayerTest {
protected:
    // A slider bar with a blink overlay child carrying an animator and an image.
    StatBar* MakeBar(float fillPercent) {
        auto* go = GameObject::Create("bar");
        go->AddComponent<platform::Slider>();
        auto* blink = GameObject::Create("blink");
        blink->transform()->SetParent(go->transform());
        blink->AddComponent<platform::Image>();
        animator = blink->AddComponent<platform::Animator>();
        // Added last, since the bar looks for its animator as soon as it is created and logs an
        // error when there is none.
        auto* bar = go->AddComponent<StatBar>();
        bar->fillAmountPercent = fillPercent;
        return bar;
    }
    // The animator of the bar made last, null until MakeBar has run. Tests read and reset the
    // blink trigger through it.
    platform::Animator* animator = nullptr;
};

}  // namespace

struct BarCase {
    float fillPercent, max, current, slider;
};
class StatDisplayBarTable : public StatDisplayTest, public ::testing::WithParamInterface<BarCase> {};
TEST_P(StatDisplayBarTable, SliderShowsScaledFraction) {
    const auto c = GetParam();
    StatBar* bar = MakeBar(c.fillPercent);
    CharacterStat stat;
    stat.StatDisplay = bar;
    // A stat takes the current value first and the maximum second. The displays' own Setup, used
    // further down, takes them the other way round.
    stat.Setup(c.current, c.max);
    EXPECT_NEAR(bar->GetComponent<platform::Slider>()->value(), c.slider, 1e-5f);
}
// The slider shows current / max times the fill share: 50 of 200 with share 1 gives 0.25, and 100
// of 100 with share 0.5 gives 0.5. A value over the maximum, 150 of 100, stays at a full bar.
INSTANTIATE_TEST_SUITE_P(Cases, StatDisplayBarTable,
                         ::testing::Values(BarCase{0.5f, 100, 100, 0.5f}, BarCase{1.0f, 200, 50, 0.25f},
                                           BarCase{0.8f, 100, 0, 0.0f}, BarCase{1.0f, 100, 150, 1.0f}));

TEST_F(StatDisplayTest, ChangeBlinksAndInactiveBlinkWaitsForEnable) {
    StatBar* bar = MakeBar(1.0f);
    CharacterStat stat;
    stat.StatDisplay = bar;
    stat.Setup(100.0f, 100.0f);
    stat.Change(-10.0f);
    EXPECT_TRUE(animator->IsTriggerSet("Blink"));
    // The trigger stays set until something takes it, so it is cleared by hand to let the next
    // check see a new blink.
    animator->ResetTrigger("Blink");
    stat.Set(50.0f);  // a plain set does not blink
    EXPECT_FALSE(animator->IsTriggerSet("Blink"));

    bar->set_enabled(false);
    // A disabled bar does not set the trigger but remembers the blink in `delayedBlink`. Enabling
    // it plays the blink and clears the mark, so it is not played twice.
    stat.Change(-10.0f);
    EXPECT_FALSE(animator->IsTriggerSet("Blink"));
    EXPECT_TRUE(bar->delayedBlink);
    bar->set_enabled(true);
    EXPECT_TRUE(animator->IsTriggerSet("Blink"));
    EXPECT_FALSE(bar->delayedBlink);
}

TEST_F(StatDisplayTest, BarColourGoesToFillAndBlinkImage) {
    auto* go = GameObject::Create("bar");
    auto* fill = GameObject::Create("fill");
    fill->transform()->SetParent(go->transform());
    auto* fillImage = fill->AddComponent<platform::Image>();
    auto* slider = go->AddComponent<platform::Slider>();
    slider->fillRect = fill->transform();
    auto* blink = GameObject::Create("blink");
    blink->transform()->SetParent(go->transform());
    auto* blinkImage = blink->AddComponent<platform::Image>();
    blink->AddComponent<platform::Animator>();
    // Inactive while the colour fields are set, so the bar wakes with them and can tint the
    // slider's fill on activation.
    go->SetActive(false);
    auto* bar = go->AddComponent<StatBar>();
    bar->DoSetColor = true;
    bar->BarColor = platform::Color(0.2f, 0.4f, 0.6f, 1.0f);
    go->SetActive(true);
    EXPECT_EQ(fillImage->color(), bar->BarColor);
    bar->BlinkRed();
    // The red has alpha 0, so setting the colour does not make the overlay visible by itself.
    EXPECT_EQ(blinkImage->color(), platform::Color(1, 0, 0, 0));
}

TEST_F(StatDisplayTest, MissingPartsAreReported) {
    auto* go = GameObject::Create("bare");
    auto* bar = go->AddComponent<StatBar>();
    // Expected straight after the component is added, with no frame run and no value set.
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Can't find blinkingAnimator"));
    bar->SetCurrent(10.0f);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Can't find Slider"));
    // A display without its part switches itself off after the error.
    EXPECT_FALSE(bar->enabled());
    bar->OnChanged(-1.0f);  // nothing to blink with: no failure

    auto* text = GameObject::Create("bareText")->AddComponent<StatText>();
    text->SetCurrent(5.0f);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Can't find Text"));
    EXPECT_FALSE(text->enabled());
}

struct TextCase {
    float value;
    const char* shown;
};
class StatDisplayTextTable : public StatDisplayTest, public ::testing::WithParamInterface<TextCase> {};
TEST_P(StatDisplayTextTable, TextShowsNoDecimals) {
    auto* go = GameObject::Create("text");
    auto* label = go->AddComponent<platform::Text>();
    auto* text = go->AddComponent<StatText>();
    text->SetCurrent(GetParam().value);
    EXPECT_EQ(label->text(), GetParam().shown);
}
// 37.4 and 37.6 show rounding to the nearest whole number, not cutting. No Setup call runs here,
// so the 250 shown as 100 is held by the maximum the display starts with.
INSTANTIATE_TEST_SUITE_P(Cases, StatDisplayTextTable,
                         ::testing::Values(TextCase{37.4f, "37"}, TextCase{37.6f, "38"}, TextCase{0.2f, "0"},
                                           TextCase{100.0f, "100"}, TextCase{250.0f, "100"}));

TEST_F(StatDisplayTest, SetupAndSetMaxIgnoreNonPositiveMax) {
    auto* go = GameObject::Create("text");
    go->AddComponent<platform::Text>();
    auto* text = go->AddComponent<StatText>();
    // Maximum 80 and current 90, so the current value is cut to 80.
    text->Setup(80.0f, 90.0f);
    EXPECT_FLOAT_EQ(text->max, 80.0f);
    EXPECT_FLOAT_EQ(text->current, 80.0f);
    text->SetMax(0.0f);
    // The negative maximum is ignored while the 20 beside it is still taken: the maximum stays 80
    // and the current value becomes 20.
    text->Setup(-5.0f, 20.0f);
    EXPECT_FLOAT_EQ(text->max, 80.0f);
    EXPECT_FLOAT_EQ(text->current, 20.0f);
}

struct WorldCase {
    float current;
    bool shown;
    float scaleX;
    const char* text;
};
class StatDisplayWorldTable : public StatDisplayTest, public ::testing::WithParamInterface<WorldCase> {};
TEST_P(StatDisplayWorldTable, WorldBarShowsOnlyPartialValues) {
    const auto c = GetParam();
    auto* go = GameObject::Create("world");
    auto* front = GameObject::Create("front");
    front->transform()->SetParent(go->transform());
    // Three different scales, so the checks can tell that the bar changes x and leaves y alone.
    front->transform()->set_localScale(platform::Vector3(1, 2, 3));
    auto* label = GameObject::Create("label");
    label->transform()->SetParent(go->transform());
    auto* mesh = label->AddComponent<platform::TextMesh>();
    auto* bar = go->AddComponent<WorldStatBar>();
    bar->SpriteFrontTrf = front->transform();
    Frame();  // scene start: children and text are found
    bar->Setup(100.0f, c.current);
    EXPECT_EQ(front->activeSelf(), c.shown);
    EXPECT_EQ(label->activeSelf(), c.shown);
    if (c.shown) {
        EXPECT_NEAR(front->transform()->localScale().x, c.scaleX, 1e-5f);
        EXPECT_FLOAT_EQ(front->transform()->localScale().y, 2.0f);
        EXPECT_EQ(mesh->text(), c.text);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, StatDisplayWorldTable,
                         ::testing::Values(WorldCase{100.0f, false, 0, ""}, WorldCase{0.0f, false, 0, ""},
                                           WorldCase{37.4f, true, 0.374f, "37/100"},
                                           WorldCase{99.6f, true, 0.996f, "100/100"}));
