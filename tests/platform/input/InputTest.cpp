/*
 * Feeds raw events to InputEvents, steps the engine with Frame() and checks what game code then
 * polls from Input. Events wait until the next frame, which turns them into held state, one-frame
 * down and up edges, axis values and touches. The order of event, Frame() and check therefore
 * carries the meaning of each test: an extra Frame() would let an edge pass unseen. The last test
 * checks that focus and pause events reach behaviours, and that the cursor settings are kept.
 */
#include <gtest/gtest.h>

#include "tests/TestSupport.h"
#include "platform/core/Exception.h"
#include "platform/input/Input.h"
#include "platform/scene/GameBehaviour.h"

using namespace platform;

namespace {

// Input is reached through static calls, and some tests end with a key or finger still down. The
// reset before each test keeps such leftovers from being read by the next.
class InputTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InputEvents::Reset();
    }
};

// Follows one key through its whole life. GetKey is a level that stays true while the key is held,
// whereas GetKeyDown and GetKeyUp are edges that are true for one frame. The button "Jump" follows
// Space, so it must show the same edges.
TEST_F(InputTest, KeyHeldPressedAndReleasedByFrame) {
    InputEvents::KeyDown(KeyCode::Space);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));  // events count from the next frame
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::anyKeyDown());
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    InputEvents::KeyDown(KeyCode::Space);  // a repeat while held is no new press
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    InputEvents::KeyUp(KeyCode::Space);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::anyKey());
}

// A press and release that both fall between two frames (a short click in a slow frame) reads as a
// press that lasted one frame: down and held in the next frame, up in the one after.
TEST_F(InputTest, APressAndReleaseBetweenTwoFramesIsHeldForTheNextFrameAndUpAfter) {
    struct Case {
        const char* name;
        KeyCode key;
        int mouseButton;  // -1: a keyboard key
    };
    // The mouse buttons are sent by number but read back as key codes: button 0 as Mouse0 and
    // button 1 as Mouse1.
    for (const Case& c : {Case{"key", KeyCode::E, -1}, Case{"left button", KeyCode::Mouse0, 0}, Case{"right button", KeyCode::Mouse1, 1}}) {
        SCOPED_TRACE(c.name);
        if (c.mouseButton < 0) {
            InputEvents::KeyDown(c.key);
            InputEvents::KeyUp(c.key);
        } else {
            InputEvents::MouseButtonDown(c.mouseButton);
            InputEvents::MouseButtonUp(c.mouseButton);
        }
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(c.key));
        EXPECT_TRUE(Input::GetKey(c.key));
        // The release has already arrived but is held back a frame; otherwise a fast click would
        // never read as held.
        EXPECT_FALSE(Input::GetKeyUp(c.key));
        EXPECT_TRUE(Input::anyKey());
        // Only the left button also stands in for a touch, and its phases are spread over two
        // frames in the same way: Began, then Ended.
        if (c.mouseButton == 0) {
            ASSERT_EQ(Input::touchCount(), 1);
            EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
        }
        Frame();
        EXPECT_FALSE(Input::GetKeyDown(c.key));
        EXPECT_FALSE(Input::GetKey(c.key));
        EXPECT_TRUE(Input::GetKeyUp(c.key));
        // The touch is still listed in the frame it ends, so its Ended phase can be read.
        if (c.mouseButton == 0) {
            ASSERT_EQ(Input::touchCount(), 1);
            EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
        }
        Frame();
        EXPECT_FALSE(Input::GetKeyUp(c.key));
        EXPECT_FALSE(Input::anyKey());
    }
    // The named buttons follow their keys.
    InputEvents::MouseButtonDown(0);
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));
    EXPECT_FALSE(Input::GetButton("Fire1"));
}

