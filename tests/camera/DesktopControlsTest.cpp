#include <gtest/gtest.h>

#include <set>
#include <string>

#include "camera/CursorLocking.h"
#include "camera/DesktopControls.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonInput.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/scene/Time.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class DesktopControlsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InputEvents::Reset();
        GameObject* go = GameObject::Create("CameraInput");
        go->AddComponent<ThirdPersonInput>();
        manager = go->AddComponent<InputManager>();
        Frame();  // Start: a desktop without touches turns the bindings on
    }
    InputManager* manager = nullptr;
};

TEST_F(DesktopControlsTest, StartOnADesktopTurnsTheBindingsOn) {
    EXPECT_FALSE(manager->MobileInput);
    EXPECT_TRUE(DesktopControls::IsActive());
}

TEST_F(DesktopControlsTest, MouseButtonsPressFireAndAimAndTheTableSeesThem) {
    CursorLocking::Lock(true);
    InputEvents::MouseButtonDown(0);
    Frame();
    EXPECT_TRUE(VirtualInput::GetButton("Fire"));
    EXPECT_TRUE(VirtualInput::GetButtonDown("Fire"));
    EXPECT_FALSE(VirtualInput::GetButton("Aim"));
    InputEvents::MouseButtonDown(1);
    Frame();
    manager->GameUpdate();
    EXPECT_TRUE(manager->GetInput<bool>(InputType::Fire, false));
    EXPECT_TRUE(manager->GetInput<bool>(InputType::Aim, false));
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_FALSE(VirtualInput::GetButton("Fire"));
    EXPECT_TRUE(VirtualInput::GetButtonUp("Fire"));
    EXPECT_TRUE(VirtualInput::GetButton("Aim"));
    CursorLocking::Lock(false);
}

// A click or key tap that begins and ends between two slow frames still presses its button for the
// next frame, where the input table sees it held, and lets go in the frame after.
TEST_F(DesktopControlsTest, AClickOrTapBetweenTwoFramesPressesItsButtonForOneFrame) {
    CursorLocking::Lock(true);
    struct Case {
        const char* button;
        KeyCode key;
        InputType slot;
    };
    for (const Case& c : {Case{"Fire", KeyCode::Mouse0, InputType::Fire}, Case{"Aim", KeyCode::Mouse1, InputType::Aim},
                          Case{"Jump", KeyCode::Space, InputType::Jump}, Case{"Fly", KeyCode::V, InputType::Fly}}) {
        SCOPED_TRACE(c.button);
        InputEvents::KeyDown(c.key);
        InputEvents::KeyUp(c.key);
        Frame(0.25f);
        EXPECT_TRUE(VirtualInput::GetButtonDown(c.button));
        EXPECT_TRUE(VirtualInput::GetButton(c.button));
        manager->GameUpdate();
        EXPECT_TRUE(manager->GetInput<bool>(c.slot, false));
        Frame(0.25f);
        EXPECT_FALSE(VirtualInput::GetButton(c.button));
        EXPECT_TRUE(VirtualInput::GetButtonUp(c.button));
        manager->GameUpdate();
        EXPECT_FALSE(manager->GetInput<bool>(c.slot, false));
    }
    CursorLocking::Lock(false);
}

// The click that takes the cursor back (after the pause or an offer) is no shot, not even while
// it is still held once the cursor is taken; the next press fires.
TEST_F(DesktopControlsTest, APressBegunWithTheCursorFreeFiresNothing) {
    GameObject::Create("lock")->AddComponent<CursorLocking>();
    CursorLocking::Lock(false);
    InputEvents::MouseButtonDown(0);
    Frame();
    EXPECT_TRUE(CursorLocking::IsLocked()) << "the click took the cursor";
    EXPECT_FALSE(VirtualInput::GetButton("Fire"));
    Frame();
    Frame();
    EXPECT_FALSE(VirtualInput::GetButton("Fire")) << "held on with the cursor taken";
    InputEvents::MouseButtonUp(0);
    Frame();
    InputEvents::MouseButtonDown(0);
    Frame();
    EXPECT_TRUE(VirtualInput::GetButton("Fire"));
    InputEvents::MouseButtonUp(0);
    Frame();
    CursorLocking::Lock(false);
}

