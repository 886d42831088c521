// The camera framework's touch controls: fingers into touch records, the controls' values, the
// layouts, and the input wrapper reading them on a device.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/InputManager.h"
#include "camera/InputWrapper.h"
#include "camera/MobileControls.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "tests/TestSupport.h"

using platform::GameObject;
using platform::InputEvents;
using platform::Touch;
using platform::TouchPhase;
using platform::Vector2;

namespace {

// Fills in just the id, position and phase, the parts of a touch these tests vary; the remaining
// fields keep the defaults of Touch.
Touch Finger(int id, Vector2 at, TouchPhase phase) {
    Touch t;
    t.fingerId = id;
    t.position = at;
    t.phase = phase;
    return t;
}

// Gives each test a fresh MobileControls on a screen of known size. Tests hand finger lists to
// Step or queue mouse events and run engine frames; both ways end in the same touch records, which
// the controls then read.
class MobileControlsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The round numbers make fractions easy to turn into pixels: a Position of (0.1, 0.2) is
        // the point (100, 100), and a Size of (0.1, 0.2) is a square of 100 pixels.
        platform::Screen::SetResolution(1000, 500, false);
        controls = GameObject::Create("MobileControls")->AddComponent<MobileControls>();
    }
    void TearDown() override {
        // The flag is static and outlives the test, so a test that ends with it set would make the
        // next one read touch controls instead of keys.
        InputWrapper::Mobile = false;
        InputEvents::Reset();
        EngineTest::TearDown();
    }
    // One frame of the given fingers through the controls.
    void Step(const std::vector<Touch>& fingers, float now = 0.0f) {
        // The records have to be filled before the controls look at them; the other way round each
        // control would act on the fingers of the step before.
        controls->Touches().Feed(fingers, now);
        controls->UpdateControls();
    }
    // Puts the control on the same game object as MobileControls, where the next UpdateControls
    // picks it up. Position and Size are fractions of the screen, and the keys are the names under
    // which the control answers; a stick takes one per axis.
    template <class T>
    T* Add(Vector2 pos, Vector2 size, const char* key0, const char* key1 = "") {
        auto* c = controls->gameObject()->AddComponent<T>();
        c->Position = pos;
        c->Size = size;
        c->InputKey0 = key0;
        c->InputKey1 = key1;
        return c;
    }
    MobileControls* controls = nullptr;
};

// Uses a processor of its own with two slots, so that running out of slots takes three fingers,
// and passes the time by hand so that PressTime is exact.
TEST_F(MobileControlsTest, FingersBecomeTouchRecordsThatStartMoveRestEndAndFreeTheirSlot) {
    TouchProcessor p(2);
    p.Feed({Finger(7, Vector2(10, 10), TouchPhase::Began)}, 1.0f);
    ASSERT_EQ(p.GetActiveTouchCount(), 1);
    EXPECT_EQ(p.GetTouch(0).Status, TouchStatus::Start);
    EXPECT_EQ(p.GetTouch(0).FingerId, 7);
    // Finger 7 keeps slot 0 and finger 8 takes the free slot 1, which leaves nothing for finger 9.
    // DeltaPosition counts from the previous feed and StartPosition stays where the finger came
    // down; PressTime is 1.5 - 1.0 = 0.5.
    p.Feed({Finger(7, Vector2(15, 10), TouchPhase::Moved), Finger(8, Vector2(50, 50), TouchPhase::Began),
            Finger(9, Vector2(90, 90), TouchPhase::Began)},
           1.5f);
    EXPECT_EQ(p.GetActiveTouchCount(), 2) << "a third finger finds no slot";
    EXPECT_EQ(p.GetTouch(0).Status, TouchStatus::Moving);
    EXPECT_EQ(p.GetTouch(0).DeltaPosition, Vector2(5, 0));
    EXPECT_EQ(p.GetTouch(0).StartPosition, Vector2(10, 10));
    EXPECT_FLOAT_EQ(p.GetTouch(0).PressTime, 0.5f);
    EXPECT_EQ(p.GetTouch(1).FingerId, 8);
    // A lifted finger keeps its slot for this one feed with the status End, so that a control can
    // still see the release.
    p.Feed({Finger(7, Vector2(15, 10), TouchPhase::Stationary), Finger(8, Vector2(50, 50), TouchPhase::Ended)}, 2.0f);
    EXPECT_EQ(p.GetTouch(0).Status, TouchStatus::Stationary);
    EXPECT_EQ(p.GetTouch(1).Status, TouchStatus::End);
    // The same empty feed does two things: slot 1, which had already reported End, becomes
    // Invalid, while slot 0, whose finger vanished without an Ended phase, reports End first.
    // Without that step a control holding finger 7 would not learn of its release.
    p.Feed({}, 2.1f);
    EXPECT_EQ(p.GetTouch(1).Status, TouchStatus::Invalid) << "an ended finger frees its slot";
    EXPECT_EQ(p.GetTouch(0).Status, TouchStatus::End) << "a finger gone without an end ends";
    // Slot 0 reported End in the last feed, so this one frees it and no touch is left.
    p.Feed({}, 2.2f);
    EXPECT_EQ(p.GetActiveTouchCount(), 0);
}

