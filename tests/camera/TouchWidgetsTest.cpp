/*
 * Drives the on-screen move stick, look pad, aim pad, their switcher and a steering wheel with
 * injected touches, and reads the results back mostly from VirtualInput. The fixture builds the
 * widgets from plain rectangles on an unscaled canvas, so positions are screen pixels. A touch has
 * to be queued before the frame that delivers it, which is what Down, Move and Up take care of.
 * The widgets also need their parts assigned before they are enabled, so the builders wake them
 * late or switch them off and on. WheelTest adds the wheel to the same fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/ButtonHandler.h"
#include "camera/JoyPad.h"
#include "camera/Joystick.h"
#include "camera/LookControlsSwitcher.h"
#include "camera/TouchPad.h"
#include "camera/Wheel.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

constexpr float kPi = 3.14159265358979f;

// A 1920 x 1080 screen with an unscaled overlay canvas (world units are pixels); fingers are real
// touches that the pointer events carry to the widgets.
class TouchWidgetsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1920, 1080, false);
        InputEvents::Reset();
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        // Brings the canvas up to the new resolution before a test places its rectangles on it.
        Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        InputEvents::Reset();
        EngineTest::TearDown();
        // The resolution is shared by the whole process, so it is put back for the tests after
        // this one.
        Screen::SetResolution(1280, 720, false);
    }

    // A rectangle of `size` whose pivot sits at `screen`, anchored at its parent's bottom-left corner
    // (or, with `rightEdge`, the bottom-right corner of the screen with the pivot in its own corner).
    RectTransform* Rect(const std::string& name, Transform* parent, Vector2 screen, Vector2 size, bool target) {
        GameObject* go = GameObject::Create(name);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetParent(parent ? parent : canvas->transform(), false);
        rt->set_sizeDelta(size);
        // Set as a world position and after the parent, so `screen` means screen pixels for nested
        // rectangles too.
        rt->set_position(Vector3(screen.x, screen.y, 0.0f));
        // Only the touch areas take rays. A ring or knob that did so would lie over its area and
        // catch the finger meant for it.
        go->AddComponent<Image>()->raycastTarget = target;
        return rt;
    }
    Transform* Root() { return canvas->transform(); }

    void Down(int finger, Vector2 p) {
        InputEvents::TouchDown(finger, p);
        Frame();
    }
    void Move(int finger, Vector2 p) {
        InputEvents::TouchMove(finger, p);
        Frame();
    }
    // The first frame delivers the release and the second moves past it, so edges such as
    // GetButtonUp are over when this returns. A test that wants to see them has to queue the
    // release itself and run one frame.
    void Up(int finger, Vector2 p) {
        InputEvents::TouchUp(finger, p);
        Frame();
        Frame();
    }

    // The move stick over the left of the screen, ring and knob inside it.
    Joystick* MakeStick(bool staticPosition = false) {
        // Covers x 60 to 860 and y 40 to 840; the touches in the stick tests start inside this
        // square.
        RectTransform* area = Rect("MoveArea", nullptr, Vector2(460.0f, 440.0f), Vector2(800.0f, 800.0f), true);
        RectTransform* base = Rect("Base", area, Vector2(300.0f, 300.0f), Vector2(200.0f, 200.0f), false);
        RectTransform* thumb = Rect("Thumb", area, Vector2(300.0f, 300.0f), Vector2(80.0f, 80.0f), false);
        auto* stick = area->gameObject()->AddComponent<Joystick>();
        stick->Thumb = thumb->gameObject();
        stick->Base = base->gameObject();
        stick->StaticPosition = staticPosition;
        stick->set_enabled(false);  // picks the parts up and registers its axes as a panel would
        stick->set_enabled(true);
        stickBase = base;
        stickThumb = thumb;
        return stick;
    }

    // The look area in the screen's bottom-right corner: a look pad over it and the aim pad with the switcher.
    void MakeLookArea() {
        // Covers the right half of the screen, x 960 to 1920, at full height.
        RectTransform* padArea = Rect("LookPad", nullptr, Vector2(1440.0f, 540.0f), Vector2(960.0f, 1080.0f), true);
        padArea->gameObject()->SetActive(false);  // woken once set up, as a scene would
        lookPad = padArea->gameObject()->AddComponent<TouchPad>();
        lookPad->HorizontalAxisName = "Horizontal_R";
        lookPad->VerticalAxisName = "Vertical_R";

        GameObject* area = GameObject::Create("LookArea");
        auto* rt = area->AddComponent<RectTransform>();
        rt->SetParent(padArea, false);
        // Anchors and pivot share the bottom-right corner, so the area covers x 1420 to 1920 and y
        // 0 to 500. A touch at (1700, 300) therefore lands on the aim area, while one at (1100,
        // 600) reaches only the look pad around it.
        rt->set_anchorMin(Vector2(1.0f, 0.0f));
        rt->set_anchorMax(Vector2(1.0f, 0.0f));
        rt->set_pivot(Vector2(1.0f, 0.0f));
        rt->set_sizeDelta(Vector2(500.0f, 500.0f));
        rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
        area->AddComponent<Image>();
        lookBase = Rect("AimBase", rt, Vector2(1700.0f, 250.0f), Vector2(200.0f, 200.0f), false);
        lookThumb = Rect("AimThumb", rt, Vector2(1700.0f, 250.0f), Vector2(80.0f, 80.0f), false);
        handler = area->AddComponent<ButtonHandler>();
        aimPad = area->AddComponent<JoyPad>();
        aimPad->Thumb = lookThumb->gameObject();
        aimPad->Base = lookBase->gameObject();
        // The same two axis names as the look pad. Both write to one pair of axes, so the two pads
        // must not be enabled at the same time.
        aimPad->HorizontalAxisName = "Horizontal_R";
        aimPad->VerticalAxisName = "Vertical_R";
        // The look pad has the shared axes until a finger touches the area and the switcher swaps
        // the two.
        aimPad->set_enabled(false);
        // Added after the pads and the button handler, because it looks for all three and turns
        // itself off when it cannot find them.
        switcher = area->AddComponent<LookControlsSwitcher>();
        padArea->gameObject()->SetActive(true);
    }

    Canvas* canvas = nullptr;
    RectTransform *stickBase = nullptr, *stickThumb = nullptr, *lookBase = nullptr, *lookThumb = nullptr;
    TouchPad* lookPad = nullptr;
    JoyPad* aimPad = nullptr;
    ButtonHandler* handler = nullptr;
    LookControlsSwitcher* switcher = nullptr;
};

// ---- move stick ----

TEST_F(TouchWidgetsTest, StickComesUpUnderTheFingerBeforeAnyDeflection) {
    MakeStick();
    // Inside the area but away from (300, 300), where the ring rests. Ring and knob jump to the
    // finger, and as deflection is measured from there, the first touch gives zero on both axes.
    Down(1, Vector2(400.0f, 200.0f));
    EXPECT_EQ(stickBase->position(), Vector3(400.0f, 200.0f, 0.0f));
    EXPECT_EQ(stickThumb->position(), Vector3(400.0f, 200.0f, 0.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
}

TEST_F(TouchWidgetsTest, StickDeflectionIsAFractionOfTheRangeAndTheKnobStopsOnTheCircle) {
    MakeStick();
    Vector3 baseStart = stickBase->position();
    Down(1, Vector2(400.0f, 400.0f));
    // 50 pixels from where the finger came down, over a range of 100.
    Move(1, Vector2(450.0f, 400.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
    // 150 pixels exceed the range: the axis stops at 1 and the knob at 400 + 100 = 500, while the
    // finger is already at 550.
    Move(1, Vector2(550.0f, 400.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(stickThumb->position(), Vector3(500.0f, 400.0f, 0.0f));
    Move(1, Vector2(400.0f, 330.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), -0.7f);
    // Letting go clears both axes and sends the ring back to its resting place; otherwise the
    // figure would keep walking.
    Up(1, Vector2(400.0f, 330.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(stickBase->position(), baseStart);
}

TEST_F(TouchWidgetsTest, StickResponseCurveShapesBothDirections) {
    Joystick* stick = MakeStick();
    // The curve passes through (0.5, 0.25), so it differs from a straight line right where the
    // test reads it.
    stick->InputModefaer = AnimationCurve({Keyframe(0.0f, 0.0f, 0.5f, 0.5f), Keyframe(0.5f, 0.25f, 1.5f, 1.5f),
                                           Keyframe(1.0f, 1.0f, 1.5f, 1.5f)});
    Down(1, Vector2(400.0f, 400.0f));
    Move(1, Vector2(450.0f, 400.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.25f);
    // The curve has keys from 0 to 1 only, so a deflection of -0.5 is looked up by its size and
    // gets its sign back afterwards, giving -0.25.
    Move(1, Vector2(350.0f, 400.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), -0.25f);
}

TEST_F(TouchWidgetsTest, DisabledStickRemovesItsAxes) {
    Joystick* stick = MakeStick();
    EXPECT_TRUE(VirtualInput::AxisExists("Horizontal"));
    Down(1, Vector2(400.0f, 400.0f));
    Move(1, Vector2(450.0f, 400.0f));
    // Switched off in the middle of a deflection of 0.5: the axis goes away together with its
    // value, so nothing goes on reading the last position.
    stick->set_enabled(false);
    EXPECT_FALSE(VirtualInput::AxisExists("Horizontal"));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f);
}

// ---- aim pad ----

TEST_F(TouchWidgetsTest, JoyValueHasADeadZoneThenRisesLinearlyToFullTravel) {
    auto* pad = GameObject::Create("Pad")->AddComponent<JoyPad>();
    struct Case {
        float limit, offset, expected;
    };
    // Beyond the dead zone the value is (offset / range - limit) / (1 - limit). With a limit of
    // 0.2 and an offset of 60 this is (0.6 - 0.2) / 0.8 = 0.5, and exactly on the limit, at 20, it
    // is still 0. Limits of 1 and below 0 give 0 as well; at 1 the divisor would be zero.
    const Case cases[] = {
        {0.2f, 10.0f, 0.0f},  {0.2f, 20.0f, 0.0f}, {0.2f, 60.0f, 0.5f},  {0.2f, 100.0f, 1.0f},
        {0.2f, 150.0f, 1.0f}, {0.2f, -100.0f, -1.0f}, {0.2f, -60.0f, -0.5f}, {0.0f, 50.0f, 0.5f},
        {1.0f, 100.0f, 0.0f}, {-0.1f, 100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        pad->JoySensitivityLimit = c.limit;
        // The mirrored y offset checks both signs in one call, and the 5 in z has to be dropped.
        Vector3 v = pad->GetJoyValue(Vector3(c.offset, -c.offset, 5.0f));
        EXPECT_NEAR(v.x, c.expected, 1e-6f) << c.limit << " " << c.offset;
        EXPECT_NEAR(v.y, -c.expected, 1e-6f) << c.limit << " " << c.offset;
        EXPECT_EQ(v.z, 0.0f);
    }
    // A range of zero would be a division by zero, so the answer has to be the zero vector.
    pad->MovementRange = 0;
    EXPECT_EQ(pad->GetJoyValue(Vector3(50.0f, 50.0f, 0.0f)), Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(TouchWidgetsTest, AimPadGivesThePadDirectionWhileMovingAndTheStickWhenResting) {
    MakeLookArea();
    Down(2, Vector2(1700.0f, 300.0f));
    ASSERT_TRUE(aimPad->isActiveAndEnabled());
    // A swipe of 60 pixels reports its direction at full length, 1, and not the 0.6 that the
    // distance from the ring would give.
    Move(2, Vector2(1760.0f, 300.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal_R"), 1.0f);  // the swipe direction
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical_R"), 0.0f);
    Frame();  // the finger rests
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal_R"), 0.6f);  // 60 of 100 pixels from the ring
}

TEST_F(TouchWidgetsTest, AimRingIsDraggedAlongButKeepsARangeFromTheScreenEdges) {
    MakeLookArea();
    Down(2, Vector2(1500.0f, 300.0f));
    // The finger has left the aim area, which begins at x 1420, but the pad that took the touch
    // goes on following it.
    Move(2, Vector2(1000.0f, 300.0f));
    EXPECT_NEAR(lookBase->position().x, 1100.0f, 1e-3f);  // one range behind the finger
    EXPECT_NEAR(lookBase->position().y, 300.0f, 1e-3f);
    // These points lie close to the edges and corners. The ring has to stay 100 pixels, one range,
    // inside the screen, which leaves x 100 to 1820 and y 100 to 980, so there is room for a full
    // deflection in any direction.
    const Vector2 path[] = {Vector2(300.0f, 200.0f), Vector2(40.0f, 30.0f), Vector2(5.0f, 1075.0f),
                            Vector2(1915.0f, 1079.0f)};
    for (Vector2 p : path) {
        Move(2, p);
        Vector3 b = lookBase->position();
        EXPECT_GE(b.x, 100.0f - 1e-3f) << p.x << "," << p.y;
        EXPECT_LE(b.x, 1820.0f + 1e-3f) << p.x << "," << p.y;
        EXPECT_GE(b.y, 100.0f - 1e-3f) << p.x << "," << p.y;
        EXPECT_LE(b.y, 980.0f + 1e-3f) << p.x << "," << p.y;
    }
}

// ---- look area ----

TEST_F(TouchWidgetsTest, LookAreaAimsAndFiresWhileTouchedAndGivesTheCameraBack) {
    MakeLookArea();
    Frame();
    // The switcher turns itself off when a partner is missing, so this shows that it found all
    // three before the touch is tried.
    ASSERT_TRUE(switcher->isActiveAndEnabled());
    Down(2, Vector2(1700.0f, 300.0f));
    EXPECT_TRUE(VirtualInput::GetButton("Aim"));
    EXPECT_TRUE(VirtualInput::GetButton("Fire"));
    EXPECT_FALSE(lookPad->enabled());
    EXPECT_TRUE(aimPad->enabled());
    // Queued by hand with a single frame, because Up would run a second one and the GetButtonUp
    // edge checked below would be over.
    InputEvents::TouchUp(2, Vector2(1700.0f, 300.0f));
    Frame();
    EXPECT_FALSE(VirtualInput::GetButton("Aim"));
    EXPECT_FALSE(VirtualInput::GetButton("Fire"));
    EXPECT_TRUE(VirtualInput::GetButtonUp("Fire"));
    EXPECT_TRUE(lookPad->enabled());
    EXPECT_FALSE(aimPad->enabled());
    // The knob is back where it was built, at y 250, and not where the finger was, at 300.
    EXPECT_EQ(lookThumb->position(), Vector3(1700.0f, 250.0f, 0.0f));
}

TEST_F(TouchWidgetsTest, LookAreaWithoutItsPartnersLogsEachAndSwitchesOff) {
    GameObject* go = GameObject::Create("Lonely");
    go->AddComponent<RectTransform>()->SetParent(Root(), false);
    // The search runs while the component is being added: the errors are checked without a frame
    // in between. Each missing partner gets its own message before the component disables itself.
    auto* s = go->AddComponent<LookControlsSwitcher>();
    EXPECT_TRUE(log.Contains(LogType::Error, "Can't find TouchPad"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Can't find JoyPad"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Can't find ButtonHandler"));
    EXPECT_FALSE(s->enabled());
}

TEST_F(TouchWidgetsTest, LookPadMovesByTheFingersTravelPerFrameOverTheLargerSide) {
    MakeLookArea();
    Down(3, Vector2(1100.0f, 600.0f));
    // 96 pixels right and 48 down, both divided by the larger screen side, 1920: 0.05 and -0.025.
    // Using one divisor for both axes keeps the direction of the swipe.
    Move(3, Vector2(1196.0f, 552.0f));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal_R"), 96.0f / 1920.0f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical_R"), -48.0f / 1920.0f);
    // The pad reports travel and not position, so a finger that is down but resting gives zero,
    // unlike the move stick, which holds its value.
    Frame();
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal_R"), 0.0f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical_R"), 0.0f);
    Up(3, Vector2(1196.0f, 552.0f));
    EXPECT_FALSE(lookPad->dragging());
}

TEST_F(TouchWidgetsTest, TwoFingersMoveAndLookInTheSameFrame) {
    MakeStick();
    MakeLookArea();
    // Both events are queued before one frame, so the widgets must tell the fingers apart by id.
    // The stick then gives 80 / 100 = 0.8 and the look pad 192 / 1920 = 0.1.
    InputEvents::TouchDown(1, Vector2(400.0f, 400.0f));
    InputEvents::TouchDown(2, Vector2(1100.0f, 600.0f));
    Frame();
    InputEvents::TouchMove(1, Vector2(480.0f, 400.0f));
    InputEvents::TouchMove(2, Vector2(1292.0f, 600.0f));
    Frame();
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.8f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal_R"), 0.1f);
}

// ---- wheel ----

class WheelTest : public TouchWidgetsTest {
protected:
    void SetUp() override {
        TouchWidgetsTest::SetUp();
        RectTransform* area = Rect("Wheel", nullptr, centre, Vector2(400.0f, 400.0f), true);
        RectTransform* image = Rect("WheelImage", area, centre, Vector2(300.0f, 300.0f), false);
        wheel = area->gameObject()->AddComponent<Wheel>();
        wheel->WheelImage = image->gameObject();
        wheel->set_enabled(false);
        wheel->set_enabled(true);
        Frame();  // Start: the radius is half the image's height
    }
    // The point on the circle of 150 pixels, half the image's height, with degrees counted
    // anticlockwise from the right.
    Vector2 OnRim(float degrees) const {
        float r = degrees * kPi / 180.0f;
        return centre + Vector2(std::cos(r), std::sin(r)) * 150.0f;
    }
    // Presses on the rim at `from` and turns in 10 degree steps of a frame each.
    void Turn(float from, float to) {
        // The press itself turns nothing; it sets the angle from which the first step is measured.
        Down(1, OnRim(from));
        float dir = to > from ? 10.0f : -10.0f;
        for (float a = from + dir; dir > 0 ? a <= to : a >= to; a += dir) Move(1, OnRim(a));
    }
    float Axis() { return VirtualInput::GetAxis("Horizontal"); }

    const Vector2 centre{600.0f, 400.0f};
    Wheel* wheel = nullptr;
};

TEST_F(WheelTest, TurningThroughTheArctangentSeamDoesNotJump) {
    Down(1, OnRim(5.0f));
    float last = wheel->currWheelAngle();
    // Seventeen steps of 10 degrees. A wheel that took the raw difference of two arctangents would
    // jump at the seam, so the limits allow a step of at most 10 degrees and no step backwards.
    for (float a = 15.0f; a <= 175.0f; a += 10.0f) {
        Move(1, OnRim(a));
        float now = wheel->currWheelAngle();
        EXPECT_GE(now, last - 1e-3f) << a;
        EXPECT_LE(now - last, 10.0f + 1e-3f) << a;
        last = now;
    }
    // Sixteen of the seventeen steps count; the one across the seam is dropped.
    EXPECT_NEAR(wheel->currWheelAngle(), 160.0f, 0.01f);
    // Full deflection is 540 degrees, one and a half turns, so 160 degrees give about 0.296.
    EXPECT_NEAR(Axis(), 160.0f / 540.0f, 1e-4f);
}

TEST_F(WheelTest, AxisSaturatesAtOneAndAHalfTurnsEitherWay) {
    // Two turns are 720 degrees, which leaves enough to reach 540 although the steps across the
    // seam do not count.
    Turn(5.0f, 5.0f + 2.0f * 360.0f);
    EXPECT_FLOAT_EQ(wheel->currWheelAngle(), 540.0f);
    EXPECT_FLOAT_EQ(Axis(), 1.0f);
    Up(1, OnRim(5.0f));
    wheel->TurnWheel();
    // From 540 to -540 takes 1080 degrees, exactly three turns; the fourth makes up for the steps
    // lost at the seam.
    Turn(5.0f, 5.0f - 4.0f * 360.0f);
    EXPECT_FLOAT_EQ(wheel->currWheelAngle(), -540.0f);
    EXPECT_FLOAT_EQ(Axis(), -1.0f);
}

TEST_F(WheelTest, ReleasedWheelEasesBackAtThePhysicsRate) {
    Turn(5.0f, 95.0f);
    float held = wheel->currWheelAngle();
    ASSERT_GT(held, 0.0f);
    // Half a second with the finger down but still: the wheel may ease back only after the
    // release.
    Run(0.5f);  // held: no easing
    EXPECT_FLOAT_EQ(wheel->currWheelAngle(), held);
    InputEvents::TouchUp(1, OnRim(95.0f));
    Frame();
    ASSERT_FALSE(wheel->isSteering());
    // Step count and angle are taken together after the release frame, so easing that already
    // happened in that frame is in neither.
    long before = engine().Stats().physicsSteps;
    float start = wheel->currWheelAngle();
    Run(1.0f);
    long steps = engine().Stats().physicsSteps - before;
    ASSERT_GT(steps, 0);
    // Each physics step keeps 98 percent of the angle; after 50 steps about 36 percent would be
    // left. The count comes from the engine, so the check does not depend on how many steps fall
    // into a second.
    EXPECT_NEAR(wheel->currWheelAngle(), start * std::pow(0.98f, static_cast<float>(steps)), 1e-2f);
    EXPECT_NEAR(Axis(), wheel->currWheelAngle() / 540.0f, 1e-5f);
}

TEST_F(WheelTest, TouchExactlyAtTheCentreLeavesTheAngleUnchanged) {
    // The centre has no direction from itself, so an angle worked out there could be NaN, which
    // would then stay in the wheel's sum and its axis.
    Down(1, centre);
    EXPECT_FALSE(std::isnan(wheel->currWheelAngle()));
    EXPECT_FLOAT_EQ(wheel->currWheelAngle(), 0.0f);
    EXPECT_FLOAT_EQ(Axis(), 0.0f);
    Up(1, centre);
    // Steered, then the finger crosses the wheel's centre itself.
    Turn(5.0f, 45.0f);
    float steered = wheel->currWheelAngle();
    // Crossing the centre during a turn must keep the angle gathered so far, neither resetting it
    // nor adding a step.
    Move(1, centre);
    EXPECT_FALSE(std::isnan(wheel->currWheelAngle()));
    EXPECT_FLOAT_EQ(wheel->currWheelAngle(), steered);
    EXPECT_FALSE(std::isnan(Axis()));
}

}  // namespace
