/*
 * Checks the value rules of sliders, buttons and animator parameters by calling the components
 * directly, with no canvas, pointer input or frames.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "tests/TestSupport.h"

using testing_support::EngineTest;
using namespace platform;

class UiElementsTest : public EngineTest {};

// With the maximum at 5, setting 7 is held to 5 and reported, and setting 5 again is silent. Then
// -1 becomes 0, and 2.6 rounds to 3 once whole numbers are on, which gives the three values heard.
TEST_F(UiElementsTest, SliderClampsAndTellsRealChangesOnly) {
    auto* s = GameObject::Create("bar")->AddComponent<Slider>();
    std::vector<float> heard;
    s->onValueChanged.Add([&](float v) { heard.push_back(v); });
    s->set_maxValue(5.0f);
    s->set_value(7.0f);
    s->set_value(5.0f);
    s->set_value(-1.0f);
    s->set_wholeNumbers(true);
    s->set_value(2.6f);
    EXPECT_EQ(heard, (std::vector<float>{5.0f, 0.0f, 3.0f}));
    s->set_maxValue(2.0f);  // shrinking the range pulls the value in
    EXPECT_FLOAT_EQ(s->value(), 2.0f);
}

TEST_F(UiElementsTest, ButtonClicksOnlyWhenInteractableAndRunning) {
    auto* go = GameObject::Create("btn");
    auto* b = go->AddComponent<Button>();
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    EXPECT_TRUE(b->Click());
    b->set_interactable(false);
    EXPECT_FALSE(b->Click());
    b->set_interactable(true);
    // The button is interactable again here, so the refusal can come only from the inactive
    // object.
    go->SetActive(false);
    EXPECT_FALSE(b->Click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiElementsTest, AnimatorParametersByNameAndHash) {
    auto* a = GameObject::Create("anim")->AddComponent<Animator>();
    a->SetBool("Open", true);
    a->SetInteger("Melee", -2);
    a->SetFloat(Animator::StringToHash("Speed"), 1.5f);
    a->SetTrigger("Blink");
    EXPECT_TRUE(a->GetBool(Animator::StringToHash("Open")));
    EXPECT_EQ(a->GetInteger("Melee"), -2);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.5f);
    EXPECT_EQ(a->GetInteger("Speed"), 0);  // another type reads as its default
    // Consuming a trigger reports that it was set and clears it in the same call, so the next look
    // finds nothing.
    EXPECT_TRUE(a->ConsumeTrigger(Animator::StringToHash("Blink")));
    EXPECT_FALSE(a->IsTriggerSet("Blink"));
}
