/*
 * Checks how the third-person preset fills the input manager's slots from virtual buttons, keys,
 * pad axes and the mouse. The fixture puts preset and manager on one object and switches the
 * desktop bindings off, so a value can only come from the preset. A test sets its input through
 * VirtualInput or InputEvents, then GameUpdate writes the slots and the small helpers read them
 * back. Key events also need an engine frame before that refresh, which is why Refresh runs both
 * in this order.
 */
#include <gtest/gtest.h>

#include "camera/CursorLocking.h"
#include "camera/DesktopControls.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonInput.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class ThirdPersonInputTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InputEvents::Reset();
        GameObject* go = GameObject::Create("CameraInput");
        go->AddComponent<ThirdPersonInput>();
        manager = go->AddComponent<InputManager>();
        // The preset alone: the desktop bindings have their own test.
        DesktopControls::SetActive(false);
    }
    // One frame of the game, then the camera manager's refresh.
    void Refresh() {
        Frame();
        manager->GameUpdate();
    }
    // The fallback lies far outside the range of an axis, so a slot without a value cannot pass
    // for a stick at rest.
    Vector2 Slot2(InputType t) { return manager->GetInput<Vector2>(t, Vector2(-9.0f, -9.0f)); }
    // Here the fallback equals a released button, so the button test checks Valid separately.
    bool Held(InputType t) { return manager->GetInput<bool>(t, false); }
    InputManager* manager = nullptr;
};

TEST_F(ThirdPersonInputTest, EveryButtonRowReadsItsVirtualButtonAndItsKey) {
    // Slot and button names may differ, as with MeleeArm, which reads "Jab". KeyCode::None marks a
    // row that is tested through its virtual button alone.
    struct Row {
        InputType slot;
        const char* name;
        KeyCode key;
    };
    const Row rows[] = {
        {InputType::Aim, "Aim", KeyCode::None},        {InputType::Fire, "Fire", KeyCode::None},
        {InputType::Crouch, "Crouch", KeyCode::C},     {InputType::Walk, "Walk", KeyCode::None},
        {InputType::Jump, "Jump", KeyCode::Space},     {InputType::Sprint, "Sprint", KeyCode::LeftShift},
        {InputType::MeleeArm, "Jab", KeyCode::Keypad1}, {InputType::MeleeFoot, "Cross", KeyCode::Keypad2},
        {InputType::ShootRope, "ShootRope", KeyCode::Q}, {InputType::Fly, "Fly", KeyCode::V},
        {InputType::Action, "Action", KeyCode::F},     {InputType::Laser, "Laser", KeyCode::L},
        {InputType::Flame, "Flame", KeyCode::X},       {InputType::Webthrow, "Webthrow", KeyCode::B},
        {InputType::Ballonthrow, "Ballonthrow", KeyCode::N}, {InputType::Bubblethrow, "Bubblethrow", KeyCode::M},
    };
    // Each row ends with its button and key released, so the next one starts from nothing held.
    for (const Row& r : rows) {
        Refresh();
        EXPECT_TRUE(manager->GetInput(r.slot).Valid) << r.name;  // written as false when nothing is held
        EXPECT_FALSE(Held(r.slot)) << r.name;
        VirtualInput::Press(r.name);
        Refresh();
        EXPECT_TRUE(Held(r.slot)) << r.name;
        if (r.key != KeyCode::None) {
            // Both together are still one true value; the key alone is enough.
            InputEvents::KeyDown(r.key);
            Refresh();
            EXPECT_TRUE(Held(r.slot)) << r.name;
            // Letting go of the button while the key is down shows that either source is enough by
            // itself.
            VirtualInput::Release(r.name);
            Refresh();
            EXPECT_TRUE(Held(r.slot)) << r.name;
            InputEvents::KeyUp(r.key);
        } else {
            VirtualInput::Release(r.name);
        }
        Refresh();
        EXPECT_FALSE(Held(r.slot)) << r.name;
    }
}

TEST_F(ThirdPersonInputTest, SlotsThePresetNeverWritesStayInvalid) {
    Refresh();
    for (InputType t : {InputType::Pan, InputType::Zoom, InputType::Die, InputType::WaypointPos, InputType::InputLast}) {
        EXPECT_FALSE(manager->GetInput(t).Valid) << static_cast<int>(t);
    }
}

TEST_F(ThirdPersonInputTest, MoveIsTheSmoothedSumOfThePadAndTheDesktopAxes) {
    VirtualInput::SetAxis("Horizontal", 0.25f);
    VirtualInput::SetAxis("Vertical", -0.5f);
    InputEvents::KeyDown(KeyCode::W);
    Run(1.0f, 0.1f);  // the desktop axis ramps to 1
    ASSERT_FLOAT_EQ(platform::Input::GetAxis("Vertical"), 1.0f);
    manager->GameUpdate();
    // The first sample is scaled by the pad filter's weights (0.6 over nine entries).
    float wsum = 0.0f, w = 1.0f;
    // The weights 1, 0.6, 0.36 and so on add up to about 2.475, so the first sample of 0.25 shows
    // as about 0.101.
    for (int i = 0; i < 9; ++i, w *= 0.6f) wsum += w;
    EXPECT_NEAR(Slot2(InputType::Move).x, 0.25f / wsum, 1e-6f);
    // Eight more refreshes fill the filter's nine entries with the same sample, and the average
    // reaches the full value. For y the pad's -0.5 and the key's 1 add up to 0.5.
    for (int i = 0; i < 8; ++i) manager->GameUpdate();
    EXPECT_FLOAT_EQ(Slot2(InputType::Move).x, 0.25f);
    EXPECT_FLOAT_EQ(Slot2(InputType::Move).y, 0.5f);
}

TEST_F(ThirdPersonInputTest, RotateFallsBackToTheMouseOnlyWithTheStickStillAndTheCursorLocked) {
    struct Case {
        float stickX;
        bool locked;
        Vector2 expected;
    };
    const Vector2 mouse(0.3f, -0.2f);
    // The last case shows that still means exactly zero: even a deflection of 1e-19 keeps the
    // mouse out.
    for (Case c : {Case{0.0f, true, mouse}, Case{0.0f, false, Vector2(0.0f, 0.0f)}, Case{0.5f, true, Vector2(0.5f, 0.0f)},
                   Case{1e-19f, true, Vector2(1e-19f, 0.0f)}}) {
        CursorLocking::Lock(c.locked);
        VirtualInput::SetAxis("Horizontal_R", c.stickX);
        VirtualInput::SetAxis("Mouse X", mouse.x);
        VirtualInput::SetAxis("Mouse Y", mouse.y);
        manager->GameUpdate();
        EXPECT_EQ(Slot2(InputType::Rotate), c.expected) << c.stickX << " locked " << c.locked;
    }
    // The lock is shared state, so it is undone for the tests that follow.
    CursorLocking::Lock(false);
}

}  // namespace