TEST_F(MobileControlsTest, TheLeftMouseButtonPlaysAFingerAndTwoQuickClicksCountTwoTaps) {
    InputEvents::MouseMove(Vector2(100, 100));
    // The pointer arrives a frame before the press, so the touch begins at (100, 100) with no
    // travel of its own.
    Frame();
    InputEvents::MouseButtonDown(0);
    Frame();  // the controls scan in their Update
    // A reference to the slot, not a copy: the checks after later frames read the same record as
    // it changes. This works because the second click lands in slot 0 again.
    const SimTouch& t = controls->Touches().GetTouch(0);
    EXPECT_EQ(t.Status, TouchStatus::Start);
    EXPECT_EQ(t.Position, Vector2(100, 100));
    InputEvents::MouseMove(Vector2(130, 100));
    Frame();
    EXPECT_EQ(t.Status, TouchStatus::Moving);
    EXPECT_EQ(t.DeltaPosition, Vector2(30, 0));
    // No event was queued for this frame, so the button is still down but the pointer rests.
    Frame();
    EXPECT_EQ(t.Status, TouchStatus::Stationary);
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_EQ(t.Status, TouchStatus::End);
    // The press follows one frame after the release, when the record has just shown End; the slot
    // starts over, but the tap count carries on from the first click.
    InputEvents::MouseButtonDown(0);
    Frame();
    EXPECT_EQ(t.Status, TouchStatus::Start);
    EXPECT_EQ(t.TapCount, 2) << "within the double-click time";
}

TEST_F(MobileControlsTest, TheStickReportsItsDeflectionWithinTheUnitCircleAndOnlyFromItsSide) {
    // 100 x 100 pixels around (150, 150).
    auto* stick = Add<Stick>(Vector2(0.1f, 0.2f), Vector2(0.1f, 0.2f), "Horizontal", "Vertical");
    stick->Side = ControlSide::Left;
    Step({Finger(1, Vector2(150, 150), TouchPhase::Began)});
    EXPECT_TRUE(stick->Operating);
    // 25 pixels right of the centre, with half of the 100 pixel square as full travel: 25 / 50 =
    // 0.5.
    Step({Finger(1, Vector2(175, 150), TouchPhase::Moved)});
    float x = 0, y = 0;
    ASSERT_TRUE(stick->Axis("Horizontal", x) && stick->Axis("Vertical", y));
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    // 300 pixels above the centre would be a deflection of 6, so the value is cut to length 1 with
    // its direction kept. The finger is far outside the square by now, yet the stick goes on
    // following it because the touch began inside.
    Step({Finger(1, Vector2(150, 450), TouchPhase::Moved)});
    EXPECT_FLOAT_EQ(stick->Value.magnitude(), 1.0f) << "held on the rim";
    EXPECT_FLOAT_EQ(stick->Value.y, 1.0f);
    Step({Finger(1, Vector2(150, 450), TouchPhase::Ended)});
    EXPECT_FALSE(stick->Operating);
    EXPECT_EQ(stick->Value, Vector2::zero());
    Step({Finger(2, Vector2(300, 300), TouchPhase::Began)});
    EXPECT_FALSE(stick->Operating) << "a touch that starts off the stick";
    stick->Position = Vector2(0.6f, 0.2f);  // now on the right half, still left-only
    // (650, 150) is the middle of the moved stick, so it is Side that refuses this touch and not
    // the distance.
    Step({Finger(3, Vector2(650, 150), TouchPhase::Began)});
    EXPECT_FALSE(stick->Operating);
}

