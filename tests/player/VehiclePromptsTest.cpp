// The get-in and get-out prompts: what a request takes away goes at once, what it brings up waits
// its five seconds, and a wait that a later request overtook brings up nothing.
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/TestSupport.h"

using platform::GameObject;

namespace {

class VehiclePromptsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        pim = GameObject::Create("Interactions")->AddComponent<PlayerInteractionsManager>();
        in = GameObject::Create("GetIn");
        out = GameObject::Create("GetOut");
        pim->GetInVehicleButton = in;
        pim->GetOutVehicleButton = out;
        Frame();
        // Only the requests of the test: the vehicle choice (no vehicle near) would turn both off.
        pim->set_enabled(false);
    }
    void Shows(bool getIn, bool getOut, const char* when) {
        EXPECT_EQ(in->activeSelf(), getIn) << "get in, " << when;
        EXPECT_EQ(out->activeSelf(), getOut) << "get out, " << when;
    }
    PlayerInteractionsManager* pim = nullptr;
    GameObject* in = nullptr;
    GameObject* out = nullptr;
};

TEST_F(VehiclePromptsTest, TakingTheSeatHidesGetInAtOnceAndShowsGetOutFiveSecondsLater) {
    pim->SwitchInOutVehicleButtons(true, false, false);
    Shows(true, false, "offered");
    pim->SwitchInOutVehicleButtons(false, true, true);  // seated
    Shows(false, false, "just seated");
    Run(4.8f);
    Shows(false, false, "before the wait is over");
    Run(0.4f);
    Shows(false, true, "after the wait");
}

TEST_F(VehiclePromptsTest, SteppingOutHidesGetOutAtOnce) {
    pim->SwitchInOutVehicleButtons(false, true, false);
    pim->SwitchInOutVehicleButtons(true, false, true);  // out, the vehicle still there
    pim->outFromCar = true;
    Shows(false, false, "just out");
    Run(5.2f);
    Shows(true, false, "after the wait");
}

TEST_F(VehiclePromptsTest, AnOvertakenWaitBringsUpNothing) {
    // Out of one vehicle and, within the wait, into another: the first wait must not take the
    // get-out prompt away from the seat, nor bring it up early.
    pim->SwitchInOutVehicleButtons(true, false, true);
    pim->outFromCar = true;
    Run(2.0f);
    pim->SwitchInOutVehicleButtons(false, true, true);
    Run(3.2f);
    Shows(false, false, "when the first wait ends");
    EXPECT_FALSE(pim->outFromCar) << "the first wait still ends the time after stepping out";
    Run(2.0f);
    Shows(false, true, "when the second wait ends");
}

TEST_F(VehiclePromptsTest, ARequestAtOnceIsNotUndoneByAWaitStillRunning) {
    pim->SwitchInOutVehicleButtons(false, true, true);
    pim->SwitchInOutVehicleButtons(false, false, false);  // the death screen
    Run(5.2f);
    Shows(false, false, "after the wait");
}

}  // namespace
