// The vehicle guns' desktop buttons: the left and right mouse buttons fire only for a press the game
// took with the cursor held, so the click on an offer's button or the one that takes the cursor back
// fires no gun.
#include <gtest/gtest.h>

#include "camera/CursorLocking.h"
#include "camera/DesktopControls.h"
#include "platform/input/Input.h"
#include "tests/TestSupport.h"
#include "vehicles/VehicleInput.h"

using namespace platform;

namespace {

class VehicleInputTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InputEvents::Reset();
        DesktopControls::SetActive(true);
    }
    void TearDown() override {
        CursorLocking::Lock(false);
        DesktopControls::SetActive(false);
        InputEvents::Reset();
        EngineTest::TearDown();
    }
};

struct GunButton {
    const char* button;
    int mouse;
};

TEST_F(VehicleInputTest, AGunFiresOnlyForAPressBegunWithTheCursorHeld) {
    GameObject::Create("lock")->AddComponent<CursorLocking>();
    for (const GunButton& g : {GunButton{"Fire", 0}, GunButton{"Fire2", 1}}) {
        SCOPED_TRACE(g.button);
        // The offer let the cursor go: its click is for the offer's button.
        CursorLocking::Lock(false);
        InputEvents::MouseButtonDown(g.mouse);
        Frame();
        EXPECT_FALSE(Game::Vehicle::DrivingButton(g.button)) << "a click with the cursor free";
        CursorLocking::Lock(true);  // the world took the cursor back meanwhile
        Frame();
        EXPECT_FALSE(Game::Vehicle::DrivingButton(g.button)) << "still held once the cursor is taken";
        InputEvents::MouseButtonUp(g.mouse);
        Frame();
        InputEvents::MouseButtonDown(g.mouse);
        Frame();
        EXPECT_TRUE(Game::Vehicle::DrivingButton(g.button)) << "the next press, with the cursor held, fires";
        InputEvents::MouseButtonUp(g.mouse);
        Frame();
        EXPECT_FALSE(Game::Vehicle::DrivingButton(g.button));
    }
}

TEST_F(VehicleInputTest, WithTheDesktopControlsOffTheMouseFiresNothing) {
    CursorLocking::Lock(true);
    DesktopControls::SetActive(false);
    InputEvents::MouseButtonDown(0);
    Frame();
    EXPECT_FALSE(Game::Vehicle::DrivingButton("Fire"));
    InputEvents::MouseButtonUp(0);
    Frame();
}

}  // namespace