// Pressed, released and pressed again between two frames: one press, held on until its release.
TEST_F(InputTest, ASecondPressBeforeTheShortPressWentUpKeepsTheKeyHeld) {
    // The second press cancels the release that was waiting, so the next frames see one unbroken
    // hold. Only the KeyUp sent later ends it.
    InputEvents::KeyDown(KeyCode::Space);
    InputEvents::KeyUp(KeyCode::Space);
    InputEvents::KeyDown(KeyCode::Space);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    InputEvents::KeyUp(KeyCode::Space);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    // A short press going up and a new press in the same frame: up and down again, held.
    InputEvents::KeyDown(KeyCode::Space);
    InputEvents::KeyUp(KeyCode::Space);
    Frame();
    InputEvents::KeyDown(KeyCode::Space);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    InputEvents::KeyUp(KeyCode::Space);
    Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

// The smoothed axis moves by 3 per second both ways, while the raw axis jumps straight to -1, 0 or
// 1. The frame times are given explicitly because the expected values depend on them.
TEST_F(InputTest, HorizontalAxisRampsWithSensitivityAndFallsWithGravity) {
    InputEvents::KeyDown(KeyCode::D);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // 0.1 s at 3 per second gives 0.3.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-4f);
    // Holding the key on would carry the value past 1, so this also checks that it stops there.
    Run(0.5f, 0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    InputEvents::KeyUp(KeyCode::D);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    // With no key held the value falls back towards zero: 1 - 0.1 * 3 = 0.7.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.7f, 1e-4f);
    // Reversing snaps through zero first.
    InputEvents::KeyDown(KeyCode::LeftArrow);
    Frame(0.1f);
    // From 0.7 the value drops to 0 and then moves by 0.3 the other way. Without the snap it would
    // read 0.4.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-4f);
    // Opposite keys cancel.
    InputEvents::KeyDown(KeyCode::RightArrow);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, VerticalUsesArrowsAndWasd) {
    struct Case {
        KeyCode key;
        float raw;
    };
    // Reads the raw axis, so one frame is enough and no ramp enters the result.
    for (Case c : {Case{KeyCode::W, 1.0f}, Case{KeyCode::UpArrow, 1.0f}, Case{KeyCode::S, -1.0f}, Case{KeyCode::DownArrow, -1.0f}}) {
        InputEvents::KeyDown(c.key);
        Frame();
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), c.raw) << static_cast<int>(c.key);
        // The key must be up before the next case: W still held while S goes down would cancel to
        // 0.
        InputEvents::KeyUp(c.key);
        Frame();
    }
}

TEST_F(InputTest, MouseAxesAreMovementOfTheFrame) {
    InputEvents::MouseMove(Vector2(100, 100));
    // This frame makes (100, 100) the starting point, so the next movement is measured from there
    // and not from wherever the mouse was before.
    Frame();
    InputEvents::MouseMove(Vector2(130, 90));
    InputEvents::Scroll(Vector2(0, 2));
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vector3(130, 90, 0));
    // Movement is scaled by 0.1: 30 across gives 3 and -10 gives -1. The scroll axis is scaled
    // alike, 2 to 0.2, while mouseScrollDelta stays unscaled.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));
    // A frame without mouse events reads zero; movement does not carry over.
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    // An unknown name throws instead of reading as zero, so a misspelt axis is noticed.
    EXPECT_THROW(Input::GetAxis("Nope"), ArgumentException);
    EXPECT_THROW(Input::GetButton("Nope"), ArgumentException);
}

// The left button acts as finger 0 and goes through every phase here: Began, Stationary without
// movement, Moved, Ended, then gone.
TEST_F(InputTest, MouseStandsInForOneTouch) {
    InputEvents::MouseMove(Vector2(10, 20));
    InputEvents::MouseButtonDown(0);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(10, 20));
    EXPECT_EQ(t.tapCount, 1);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    InputEvents::MouseMove(Vector2(15, 20));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta covers this frame alone: from (10, 20) to (15, 20).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 0));
    InputEvents::MouseButtonUp(0);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    // With no touches left even index 0 is out of range, so callers must check touchCount first.
    EXPECT_THROW(Input::GetTouch(0), ArgumentOutOfRangeException);
    // A second click soon after at the same place is a double tap.
    InputEvents::MouseButtonDown(0);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
}

// GetTouch takes a position in the list, not a finger id. Here finger 3 went down first and sits
// at index 0, finger 7 at index 1.
TEST_F(InputTest, InjectedFingersKeepTheirIdsAndPhases) {
    InputEvents::TouchDown(3, Vector2(50, 50));
    InputEvents::TouchDown(7, Vector2(200, 80));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 7);
    InputEvents::TouchMove(3, Vector2(60, 55));
    InputEvents::TouchUp(7, Vector2(200, 80));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 5));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    Frame();
    // Finger 7 leaves the list after its Ended frame; finger 3 is still down and has not moved.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Down and up inside one frame: seen began, then ended.
    InputEvents::TouchDown(9, Vector2(1, 1));
    InputEvents::TouchUp(9, Vector2(1, 1));
    Frame();
    // Finger 9 comes after finger 3, which is still held, so it is found at index 1.
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
}

// Keeps every call in order, so comparing with a one-element list proves both the value and that
// the callback came exactly once.
struct FocusProbe : GameBehaviour {
    std::vector<bool> focus, pause;
    void OnApplicationFocus(bool f) override { focus.push_back(f); }
    void OnApplicationPause(bool p) override { pause.push_back(p); }
};

TEST_F(InputTest, FocusAndPauseReachBehavioursAndCursorStateIsKept) {
    auto* probe = GameObject::Create("probe")->AddComponent<FocusProbe>();
    InputEvents::Focus(false);
    InputEvents::Pause(true);
    Frame();
    EXPECT_EQ(probe->focus, std::vector<bool>{false});
    EXPECT_EQ(probe->pause, std::vector<bool>{true});
    // Cursor settings read back at once; unlike events they need no frame.
    Cursor::set_lockState(CursorLockMode::Locked);
    Cursor::set_visible(false);
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Cursor::visible());
    InputEvents::Focus(true);
    Frame();
}

}  // namespace