// One row of the press table: the button's three switches, the path of the finger, and what the
// button should report. pressedWhileHeld is read after the move with the finger still down,
// pressedAfter once the finger has gone.
struct ButtonCase {
    const char* name;
    bool toggle, hold, drag;
    // Fingers: start on or off the button, then moves on or off, then lifts.
    bool startOn, thenOn;
    bool pressedWhileHeld, pressedAfter;
};

// Joins the fixture's controls and Step helper with a table row, so each row runs as a test with
// its own SetUp.
class ButtonTable : public MobileControlsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTable, PressAndRelease) {
    const ButtonCase& c = GetParam();
    auto* b = Add<Button>(Vector2(0.5f, 0.5f), Vector2(0.1f, 0.2f), "Jump");  // (500..600, 250..350)
    b->Toggle = c.toggle;
    b->Hold = c.hold;
    b->Drag = c.drag;
    const Vector2 on(550, 300), off(900, 50);
    Step({Finger(1, c.startOn ? on : off, TouchPhase::Began)});
    Step({Finger(1, c.thenOn ? on : off, TouchPhase::Moved)});
    bool held = false, down = false, up = false;
    ASSERT_TRUE(b->ButtonOf("Jump", held, down, up));
    EXPECT_EQ(held, c.pressedWhileHeld) << c.name;
    Step({Finger(1, c.thenOn ? on : off, TouchPhase::Ended)});
    // One more step without fingers, so the check sees the settled state after the release and not
    // the step of the release itself.
    Step({});
    b->ButtonOf("Jump", held, down, up);
    EXPECT_EQ(held, c.pressedAfter) << c.name;
}

// The rows differ in pairs. Sliding off ends a plain press, but with Hold it lasts until the
// finger lifts. Sliding on from (900, 50) to (550, 300) presses nothing unless Drag is set. Toggle
// alone leaves the button pressed after the finger has gone.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonTable,
                         ::testing::Values(ButtonCase{"plain", false, false, false, true, true, true, false},
                                           ButtonCase{"slid off", false, false, false, true, false, false, false},
                                           ButtonCase{"held off", false, true, false, true, false, true, false},
                                           ButtonCase{"toggled", true, false, false, true, true, true, true},
                                           ButtonCase{"slid onto", false, false, false, false, true, false, false},
                                           ButtonCase{"dragged onto", false, false, true, false, true, true, false}));

TEST_F(MobileControlsTest, AButtonGivesOneDownEdgeAndOneUpEdge) {
    auto* b = Add<Button>(Vector2(0.5f, 0.5f), Vector2(0.1f, 0.2f), "Fire");
    bool held = false, down = false, up = false;
    Step({Finger(1, Vector2(550, 300), TouchPhase::Began)});
    b->ButtonOf("Fire", held, down, up);
    EXPECT_TRUE(held && down && !up);
    // The same finger resting on the button: held stays true, but the down edge belongs to the
    // step of the press alone. Code that acts on down would otherwise fire again in each frame of
    // a long press.
    Step({Finger(1, Vector2(550, 300), TouchPhase::Stationary)});
    b->ButtonOf("Fire", held, down, up);
    EXPECT_TRUE(held && !down && !up);
    Step({Finger(1, Vector2(550, 300), TouchPhase::Ended)});
    b->ButtonOf("Fire", held, down, up);
    EXPECT_TRUE(!held && !down && up);
    // The return value says whether the button answers to the name at all, separately from whether
    // it is pressed.
    EXPECT_FALSE(b->ButtonOf("Jump", held, down, up)) << "another name";
}