TEST_F(DesktopControlsTest, EveryOnFootButtonHasItsOwnKeyOrMouseButton) {
    const std::set<std::string> needed = {"Reset", "Aim", "Fire", "Crouch", "Walk", "Jump", "Sprint", "Jab", "Cross",
                                          "ShootRope", "Fly", "Action", "Laser", "Flame", "Webthrow", "Ballonthrow",
                                          "Bubblethrow", "SuperKick"};
    std::set<std::string> bound;
    std::set<int> keys;
    CursorLocking::Lock(true);  // in play: the mouse buttons count while the game holds the cursor
    for (const auto& b : DesktopControls::Bindings()) {
        bound.insert(b.button);
        ASSERT_NE(b.key, KeyCode::None) << b.button;
        EXPECT_TRUE(keys.insert(static_cast<int>(b.key)).second) << b.button << " shares its key";
        if (b.altKey != KeyCode::None) {
            EXPECT_TRUE(keys.insert(static_cast<int>(b.altKey)).second) << b.button;
        }
        // The binding really presses its button.
        InputEvents::KeyDown(b.key);
        Frame();
        EXPECT_TRUE(VirtualInput::GetButton(b.button)) << b.button;
        InputEvents::KeyUp(b.key);
        Frame();
        EXPECT_FALSE(VirtualInput::GetButton(b.button)) << b.button;
    }
    CursorLocking::Lock(false);
    for (const std::string& n : needed) EXPECT_TRUE(bound.count(n)) << n << " has no key";
}

TEST_F(DesktopControlsTest, KeysChangeAButtonOnlyOnTheirOwnEdges) {
    VirtualInput::Press("Jump");  // an on-screen button
    Frame();
    Frame();
    EXPECT_TRUE(VirtualInput::GetButton("Jump"));
    InputEvents::KeyDown(KeyCode::Space);
    Frame();
    InputEvents::KeyUp(KeyCode::Space);
    Frame();
    // The key's release lets go of the shared button: one name, one state.
    EXPECT_FALSE(VirtualInput::GetButton("Jump"));
    VirtualInput::Press("Crouch");
    Frame();
    Frame();
    EXPECT_TRUE(VirtualInput::GetButton("Crouch"));  // no key went up, so nothing was released
}

// Another holder of the same name (the look area's touch widget resetting on a focus change) lets
// go of a button the mouse or a key still holds: the held button presses it again at once.
TEST_F(DesktopControlsTest, AButtonLetGoByAWidgetWhileItsKeyIsHeldIsPressedAgain) {
    CursorLocking::Lock(true);
    for (KeyCode key : {KeyCode::Mouse0, KeyCode::Mouse1, KeyCode::LeftShift}) {
        const char* name = key == KeyCode::Mouse0 ? "Fire" : key == KeyCode::Mouse1 ? "Aim" : "Sprint";
        SCOPED_TRACE(name);
        InputEvents::KeyDown(key);
        Frame();
        ASSERT_TRUE(VirtualInput::GetButton(name));
        VirtualInput::Release(name);
        Frame();
        EXPECT_TRUE(VirtualInput::GetButton(name)) << "still held by its key";
        manager->GameUpdate();
        InputEvents::KeyUp(key);
        Frame();
        EXPECT_FALSE(VirtualInput::GetButton(name)) << "and let go with it";
    }
    CursorLocking::Lock(false);
}

