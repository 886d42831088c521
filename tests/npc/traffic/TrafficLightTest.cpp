/*
 * Checks that a light's signal follows from the scene clock, so lights with the same settings
 * agree no matter when they were switched on. The cycle runs there and back: half of red, yellow,
 * half of green, then the same in reverse, 48 seconds for a full turn with the default times. One
 * test feeds chosen clock values straight to the calculation; the others let the engine run first
 * and then read the current signal or which lamps are active.
 */
#include <gtest/gtest.h>

#include "npc/traffic/TrafficLight.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "tests/TestSupport.h"

using namespace platform;
using Game::Traffic::TrafficLight;
using C = Game::Traffic::TrafficLightColor;

namespace {

class TrafficLightTest : public testing_support::EngineTest {
protected:
    struct Light {
        TrafficLight* light;
        GameObject* lamps[3];
    };
    // Red 20, yellow 4, green 20 seconds, each signal with one lamp object.
    Light Make(bool redFirst, bool active = true, float red = 20, float yellow = 4, float green = 20) {
        GameObject* go = GameObject::Create("TrafficLight");
        // The object stays off while the light is filled in, so the light does not run with an
        // empty or half-built signal list. It also lets a test leave the light off and switch it
        // on later.
        go->SetActive(false);
        Light l{go->AddComponent<TrafficLight>(), {}};
        l.light->RedFirst = redFirst;
        const char* names[3] = {"Red", "Yellow", "Green"};
        float times[3] = {red, yellow, green};
        for (int i = 0; i < 3; ++i) {
            l.lamps[i] = GameObject::Create(names[i]);
            // The index doubles as the colour value, so the name and time arrays must keep the
            // order red 0, yellow 1, green 2.
            l.light->LightAndObjects.push_back({static_cast<C>(i), times[i], {l.lamps[i]}});
        }
        if (active) go->SetActive(true);
        return l;
    }
};

TEST_F(TrafficLightTest, TheClockGivesTheSignalAndTheTimeLeft) {
    Light l = Make(true);
    EXPECT_FLOAT_EQ(l.light->CycleTime(), 24.0f);  // 10 + 4 + 10
    struct Case {
        float clock;
        C color;
        float left;
        bool walkingUp;
    } cases[] = {{5, C::Red, 5, true}, {12, C::Yellow, 2, true}, {30, C::Green, 4, false}, {40, C::Red, 8, false},
                 {47, C::Red, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        float left = 0;
        bool up = false;
        // The phase is the place within one 24 second pass and the parity gives the direction.
        // Clock 30 is phase 6 of pass 1, which is odd and starts with green, so 10 - 6 leaves 4
        // seconds.
        float phase = std::fmod(c.clock, 24.0f);
        bool even = static_cast<int>(c.clock / 24.0f) % 2 == 0;
        EXPECT_EQ(l.light->CalculateCurrentColor(phase, even, left, up), c.color);
        EXPECT_NEAR(left, c.left, 1e-4f);
        EXPECT_EQ(up, c.walkingUp);
    }
}

TEST_F(TrafficLightTest, ALightCyclesRedYellowGreenYellowWithEachSignalsLampOnly) {
    Light l = Make(true);
    Frame();
    // Red and green show their full 20 s across the turn, yellow 4 s on each pass.
    const std::pair<float, C> expected[] = {{2, C::Red},     {9, C::Red},    {11, C::Yellow}, {15, C::Green},
                                            {33, C::Green},  {35, C::Yellow}, {39, C::Red},   {57, C::Red},
                                            {59, C::Yellow}, {63, C::Green}};
    for (const auto& [at, color] : expected) {
        // The listed times are absolute, so this runs just the gap since the previous sample; the
        // list has to stay in ascending order.
        Run(at - Time::time());
        SCOPED_TRACE(at);
        EXPECT_EQ(l.light->CurrentLight(), color);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(l.lamps[i]->activeSelf(), i == static_cast<int>(color));
    }
}

TEST_F(TrafficLightTest, CrossingLightsShowOppositeEndsOfTheCycle) {
    Light northSouth = Make(true);
    Light eastWest = Make(false);
    Frame();
    // The red-first light is red, green, red and red at these times. Yellow has no opposite end,
    // so a sample that fell in it would check nothing.
    for (float at : {3.0f, 25.0f, 40.0f, 50.0f}) {
        Run(at - Time::time());
        SCOPED_TRACE(at);
        C a = northSouth.light->CurrentLight(), b = eastWest.light->CurrentLight();
        if (a == C::Red) {
            EXPECT_EQ(b, C::Green);
        } else if (a == C::Green) {
            EXPECT_EQ(b, C::Red);
        }
    }
}

// The sector streaming switches lights off and on: one switched on at any time shows what a light
// that ran all along shows, through its turns too.
TEST_F(TrafficLightTest, ALightSwitchedOnMidSignalStaysInStepWithOneThatRanAllAlong) {
    Light along = Make(true);
    Light late[] = {Make(true, false), Make(true, false), Make(true, false), Make(true, false)};
    // The switch-on times fall in red, yellow, green and the returning red: 45 is phase 21 of the
    // second pass.
    const float starts[] = {3.0f, 12.5f, 20.0f, 45.0f};
    int mismatches = 0;
    for (int step = 0; step < 6000; ++step) {  // two minutes
        // Read before the frame, so a light switched on in this step goes through the frame before
        // it is compared.
        float t = Time::time();
        for (int i = 0; i < 4; ++i)
            if (!late[i].light->gameObject()->activeSelf() && t >= starts[i]) late[i].light->gameObject()->SetActive(true);
        Frame(0.02f);
        for (int i = 0; i < 4; ++i)
            if (late[i].light->gameObject()->activeSelf() && late[i].light->CurrentLight() != along.light->CurrentLight())
                ++mismatches;
    }
    // A frame at a switch may see one light a step ahead: a handful, not seconds of difference.
    EXPECT_LE(mismatches, 8);
}

TEST_F(TrafficLightTest, ALightWithoutCycleTimeDoesNothing) {
    Light l = Make(true, true, 0, 0, 0);
    Run(2.0f);
    EXPECT_EQ(l.light->CycleTime(), 0.0f);
    for (GameObject* lamp : l.lamps) EXPECT_FALSE(lamp->activeSelf());
    // A light with no signals at all has a zero cycle as well, and must get through its frames the
    // same way.
    TrafficLight* empty = GameObject::Create("Empty")->AddComponent<TrafficLight>();
    Run(1.0f);
    EXPECT_EQ(empty->CycleTime(), 0.0f);
}

}  // namespace
