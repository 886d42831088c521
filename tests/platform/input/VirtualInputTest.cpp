/*
 * Checks the named axes and buttons that on-screen controls write through VirtualInput and game
 * code reads back. Names come into being when first read, set, pressed or registered, and
 * registrations are counted, so a name lives until its last holder lets go. A button's held state
 * changes at once, while its down and up edges belong to a frame; which frame depends on whether
 * the press came from outside the frame or from within it. The desktop axes of Input join in only
 * through GetAxisWithDesktop.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/scene/GameBehaviour.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// Clears the desktop events too, since one test holds a real key and reads it together with a
// virtual axis.
class VirtualInputTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InputEvents::Reset();
    }
};

TEST_F(VirtualInputTest, UnknownNamesReadAsZeroAndRegisterThemselves) {
    // The existence check has to come before the read, because reading the name creates it.
    EXPECT_FALSE(VirtualInput::AxisExists("Lean"));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Lean"), 0.0f);
    EXPECT_TRUE(VirtualInput::AxisExists("Lean"));
    EXPECT_FALSE(VirtualInput::GetButton("Fire2"));
    EXPECT_FALSE(VirtualInput::GetButtonDown("Fire2"));
    EXPECT_TRUE(VirtualInput::ButtonExists("Fire2"));
}

TEST_F(VirtualInputTest, WidgetTakesOverANameThatWasOnlyReadAndFeedsReaders) {
    // This read creates the name, but nobody has registered it, so the registration below takes it
    // over without the error a second registration logs.
    VirtualInput::GetAxis("Horizontal");
    auto axis = VirtualInput::RegisterAxis("Horizontal");
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    axis->Update(0.5f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.5f);
    // Writing by name and writing through the handle reach the same axis, so either side sees the
    // other's value.
    VirtualInput::SetAxis("Horizontal", -1.0f);
    EXPECT_FLOAT_EQ(axis->GetValue(), -1.0f);
    VirtualInput::UnregisterAxis("Horizontal");
    EXPECT_FALSE(VirtualInput::AxisExists("Horizontal"));
    // Reading the removed name creates a new axis at zero; the handle still points to the old one.
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f);
    // The old handle no longer reaches readers.
    axis->Update(1.0f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.0f);
}

TEST_F(VirtualInputTest, SecondRegistrationOfANameLogsAndSharesTheOneAxis) {
    auto first = VirtualInput::RegisterAxis("Vertical");
    auto second = VirtualInput::RegisterAxis("Vertical");
    EXPECT_TRUE(log.Contains(LogType::Error, "There is already a virtual axis named Vertical registered."));
    EXPECT_EQ(first, second);
    second->Update(0.75f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0.75f);
    // Two registrations need two removals. After the first, the axis and its 0.75 must remain for
    // the other holder.
    VirtualInput::UnregisterAxis("Vertical");
    EXPECT_TRUE(VirtualInput::AxisExists("Vertical"));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0.75f);
    VirtualInput::UnregisterAxis("Vertical");
    EXPECT_FALSE(VirtualInput::AxisExists("Vertical"));
}

// The press comes between frames, so GetButton is true at once, but the down edge waits until the
// next frame, where every reader can see it. Release works the same way with the up edge.
TEST_F(VirtualInputTest, PressBetweenFramesIsDownForTheWholeNextFrameOnly) {
    Frame();
    VirtualInput::Press("Jump");
    EXPECT_TRUE(VirtualInput::GetButton("Jump"));
    EXPECT_FALSE(VirtualInput::GetButtonDown("Jump"));  // belongs to the coming frame
    Frame();
    EXPECT_TRUE(VirtualInput::GetButtonDown("Jump"));
    VirtualInput::Press("Jump");  // already held: no new edge
    Frame();
    EXPECT_FALSE(VirtualInput::GetButtonDown("Jump"));
    EXPECT_TRUE(VirtualInput::GetButton("Jump"));
    VirtualInput::Release("Jump");
    EXPECT_FALSE(VirtualInput::GetButton("Jump"));
    Frame();
    EXPECT_TRUE(VirtualInput::GetButtonUp("Jump"));
    EXPECT_FALSE(VirtualInput::GetButtonDown("Jump"));
    Frame();
    EXPECT_FALSE(VirtualInput::GetButtonUp("Jump"));
    VirtualInput::Release("Jump");  // not held: no edge
    Frame();
    EXPECT_FALSE(VirtualInput::GetButtonUp("Jump"));
}

// Presses in Update and records what later code of the same frame and the next frame sees.
class Presser : public GameBehaviour {
public:
    int frame = 0;
    bool downLate = false, downNextFrame = false;
    void Update() override {
        // The counter goes up before the checks, so frame 1 is the frame of the press in
        // LateUpdate as well, which runs after Update.
        if (++frame == 1) VirtualInput::Press("Fire");
        if (frame == 2) downNextFrame = VirtualInput::GetButtonDown("Fire");
    }
    void LateUpdate() override {
        if (frame == 1) downLate = VirtualInput::GetButtonDown("Fire");
    }
};

// A press from inside a frame uses that same frame for its edge, so it must be gone in the next
// one. Waiting a frame, as a press from outside does, would make downNextFrame true.
TEST_F(VirtualInputTest, PressInsideAFrameIsDownForTheRestOfThatFrame) {
    auto* p = GameObject::Create("presser")->AddComponent<Presser>();
    Frame();
    Frame();
    EXPECT_TRUE(p->downLate);
    EXPECT_FALSE(p->downNextFrame);
}

// Unlike a desktop key, whose release is put off by a frame, both edges show in the same frame
// here and the button never reads as held.
TEST_F(VirtualInputTest, PressAndReleaseInOneFrameGiveBothEdges) {
    VirtualInput::Press("Action");
    VirtualInput::Release("Action");
    Frame();
    EXPECT_TRUE(VirtualInput::GetButtonDown("Action"));
    EXPECT_TRUE(VirtualInput::GetButtonUp("Action"));
    EXPECT_FALSE(VirtualInput::GetButton("Action"));
}

TEST_F(VirtualInputTest, ReadWithDesktopAddsTheDesktopAxisOfTheSameName) {
    VirtualInput::SetAxis("Horizontal", 0.25f);
    InputEvents::KeyDown(KeyCode::D);
    // Long enough for the desktop axis to ramp up to its full 1.
    Run(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.25f);
    // The two values are added without a clamp: 0.25 + 1 = 1.25. GetAxis alone must ignore the
    // key.
    EXPECT_FLOAT_EQ(VirtualInput::GetAxisWithDesktop("Horizontal"), 1.25f);
    // A name the desktop does not know reads the virtual value alone, without an error.
    VirtualInput::SetAxis("Lean", -0.5f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxisWithDesktop("Lean"), -0.5f);
}

TEST_F(VirtualInputTest, ButtonsAreRegisteredPerHolderAndTheEngineResetForgetsAll) {
    VirtualInput::RegisterButton("Fire");
    VirtualInput::RegisterButton("Fire");
    VirtualInput::UnregisterButton("Fire");
    EXPECT_TRUE(VirtualInput::ButtonExists("Fire"));
    VirtualInput::UnregisterButton("Fire");
    EXPECT_FALSE(VirtualInput::ButtonExists("Fire"));
    // Neither name is registered now; pressing and setting are enough to create them, and the
    // reset must remove such names as well.
    VirtualInput::Press("Fire");
    VirtualInput::SetAxis("Lean", 1.0f);
    engine().Reset();
    EXPECT_FALSE(VirtualInput::ButtonExists("Fire"));
    EXPECT_FALSE(VirtualInput::AxisExists("Lean"));
}

}  // namespace
