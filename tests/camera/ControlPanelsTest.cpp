/*
 * Drives the control panels through a scene built in code and checks which panel shows, how often
 * panels are opened or closed, and what reaches the virtual input. Requests enter through the
 * static Controls calls, go to the ControlsPanelManager in the scene, and end in OnOpen and
 * OnClose calls that the counting panels tally. Sub-panel requests take one step more, through the
 * character's SubPanelsController. The later fixtures skip the manager: they call OnOpen and
 * OnClose on vehicle panels directly, or drive buttons and axes, and step time with Frame and Run
 * because delays and button edges show only as frames pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "camera/ButtonHandler.h"
#include "camera/ControlButtonManager.h"
#include "camera/Controls.h"
#include "camera/ControlsPanelManager.h"
#include "camera/InputButton.h"
#include "camera/VehicleControlPanels.h"
#include "frontend/MenuPanelManager.h"
#include "platform/core/Exception.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// Counts what the manager tells it.
class CountingPanel : public ControlPanel {
public:
    int opens = 0, closes = 0;
    void OnOpen() override { ++opens; }
    void OnClose() override { ++closes; }
};

// Keeps the same tallies for a SubPanel, so a test can tell a sub-panel that was really closed
// from one merely hidden along with its parent.
class CountingSubPanel : public SubPanel {
public:
    int opens = 0, closes = 0;
    void OnOpen() override { ++opens; }
    void OnClose() override { ++closes; }
};

// UI/Canvas/Game/Controls with a character panel (sub-panels on foot and in flight) and one panel per
// vehicle kind, built as a scene so every part exists before anything wakes.
class ControlPanelsTest : public testing_support::EngineTest {
protected:
    // Input state is cleared after the base set-up so that a press left by an earlier test cannot
    // reach the panels of this one.
    void SetUp() override {
        EngineTest::SetUp();
        InputEvents::Reset();
    }

    // The Animator goes on with the panel because MenuPanelManager refers to panels by their
    // Animator. The object is switched off last, so a panel starts hidden unless the caller
    // switches it on again.
    template <class P>
    P* AddPanel(Transform* parent, const std::string& name, ControlsType type) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent, false);
        go->AddComponent<Animator>();
        auto* p = go->AddComponent<P>();
        p->ControlsType = type;
        go->SetActive(false);
        return p;
    }

    // The pointers below are filled by the registered builder, so they are null until Build has
    // loaded the scene. Passing false leaves out the tank panel and keeps its slot in vehicles
    // null.
    void Build(bool withTank = true) {
        SceneManager::RegisterScene("Controls", [this, withTank] {
            GameObject* ui = GameObject::Create("UI");
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->transform()->SetParent(ui->transform(), false);
            GameObject* game = GameObject::Create("Game");
            game->transform()->SetParent(canvas->transform(), false);
            GameObject* controls = GameObject::Create("Controls");
            controls->transform()->SetParent(game->transform(), false);
            mpm = controls->AddComponent<MenuPanelManager>();
            Transform* root = controls->transform();

            character = AddPanel<SubPanelsController>(root, "Character", ControlsType::Character);
            onFoot = AddPanel<CountingSubPanel>(character->transform(), "OnFoot", ControlsType::OnFoot);
            // AddPanel left it inactive. On foot is the sub-panel the character starts with, so it
            // is switched on by hand, which does not count as an open.
            onFoot->gameObject()->SetActive(true);
            onFly = AddPanel<CountingSubPanel>(character->transform(), "OnFly", ControlsType::OnFly);
            // The order here sets the indexes used in sub-panel requests: 0 is on foot, 1 is in
            // flight.
            character->ControlPanels = {onFoot->gameObject(), onFly->gameObject()};
            for (ControlsType t : {ControlsType::Car, ControlsType::Moto, ControlsType::Bike, ControlsType::Copter,
                                   ControlsType::Mech}) {
                vehicles[static_cast<int>(t)] = AddPanel<CountingPanel>(root, ControlsTypeName(t), t);
            }
            if (withTank) vehicles[static_cast<int>(ControlsType::Tank)] = AddPanel<CountingPanel>(root, "Tank", ControlsType::Tank);
            // Only an Animator is linked. The manager has to find its way from there to the
            // ControlPanel on the same object, which the first test checks.
            mpm->FirstOpen = character->panelAnimator();
            manager = controls->AddComponent<ControlsPanelManager>();
        });
        SceneManager::LoadScene("Controls");
        Frame();
    }

    MenuPanelManager* mpm = nullptr;
    ControlsPanelManager* manager = nullptr;
    SubPanelsController* character = nullptr;
    CountingSubPanel *onFoot = nullptr, *onFly = nullptr;
    // Indexed by the numeric value of ControlsType. Slots for types without a vehicle panel, such
    // as Character, stay null.
    CountingPanel* vehicles[13] = {};
};

TEST_F(ControlPanelsTest, StartsOnTheFirstOpenPanelFoundByPath) {
    Build();
    EXPECT_EQ(ControlsPanelManager::Instance(), manager);
    EXPECT_EQ(manager->activePanel(), character);
    EXPECT_TRUE(character->gameObject()->activeSelf());
    EXPECT_EQ(mpm->GetCurrentPanel(), character->panelAnimator());
    // 5 is the numeric value of ControlsType::Car, the slot that Build filled for it.
    EXPECT_EQ(manager->GetControlPanel(ControlsType::Car), vehicles[5]->transform());
    EXPECT_EQ(manager->GetControlPanel(ControlsType::OnFoot), nullptr);  // sub-panels are not listed
}

// Goes through the vehicle kinds in a table. A kind without a panel of its own is expected to
// leave the character panel up and to log no error.
TEST_F(ControlPanelsTest, VehicleKindsSwitchToTheirPanelsAndTheOthersLeaveTheShownOne) {
    struct Case {
        VehicleType vehicle;
        ControlsType shown;  // Character: nothing switched
    };
    const Case cases[] = {
        {VehicleType::Car, ControlsType::Car},       {VehicleType::Motorbike, ControlsType::Moto},
        {VehicleType::Bicycle, ControlsType::Bike},  {VehicleType::Tank, ControlsType::Tank},
        {VehicleType::Copter, ControlsType::Copter}, {VehicleType::Mech, ControlsType::Mech},
        {VehicleType::None, ControlsType::Character}, {VehicleType::Any, ControlsType::Character},
        {VehicleType::Boat, ControlsType::Character}, {VehicleType::Plane, ControlsType::Character},
        {VehicleType::SkateBoard, ControlsType::Character}, {VehicleType::HoverBoard, ControlsType::Character},
        {VehicleType::Gyro, ControlsType::Character},
    };
    Build();
    for (const Case& c : cases) {
        // Each case starts from the character panel. Without this, None would follow Mech and find
        // the mech panel still up, so "nothing switched" could not be told by looking for
        // Character.
        Controls::SetControlsByType(ControlsType::Character);
        Controls::SetControlsByVehicle(c.vehicle);
        ControlPanel* active = manager->activePanel();
        ASSERT_NE(active, nullptr);
        // The vehicle's number is added to the message, since the loop would otherwise not say
        // which case failed.
        EXPECT_EQ(active->ControlsType, c.shown) << static_cast<int>(c.vehicle);
        EXPECT_TRUE(active->gameObject()->activeSelf()) << static_cast<int>(c.vehicle);
        if (c.shown != ControlsType::Character) {
            EXPECT_FALSE(character->gameObject()->activeSelf()) << static_cast<int>(c.vehicle);
        }
    }
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

// A repeated request has to be recognised as such: opens stays at 1 and closes at 0 after the
// second Car request, and only the move to Moto raises closes to 1.
TEST_F(ControlPanelsTest, SwitchingToTheShownPanelCallsNeitherCloseNorOpen) {
    Build();
    CountingPanel* car = vehicles[static_cast<int>(ControlsType::Car)];
    Controls::SetControlsByType(ControlsType::Car);
    ASSERT_EQ(car->opens, 1);
    Controls::SetControlsByType(ControlsType::Car);
    EXPECT_EQ(car->opens, 1);
    EXPECT_EQ(car->closes, 0);
    Controls::SetControlsByType(ControlsType::Moto);
    EXPECT_EQ(car->closes, 1);
}

TEST_F(ControlPanelsTest, TypeWithoutPanelLogsAndSwitchesNothing) {
    Build(false);
    // Starting from Car rather than the default makes a fall back to the character panel visible
    // as a failure.
    Controls::SetControlsByType(ControlsType::Car);
    // Emptied here so that the error found below can only come from the tank request.
    log.Clear();
    Controls::SetControlsByVehicle(VehicleType::Tank);
    EXPECT_TRUE(log.Contains(LogType::Error, "No control panel for the control type Tank"));
    EXPECT_EQ(manager->activePanel(), vehicles[static_cast<int>(ControlsType::Car)]);
    EXPECT_EQ(vehicles[static_cast<int>(ControlsType::Car)]->closes, 0);
}

// One request causes two changes: the manager leaves the copter panel for the character, then the
// character swaps sub-panel 0 for sub-panel 1. The close count on the first and the open count on
// the second show that each was told once.
TEST_F(ControlPanelsTest, SubPanelRequestFromAVehicleShowsTheCharacterThenTheSubPanel) {
    Build();
    Controls::SetControlsByType(ControlsType::Copter);
    Controls::SetControlsSubPanel(ControlsType::Character, 1);
    EXPECT_EQ(manager->activePanel(), character);
    EXPECT_TRUE(character->gameObject()->activeSelf());
    EXPECT_FALSE(onFoot->gameObject()->activeSelf());
    EXPECT_EQ(onFoot->closes, 1);
    EXPECT_TRUE(onFly->gameObject()->activeSelf());
    EXPECT_EQ(onFly->opens, 1);
    EXPECT_EQ(character->currentPanelIndex(), 1);
    // Out of range and the same index change nothing.
    Controls::SetControlsSubPanel(ControlsType::Character, 2);
    Controls::SetControlsSubPanel(ControlsType::Character, 1);
    EXPECT_EQ(onFly->opens, 1);
    // With two sub-panels the valid indexes are 0 and 1, so the request for 2 must not be stored
    // as the current index.
    EXPECT_EQ(character->currentPanelIndex(), 1);
}

TEST_F(ControlPanelsTest, LeavingTheCharacterPanelKeepsItsSubPanelOpen) {
    Build();
    Controls::SetControlsSubPanel(ControlsType::Character, 0);  // the first request for 0 changes nothing
    EXPECT_EQ(onFoot->opens, 0);
    Controls::SetControlsByType(ControlsType::Car);
    EXPECT_EQ(onFoot->closes, 0);
    // activeSelf is the object's own flag and stays true under a hidden parent. The sub-panel is
    // out of sight here only because the character panel is inactive.
    EXPECT_TRUE(onFoot->gameObject()->activeSelf());
    // The index is the one already current, yet the request still has work to do: the car panel is
    // up, so the character has to be brought back.
    Controls::SetControlsSubPanel(ControlsType::Character, 0);
    EXPECT_EQ(manager->activePanel(), character);
    EXPECT_TRUE(onFoot->gameObject()->activeInHierarchy());
}

// The manager looks panels up by type, so a second Car panel would make that lookup ambiguous. The
// extra panel is added after the scene has loaded, which is why SetUpPanels is called directly
// here.
TEST_F(ControlPanelsTest, TwoPanelsOfOneTypeAreAnError) {
    Build();
    AddPanel<CountingPanel>(manager->transform(), "Car again", ControlsType::Car);
    EXPECT_THROW(manager->SetUpPanels(), ArgumentException);
}

TEST_F(ControlPanelsTest, FirstOpenWithoutPanelWarnsAndThrows) {
    GameObject* go = GameObject::Create("Controls");
    auto* m = go->AddComponent<MenuPanelManager>();
    GameObject* plain = GameObject::Create("Plain");
    // This object carries an Animator but neither a ControlPanel nor a nested MenuPanelManager, so
    // the search from FirstOpen ends with nothing.
    m->FirstOpen = plain->AddComponent<Animator>();
    log.Clear();
    auto* cpm = go->AddComponent<ControlsPanelManager>();  // its creation raises; the engine logs it
    EXPECT_TRUE(log.Contains(LogType::Warning, "Check this GameObject for having 'ControlPanel' or 'MenuPanelManager' component."));
    // Called directly, the same failed lookup reaches the caller as an exception. The component
    // itself remains usable after its failed start.
    EXPECT_THROW(cpm->GetControlPanel(m), ArgumentNullException);
    // A nested panel manager on the first-open object is looked into.
    auto* nested = plain->AddComponent<MenuPanelManager>();
    GameObject* inner = GameObject::Create("Inner");
    nested->FirstOpen = inner->AddComponent<Animator>();
    auto* panel = inner->AddComponent<CountingPanel>();
    // The search goes from m to Plain, finds the nested manager there, follows its FirstOpen to
    // Inner and returns the panel on that object.
    EXPECT_EQ(cpm->GetControlPanel(m), panel);
}

// Build is not called, so there is no manager instance. The static Controls calls have to accept
// that quietly, without a crash or a logged error.
TEST_F(ControlPanelsTest, NoManagerInTheSceneSwitchesNothing) {
    EXPECT_EQ(ControlsPanelManager::Instance(), nullptr);
    Controls::SetControlsByType(ControlsType::Car);
    Controls::SetControlsSubPanel(ControlsType::Character, 1);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

// ---- panels with a delayed get-out button ----

class VehiclePanelTest : public testing_support::EngineTest {};

// OnOpen starts a delay of GetInAnimationLength before the get-out button shows. With 1.0 seconds
// set, the button is still hidden at 0.9 and visible at 0.9 + 0.2 = 1.1.
TEST_F(VehiclePanelTest, GetOutButtonAppearsAfterTheGetInAnimation) {
    GameObject* go = GameObject::Create("Bike");
    auto* bike = go->AddComponent<BikeControlPanel>();
    GameObject* getOut = GameObject::Create("GetOut");
    getOut->SetActive(false);
    bike->GetOutButton = getOut;
    bike->GetInAnimationLength = 1.0f;
    GameObject* pedals = GameObject::Create("Pedals");
    auto* pedalAxis = pedals->AddComponent<ControlButtonManager>();
    // Switched off first, so that finding it enabled after OnOpen proves the panel did it. The
    // Vertical axis comes and goes with this component.
    pedalAxis->set_enabled(false);
    bike->ButtonManager = pedalAxis;
    bike->OnOpen();
    EXPECT_TRUE(pedalAxis->enabled());
    EXPECT_TRUE(VirtualInput::AxisExists("Vertical"));
    Run(0.9f);
    EXPECT_FALSE(getOut->activeSelf());
    Run(0.2f);
    EXPECT_TRUE(getOut->activeSelf());
    // Closing undoes what opening did: the button is hidden, the pedals are disabled and their
    // axis is removed.
    bike->OnClose();
    EXPECT_FALSE(getOut->activeSelf());
    EXPECT_FALSE(pedalAxis->enabled());
    EXPECT_FALSE(VirtualInput::AxisExists("Vertical"));
}

TEST_F(VehiclePanelTest, PendingGetOutIsDroppedWhenThePanelClosesFirst) {
    GameObject* go = GameObject::Create("Tank");
    auto* tank = go->AddComponent<TankControlPanel>();
    GameObject* getOut = GameObject::Create("GetOut");
    getOut->SetActive(false);
    tank->GetOutButton = getOut;
    tank->GetInAnimationLength = 1.0f;
    tank->OnOpen();
    Run(0.5f);
    tank->OnClose();
    EXPECT_FALSE(tank->GetOutPending());
    // This brings the time since opening to 1.5 seconds, past the 1.0 second delay, so a request
    // that had survived the close would have shown the button by now.
    Run(1.0f);
    EXPECT_FALSE(getOut->activeSelf());
    // Opened again, the full delay runs from the new opening.
    tank->OnOpen();
    Run(0.6f);
    // Only 0.6 seconds of the new delay have passed. Had the 0.5 seconds from the first opening
    // been carried over, the total of 1.1 would already have shown the button.
    EXPECT_FALSE(getOut->activeSelf());
    Run(0.5f);
    EXPECT_TRUE(getOut->activeSelf());
}

TEST_F(VehiclePanelTest, TankAndMechPanelsAreReachedOnlyOnceCreated) {
    // The inner try checks the message and throws again, so that EXPECT_THROW still sees the
    // exception and checks its type.
    EXPECT_THROW(
        {
            try {
                TankControlPanel::Instance();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "TankControlPanel is not initialized");
                throw;
            }
        },
        Exception);
    EXPECT_THROW(MechControlPanel::Instance(), Exception);
    auto* tank = GameObject::Create("Tank")->AddComponent<TankControlPanel>();
    auto* mech = GameObject::Create("Mech")->AddComponent<MechControlPanel>();
    EXPECT_EQ(TankControlPanel::Instance(), tank);
    EXPECT_EQ(MechControlPanel::Instance(), mech);
}

// No get-out button is linked here, so opening and closing run without one. The rotation buttons
// are shown by their own call, and OnClose has to hide both.
TEST_F(VehiclePanelTest, MechPanelClosesItsSideRotationButtons) {
    auto* mech = GameObject::Create("Mech")->AddComponent<MechControlPanel>();
    GameObject* left = GameObject::Create("RotateLeft");
    GameObject* right = GameObject::Create("RotateRight");
    left->SetActive(false);
    right->SetActive(false);
    mech->RotateLeft = left;
    mech->RotateRight = right;
    mech->OnOpen();
    mech->EnableToSideRotationButtons();
    EXPECT_TRUE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
    mech->OnClose();
    EXPECT_FALSE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
}

// ---- buttons ----

class ButtonsTest : public testing_support::EngineTest {};

// A held button must not stay down when its handler goes away. The handler remembers the name in
// downedStateName, and disabling uses it to release the button and then empties it, so a second
// disable finds nothing to release.
TEST_F(ButtonsTest, DisablingAHandlerReleasesItsHeldButtonOnce) {
    auto* h = GameObject::Create("Buttons")->AddComponent<ButtonHandler>();
    h->SetDownState("Sprint");
    // The press is read as a button-down edge in the frame that follows it.
    Frame();
    EXPECT_TRUE(VirtualInput::GetButtonDown("Sprint"));
    EXPECT_EQ(h->downedStateName, "Sprint");
    h->set_enabled(false);
    EXPECT_FALSE(VirtualInput::GetButton("Sprint"));
    EXPECT_EQ(h->downedStateName, "");
    // GetButton is already false before this frame, but the button-up edge is looked for in the
    // frame after the release and is gone one frame later.
    Frame();
    EXPECT_TRUE(VirtualInput::GetButtonUp("Sprint"));
    Frame();
    EXPECT_FALSE(VirtualInput::GetButtonUp("Sprint"));
    h->set_enabled(true);
    h->set_enabled(false);  // nothing held: nothing to release
    Frame();
    EXPECT_FALSE(VirtualInput::GetButtonUp("Sprint"));
}

// Each call replaces the previous value of the axis: 1, then -1, then 0. The values are read back
// without a frame in between.
TEST_F(ButtonsTest, AxisStatesSetTheNamedAxis) {
    auto* h = GameObject::Create("Buttons")->AddComponent<ButtonHandler>();
    h->SetAxisPositiveState("Lean");
    EXPECT_FLOAT_EQ(Controls::GetAxis("Lean"), 1.0f);
    h->SetAxisNegativeState("Lean");
    EXPECT_FLOAT_EQ(Controls::GetAxis("Lean"), -1.0f);
    h->SetAxisNeutralState("Lean");
    EXPECT_FLOAT_EQ(Controls::GetAxis("Lean"), 0.0f);
}

TEST_F(ButtonsTest, AVirtualButtonPressClicksTheInterfaceButton) {
    GameObject* go = GameObject::Create("GetOut");
    auto* button = go->AddComponent<Button>();
    auto* ib = go->AddComponent<InputButton>();
    ib->InputButtonName = "Action";
    int clicks = 0;
    button->onClick.Add([&clicks] { ++clicks; });
    // A frame without any press must not click, so the count of 1 below is due to the press alone.
    Frame();
    EXPECT_EQ(clicks, 0);
    VirtualInput::Press("Action");
    Frame();
    EXPECT_EQ(clicks, 1);
    Frame();  // held, not pressed again
    EXPECT_EQ(clicks, 1);
}

// The component is enabled on creation and brings the Vertical axis with it. Once disabled, the
// axis reads 0 and SetAxis has no effect, so the pedals cannot push a value while they are off.
TEST_F(ButtonsTest, PedalAxisLivesWhileItsManagerIsEnabled) {
    auto* pedals = GameObject::Create("Pedals")->AddComponent<ControlButtonManager>();
    pedals->SetAxis(-1.0f);
    EXPECT_FLOAT_EQ(Controls::GetAxis("Vertical"), -1.0f);
    pedals->set_enabled(false);
    EXPECT_FLOAT_EQ(Controls::GetAxis("Vertical"), 0.0f);
    pedals->SetAxis(1.0f);  // no axis while disabled
    EXPECT_FLOAT_EQ(Controls::GetAxis("Vertical"), 0.0f);
}

}  // namespace