TEST_F(MobileControlsTest, TwoFingersPinchTwistAndPanAndThePriorityDecidesAParallelMove) {
    auto* zoom = Add<Zoom>(Vector2(0, 0), Vector2(1, 1), "Zoom");
    auto* rotate = Add<Rotate>(Vector2(0, 0), Vector2(1, 1), "Rotate");
    auto* pan = Add<Pan>(Vector2(0, 0), Vector2(1, 1), "Pan");
    for (BaseControl* c : std::vector<BaseControl*>{zoom, rotate, pan}) c->PreserveTextureRatio = false;
    // The first step only gives the gestures something to measure from: fingers 200 pixels apart
    // on a level line.
    Step({Finger(1, Vector2(400, 250), TouchPhase::Began), Finger(2, Vector2(600, 250), TouchPhase::Began)});
    // Apart by 100 pixels (a fifth of the screen's height).
    Step({Finger(1, Vector2(350, 250), TouchPhase::Moved), Finger(2, Vector2(650, 250), TouchPhase::Moved)});
    Vector2 g;
    ASSERT_TRUE(zoom->Gesture("Zoom", g));
    EXPECT_NEAR(g.x, 0.2f, 1e-5f);
    EXPECT_NEAR(rotate->RotateDelta, 0.0f, 1e-4f);
    EXPECT_EQ(pan->PanDelta, Vector2::zero()) << "fingers moving apart do not pan";
    // A quarter turn about their middle.
    Step({Finger(1, Vector2(500, 100), TouchPhase::Moved), Finger(2, Vector2(500, 400), TouchPhase::Moved)});
    EXPECT_NEAR(std::fabs(rotate->RotateDelta), 90.0f, 1e-3f);
    // Both up by 50 pixels.
    Step({Finger(1, Vector2(500, 150), TouchPhase::Moved), Finger(2, Vector2(500, 450), TouchPhase::Moved)});
    EXPECT_NEAR(pan->PanDelta.y, 0.1f, 1e-5f);
    EXPECT_NEAR(zoom->ZoomDelta, 0.0f, 1e-5f);
    controls->GesturePriority = ControlPriority::Pan;
    // Both fingers move upwards, but not in parallel: their distance grows from 300 to about 334
    // pixels. That would count as a zoom, so the zero below comes from the priority and not from
    // the fingers' geometry.
    Step({Finger(1, Vector2(480, 170), TouchPhase::Moved), Finger(2, Vector2(530, 500), TouchPhase::Moved)});
    EXPECT_EQ(zoom->ZoomDelta, 0.0f) << "with the pan first, fingers moving the same way only pan";
    EXPECT_GT(pan->PanDelta.y, 0.0f);
    Step({Finger(1, Vector2(480, 170), TouchPhase::Ended), Finger(2, Vector2(530, 500), TouchPhase::Stationary)});
    EXPECT_FALSE(zoom->Gesture("Zoom", g)) << "one finger is no pinch";
}

// Both controls cover the whole screen and compete for one finger. The pan is asked first but must
// decline, or the camera could not be turned wherever the two overlap.
TEST_F(MobileControlsTest, APanForTwoFingersLeavesOneFingerToTheCameraPanel) {
    auto* panel = Add<CameraPanel>(Vector2(0, 0), Vector2(1, 1), "Rotate", "RotateY");
    auto* pan = Add<Pan>(Vector2(0, 0), Vector2(1, 1), "Pan");
    panel->PreserveTextureRatio = pan->PreserveTextureRatio = false;
    pan->Priority = 1;  // it is asked first
    pan->SingleTouch = false;
    Step({Finger(1, Vector2(500, 250), TouchPhase::Began)});
    // Five steps of 20 pixels to the right, from x 500 to 600, with one finger all the way.
    for (int i = 1; i <= 5; ++i) Step({Finger(1, Vector2(500.0f + 20.0f * i, 250), TouchPhase::Moved)});
    EXPECT_FALSE(pan->Operating);
    EXPECT_TRUE(panel->Operating);
    EXPECT_GT(panel->Delta.x, 0.0f) << "the finger turns the camera";
    ASSERT_TRUE(controls->SetLayout(MobileControls::Layout::Orbit));
    for (BaseControl* c : controls->Controls()) {
        if (auto* p = dynamic_cast<Pan*>(c)) {
            EXPECT_FALSE(p->SingleTouch) << "the orbit layout's pan wants two fingers";
        }
    }
}