TEST_F(DesktopControlsTest, MouseFeedsTheLookAxesOnlyWhileTheCursorIsLocked) {
    InputEvents::MouseDelta(Vector2(10.0f, -5.0f));
    Frame();
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Mouse X"), 0.0f);
    CursorLocking::Lock(true);
    InputEvents::MouseDelta(Vector2(10.0f, -5.0f));
    Frame();
    const float k = DesktopControls::kMouseLookScale;
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Mouse X"), platform::Input::GetAxisRaw("Mouse X") * k);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Mouse Y"), platform::Input::GetAxisRaw("Mouse Y") * k);
    EXPECT_GT(VirtualInput::GetAxis("Mouse X"), 0.0f);
    manager->GameUpdate();
    EXPECT_EQ(manager->GetInput<Vector2>(InputType::Rotate, Vector2()),
              Vector2(platform::Input::GetAxisRaw("Mouse X") * k, platform::Input::GetAxisRaw("Mouse Y") * k));
    CursorLocking::Lock(false);
}

TEST_F(DesktopControlsTest, SwitchingOffReleasesWhatTheKeysHold) {
    InputEvents::KeyDown(KeyCode::LeftShift);
    Frame();
    ASSERT_TRUE(VirtualInput::GetButton("Sprint"));
    DesktopControls::SetActive(false);
    EXPECT_FALSE(VirtualInput::GetButton("Sprint"));
    InputEvents::KeyDown(KeyCode::Space);
    Frame();
    EXPECT_FALSE(VirtualInput::GetButton("Jump"));
}

TEST_F(DesktopControlsTest, CursorLockingLocksInPlayEscapeFreesAndAClickLocksAgain) {
    GameObject::Create("lock")->AddComponent<CursorLocking>();
    EXPECT_TRUE(CursorLocking::IsLocked());
    EXPECT_FALSE(Cursor::visible());
    InputEvents::KeyDown(KeyCode::Escape);
    Frame();
    EXPECT_FALSE(CursorLocking::IsLocked());
    EXPECT_TRUE(Cursor::visible());
    InputEvents::KeyUp(KeyCode::Escape);
    InputEvents::MouseButtonDown(0);
    Frame();
    EXPECT_TRUE(CursorLocking::IsLocked());
}

// A panel that pauses the game (the weapon choice, a yes/no box) needs the pointer: the pause frees
// the cursor, clicks during it leave it free, and the end of the pause takes it back. A cursor that
// Escape freed outside a pause stays free until a click in the game.
TEST_F(DesktopControlsTest, APauseFreesTheCursorAndItsEndTakesItBack) {
    GameObject::Create("lock")->AddComponent<CursorLocking>();
    ASSERT_TRUE(CursorLocking::IsLocked());
    Time::set_timeScale(0.0f);
    Frame();
    EXPECT_FALSE(CursorLocking::IsLocked()) << "the pause frees the cursor";
    EXPECT_TRUE(Cursor::visible());
    InputEvents::MouseButtonDown(0);
    Frame();
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_FALSE(CursorLocking::IsLocked()) << "a click on the panel leaves it free";
    Time::set_timeScale(1.0f);
    Frame();
    EXPECT_TRUE(CursorLocking::IsLocked()) << "the play goes on with the mouse looking";
    EXPECT_FALSE(Cursor::visible());
    EXPECT_FALSE(VirtualInput::GetButton("Fire")) << "the panel's click fires nothing";

    // Escape frees the cursor and pauses the game: the end of that pause takes it back too.
    InputEvents::KeyDown(KeyCode::Escape);
    Frame();
    InputEvents::KeyUp(KeyCode::Escape);
    ASSERT_FALSE(CursorLocking::IsLocked());
    Time::set_timeScale(0.0f);
    Frame();
    Time::set_timeScale(1.0f);
    Frame();
    EXPECT_TRUE(CursorLocking::IsLocked()) << "the end of Escape's pause gives the mouse back to the camera";

    // Escape with no pause: the cursor stays free for the window until a click in the game.
    InputEvents::KeyDown(KeyCode::Escape);
    Frame();
    InputEvents::KeyUp(KeyCode::Escape);
    Frame();
    Frame();
    EXPECT_FALSE(CursorLocking::IsLocked()) << "what Escape freed outside a pause stays free";
    InputEvents::MouseButtonDown(0);
    Frame();
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_TRUE(CursorLocking::IsLocked());
    CursorLocking::Lock(false);
}

}  // namespace