// The stick switches off the Character group while it is touched. Fire belongs to that group and
// Rotate does not, so the pair shows that the other inputs go on working. The group comes back in
// the very step in which the finger ends.
TEST_F(MobileControlsTest, ATouchOnAControlSwitchesItsInputGroupOffUntilItEnds) {
    InputManager* manager = InputManager::Instance();
    auto* stick = Add<Stick>(Vector2(0.1f, 0.2f), Vector2(0.1f, 0.2f), "Horizontal", "Vertical");
    stick->DisableInputGroup = InputGroup::Character;
    Step({Finger(1, Vector2(150, 150), TouchPhase::Began)});
    EXPECT_FALSE(manager->GetInput(InputType::Fire).Enabled);
    EXPECT_TRUE(manager->GetInput(InputType::Rotate).Enabled);
    Step({Finger(1, Vector2(150, 150), TouchPhase::Ended)});
    EXPECT_TRUE(manager->GetInput(InputType::Fire).Enabled);
}

TEST_F(MobileControlsTest, EveryLayoutReadsItsControlsAndTheEmptyOneHasNone) {
    using L = MobileControls::Layout;
    for (L l : {L::FPS, L::Orbit, L::RPG, L::RTS, L::ThirdPerson}) {
        ASSERT_TRUE(controls->SetLayout(l)) << MobileControls::LayoutResource(l);
        EXPECT_FALSE(controls->Controls().empty()) << MobileControls::LayoutResource(l);
    }
    ASSERT_TRUE(controls->SetLayout(L::FPS));
    int sticks = 0, buttons = 0;
    for (BaseControl* c : controls->Controls()) {
        // The comparison adds 1 for a match and 0 otherwise.
        sticks += c->Type() == ControlType::Stick;
        buttons += c->Type() == ControlType::Button;
    }
    EXPECT_EQ(sticks, 1);
    EXPECT_GE(buttons, 4);
    // An empty layout is still a successful load: the call returns true, and the controls of the
    // FPS layout before it are gone.
    EXPECT_TRUE(controls->SetLayout(L::Empty));
    EXPECT_TRUE(controls->Controls().empty());
    EXPECT_EQ(MobileControls::LayoutResource(L::RTS), "Config/MobileLayouts/RTSLayout");
}

TEST_F(MobileControlsTest, OnADeviceTheWrapperReadsTheControlsAndOnADesktopTheKeys) {
    EXPECT_EQ(InputWrapper::GetTouchSource(), controls) << "enabled controls register";
    auto* stick = Add<Stick>(Vector2(0.1f, 0.2f), Vector2(0.1f, 0.2f), "Horizontal", "Vertical");
    stick->PreserveTextureRatio = true;
    auto* jump = Add<Button>(Vector2(0.5f, 0.5f), Vector2(0.1f, 0.2f), "Jump");
    auto* zoom = Add<Zoom>(Vector2(0, 0), Vector2(1, 1), "Zoom");
    zoom->PreserveTextureRatio = false;
    (void)jump;
    // Finger 1 lands on the stick and finger 2 on the jump button. The zoom covers the whole
    // screen, so both are on it as well, but it may not use fingers that other controls hold.
    Step({Finger(1, Vector2(150, 150), TouchPhase::Began), Finger(2, Vector2(550, 300), TouchPhase::Began)});
    Step({Finger(1, Vector2(175, 150), TouchPhase::Moved), Finger(2, Vector2(550, 300), TouchPhase::Stationary)});
    // Set only now, after the fingers were fed: the controls track touches whatever the flag says,
    // and the flag decides at the time of the query where the wrapper reads from.
    InputWrapper::Mobile = true;
    EXPECT_FLOAT_EQ(InputWrapper::GetAxis("Horizontal"), 0.5f);
    EXPECT_TRUE(InputWrapper::GetButton("Jump"));
    EXPECT_FALSE(InputWrapper::GetButton("Fire")) << "no control for it";
    float z = 0;
    EXPECT_FALSE(InputWrapper::GetTouchAxis("Zoom", z)) << "two fingers held by other controls are no pinch";
    InputWrapper::Mobile = false;
    EXPECT_FALSE(InputWrapper::GetButton("Jump")) << "a desktop reads the keys";
    // Disabling takes the controls back out of the wrapper, so it does not go on asking controls
    // that are switched off.
    controls->set_enabled(false);
    EXPECT_EQ(InputWrapper::GetTouchSource(), nullptr);
}

}  // namespace
