// The framework's other camera modes and input presets on the whole rig, driven by desktop keys and
// mouse through the presets: the strategy map, the top-down follow, orbit, first person, look-at,
// the developer camera and the still camera.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraManager.h"
#include "camera/Configs.h"
#include "camera/FrameworkCameraModes.h"
#include "camera/FrameworkInputs.h"
#include "camera/InputManager.h"
#include "camera/InputWrapper.h"
#include "camera/MobileControls.h"
#include "platform/input/Input.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "tests/camera/CameraTestSupport.h"

using platform::GameObject;
using platform::InputEvents;
using platform::KeyCode;
using platform::Maths;
using platform::Vector2;
using platform::Vector3;

namespace {

// Gives each test a new scene with a cube as the target and the camera rig built on it. The
// pointers are looked up again in every SetUp and are good for that one test. Tests switch mode
// and preset through Use and play keys through Hold, so that frames run between an input and its
// check.
class FrameworkCameraModesTest : public testing_support::EngineTest {
protected:
    GameObject* target = nullptr;
    CameraManager* manager = nullptr;
    InputManager* input = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        InputEvents::Reset();
        // The target is assigned inside the callback while the scene is being built, so it and the
        // rig's singletons are read only after this call.
        camera_test::LoadBuilt("FrameworkModesTest", [this] {
            target = platform::CreatePrimitive(platform::PrimitiveType::Cube, "Hero");
            target->set_tag("Player");
            CameraRig::Create(target->transform());
        });
        manager = CameraManager::Instance();
        ASSERT_NE(manager, nullptr);
        input = InputManager::Instance();
        ASSERT_NE(input, nullptr);
    }
    // The touch source and the Mobile flag are static and outlive the scene. One test registers an
    // object on its own stack, so a pointer left here would dangle in the next test.
    void TearDown() override {
        InputEvents::Reset();
        InputWrapper::SetTouchSource(nullptr);
        InputWrapper::Mobile = false;
        EngineTest::TearDown();
    }
    // Switches preset and mode together and returns the mode as its concrete type. The result is
    // null if the manager hands back another type. The EXPECT records that but does not end the
    // test, so a caller has to check the pointer before using it.
    template <class M>
    M* Use(Modes::Type type, InputPreset preset) {
        // Writing the field only states a wish; the manager takes it up at its next refresh, which
        // the frames run below provide.
        input->InputPreset = preset;
        auto* mode = dynamic_cast<M*>(manager->SetMode(type, true));
        EXPECT_NE(mode, nullptr) << Modes::Name(type);
        Run(1.5f);  // past the blend from the old pose
        return mode;
    }
    platform::Transform* cam() { return manager->ViewCamera->transform(); }
    // Keeps the key down for the given time. The extra frame at the end lets the release be
    // processed before the caller goes on, so the key can't leak into the next step.
    void Hold(KeyCode key, float seconds) {
        InputEvents::KeyDown(key);
        Run(seconds);
        InputEvents::KeyUp(key);
        Frame();
    }
};

TEST_F(FrameworkCameraModesTest, EveryFrameworkModeAndPresetIsOnTheRig) {
    for (Modes::Type t : {Modes::Type::RTS, Modes::Type::RPG, Modes::Type::Orbit, Modes::Type::FPS, Modes::Type::LookAt,
                          Modes::Type::Debug, Modes::Type::None})
        EXPECT_NE(manager->GetCameraModeByType(t), nullptr) << Modes::Name(t);
    for (InputPreset p : {InputPreset::RTS, InputPreset::RPG, InputPreset::Orbit, InputPreset::FPS, InputPreset::Custom}) {
        // A frame is needed for the change to take effect. A preset missing from the rig would
        // leave the previous one current, which is why the type is compared as well as the
        // pointer.
        input->InputPreset = p;
        Frame();
        ASSERT_NE(input->GetInputPresetCurrent(), nullptr);
        EXPECT_EQ(input->GetInputPresetCurrent()->PresetType(), p);
    }
}

TEST_F(FrameworkCameraModesTest, TheStrategyMapZoomsTiltsAndMovesInsideTheMap) {
    auto* rts = Use<RTSCameraMode>(Modes::Type::RTS, InputPreset::RTS);
    ASSERT_NE(rts, nullptr);
    Config* c = rts->Configuration();
    const float far = rts->distance;
    EXPECT_NEAR(Vector3::Distance(cam()->position(), rts->groundPoint), far, 1e-3f);
    // The forward vector has length one, so the arcsine of its downward part is the angle below
    // the horizon: a y of -0.5 gives 30 degrees.
    EXPECT_NEAR(std::asin(-cam()->forward().y) * Maths::Rad2Deg, rts->CurrentAngleY(), 0.1f) << "looks down at the angle";
    // The wheel zooms in, and the view eases to the zoomed-in angle.
    for (int i = 0; i < 20; ++i) {
        // Each notch gets a frame of its own, so twenty separate zoom steps are taken and the
        // lower limit can be tested.
        InputEvents::Scroll(Vector2(0.0f, 1.0f));
        Frame();
    }
    EXPECT_LT(rts->distance, far);
    EXPECT_GE(rts->distance, c->GetFloat("DistanceMin"));
    // The move keys slide the map, never past its border.
    const Vector3 before = rts->groundPoint;
    Hold(KeyCode::D, 0.5f);
    EXPECT_GT(Vector3::Distance(rts->groundPoint, before), 0.1f);
    // A minute of travel is meant to run into the border. Both axes are checked, because the key
    // moves along the view and not necessarily along one map axis.
    Hold(KeyCode::W, 60.0f);
    const Vector2 half = c->GetVector2("MapSize") * 0.5f;
    // The map is flat, so the y of the two-dimensional centre and size stands for world z.
    EXPECT_LE(std::fabs(rts->groundPoint.z - c->GetVector2("MapCenter").y), half.y + 1e-3f);
    EXPECT_LE(std::fabs(rts->groundPoint.x - c->GetVector2("MapCenter").x), half.x + 1e-3f);
}

TEST_F(FrameworkCameraModesTest, TheStrategyMapsSoftBorderPullsBackTowardsTheInside) {
    auto* rts = Use<RTSCameraMode>(Modes::Type::RTS, InputPreset::RTS);
    Config* c = rts->Configuration();
    const float edge = c->GetVector2("MapCenter").x + c->GetVector2("MapSize").x * 0.5f;
    // The first call starts 50 units outside and must already come back to the hard edge in one
    // step.
    Vector3 p = rts->ClampToMap(Vector3(edge + 50.0f, 0.0f, 0.0f), 0.02f);
    EXPECT_LE(p.x, edge) << "the hard edge";
    // Two hundred steps of 0.02 make four seconds of easing. Each result is fed back in, because
    // one call covers only part of the way from the hard edge to the soft border.
    for (int i = 0; i < 200; ++i) p = rts->ClampToMap(p, 0.02f);
    EXPECT_NEAR(p.x, edge - c->GetFloat("SoftBorder"), 0.05f) << "eased back to the soft border";
}

TEST_F(FrameworkCameraModesTest, TheTopDownCameraFollowsTheTargetAndClickingMarksAGroundPoint) {
    auto* rpg = Use<RPGCameraMode>(Modes::Type::RPG, InputPreset::RPG);
    ASSERT_NE(rpg, nullptr);
    target->transform()->set_position(Vector3(20.0f, 0.0f, 5.0f));
    // The camera's target point eases after the cube, so it needs time to arrive before the
    // distance is measured.
    Run(2.0f);
    EXPECT_NEAR(Vector3::Distance(rpg->cameraTarget, target->transform()->position()), 0.0f, 0.05f);
    EXPECT_LT(cam()->forward().y, -0.5f) << "looks down";
    // A click on the ground below gives the waypoint slot that point.
    Vector3 screen = manager->ViewCamera->WorldToScreenPoint(Vector3(24.0f, 0.0f, 5.0f));
    // A round trip: the world point was projected to the screen, and the ray through that pixel
    // must meet the ground near x 24 and height 0 again.
    Vector3 point;
    ASSERT_TRUE(RPGInput::GroundPointUnder(screen, point));
    EXPECT_NEAR(point.x, 24.0f, 0.2f);
    EXPECT_NEAR(point.y, 0.0f, 0.05f);
}

TEST_F(FrameworkCameraModesTest, OrbitTurnsWithTheDraggedMouseAndADoubleClickResetsThePan) {
    auto* orbit = Use<OrbitCameraMode>(Modes::Type::Orbit, InputPreset::Orbit);
    ASSERT_NE(orbit, nullptr);
    const float yaw = orbit->rotX;
    InputEvents::MouseButtonDown(0);
    for (int i = 0; i < 10; ++i) {
        // The movement is sent anew before each frame, while the button stays down, so the orbit
        // sees a drag and not one jump.
        InputEvents::MouseDelta(Vector2(10.0f, 0.0f));
        Frame();
    }
    InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_GT(orbit->rotX, yaw);
    // Turning must not change the radius: the camera stays on a sphere around its target point.
    EXPECT_NEAR(Vector3::Distance(cam()->position(), orbit->cameraTarget), orbit->distance, 1e-3f);
    orbit->panOffset = Vector3(1.0f, 2.0f, 3.0f);
    auto* preset = dynamic_cast<OrbitInput*>(input->GetInputPresetCurrent());
    ASSERT_NE(preset, nullptr);
    // The second argument is the time of the click. The click at 10.5 comes 0.5 after the first
    // and is refused, but it opens a new pair, so the one at 10.6 is only 0.1 behind it and
    // counts.
    EXPECT_FALSE(preset->DoubleClicked(true, 10.0f));
    EXPECT_FALSE(preset->DoubleClicked(true, 10.5f)) << "too slow for a double click";
    EXPECT_TRUE(preset->DoubleClicked(true, 10.6f));
    // The pan was set by hand above; the reset key has to clear it through the preset and the mode
    // within one frame.
    InputEvents::KeyDown(KeyCode::R);
    Frame();
    InputEvents::KeyUp(KeyCode::R);
    EXPECT_EQ(orbit->panOffset, Vector3::zero());
}

TEST_F(FrameworkCameraModesTest, OrbitPanStaysInsideItsLimits) {
    auto* orbit = Use<OrbitCameraMode>(Modes::Type::Orbit, InputPreset::Orbit);
    Config* c = orbit->Configuration();
    EXPECT_EQ(orbit->LimitPan(Vector3(50.0f, -50.0f, 3.0f)), Vector3(50.0f, -50.0f, 3.0f)) << "limits off by default";
    c->SetBool("Default", "DragLimits", true);
    // With the limits on, 50 becomes 10 and -50 becomes -10, while the 3 passes unchanged.
    EXPECT_EQ(orbit->LimitPan(Vector3(50.0f, -50.0f, 3.0f)), Vector3(10.0f, -10.0f, 3.0f));
}

TEST_F(FrameworkCameraModesTest, FirstPersonSeesFromTheEyeAndHidesTheBodyUntilLeft) {
    auto* fps = Use<FPSCameraMode>(Modes::Type::FPS, InputPreset::FPS);
    ASSERT_NE(fps, nullptr);
    // The eye height is set after the mode is entered, so the second of frames below lets the
    // camera reach the new offset.
    fps->Configuration()->SetVector3("Default", "TargetOffset", Vector3(0.0f, 1.7f, 0.0f));
    Run(1.0f);
    EXPECT_NEAR(Vector3::Distance(cam()->position(), target->transform()->position() + Vector3(0.0f, 1.7f, 0.0f)), 0.0f, 1e-3f);
    auto* body = target->GetComponent<platform::Renderer>();
    EXPECT_FALSE(body->enabled()) << "the target's body is hidden";
    // One huge movement is enough to pass any sensible pitch, so the result shows the clamp. The
    // angle is kept in radians: 80 degrees is about 1.396, and the small margin is for rounding.
    InputEvents::MouseDelta(Vector2(0.0f, 1000.0f));
    Frame();
    EXPECT_LE(fps->rotY, 80.0f * Maths::Deg2Rad + 1e-4f) << "pitch held at its limit";
    // The renderer belongs to the target and not to the camera, so the mode has to hand it back
    // when it is left, or the body would stay invisible in third person.
    manager->SetMode(Modes::Type::ThirdPerson, false);
    Frame();
    EXPECT_TRUE(body->enabled()) << "shown again once the mode is left";
}

TEST_F(FrameworkCameraModesTest, LookAtTurnsToThePointAndCallsBackOnce) {
    auto* look = Use<LookAtCameraMode>(Modes::Type::LookAt, InputPreset::ThirdPerson);
    ASSERT_NE(look, nullptr);
    int finished = 0;
    look->RegisterFinishCallback([&] { ++finished; });
    const Vector3 from(0.0f, 10.0f, -20.0f), point(30.0f, 0.0f, 30.0f);
    // The look lasts one second. At 0.5 it is still turning and nothing has been called; at 1.1
    // the callback has run once; the half second after that shows it isn't called again on later
    // frames.
    look->LookFrom(from, point, 1.0f);
    Run(0.5f);
    EXPECT_TRUE(look->IsLooking());
    EXPECT_EQ(finished, 0);
    Run(0.6f);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(Vector3::Distance(cam()->position(), from), 0.0f, 1e-3f);
    // Both vectors have length one, so a dot product of 1 means that they point the same way.
    EXPECT_NEAR(Vector3::Dot(cam()->forward(), (point - from).normalized()), 1.0f, 1e-4f);
    Run(0.5f);
    EXPECT_EQ(finished, 1);
}

TEST_F(FrameworkCameraModesTest, TheDeveloperCameraFliesWithTheMoveKeysAndTheStillCameraHolds) {
    auto* debug = Use<DebugCameraMode>(Modes::Type::Debug, InputPreset::ThirdPerson);
    ASSERT_NE(debug, nullptr);
    const Vector3 start = cam()->position();
    const Vector3 forward = cam()->forward();
    Hold(KeyCode::W, 1.0f);
    // The path is projected on the old view direction, so only movement straight ahead counts, and
    // sideways drift could not pass the check.
    EXPECT_GT(Vector3::Dot(cam()->position() - start, forward), 5.0f);
    auto* still = Use<EmptyCameraMode>(Modes::Type::None, InputPreset::ThirdPerson);
    ASSERT_NE(still, nullptr);
    Run(0.5f);
    // Taken only after the switch has settled. From here neither the moved target nor the move key
    // may shift the camera.
    const Vector3 held = cam()->position();
    target->transform()->set_position(Vector3(40.0f, 0.0f, 40.0f));
    Hold(KeyCode::W, 0.5f);
    EXPECT_NEAR(Vector3::Distance(cam()->position(), held), 0.0f, 1e-4f);
}

TEST_F(FrameworkCameraModesTest, TheCustomPresetIsFedFromOutside) {
    input->InputPreset = InputPreset::Custom;
    Frame();
    EXPECT_FALSE(input->GetInput(InputType::Zoom).Valid) << "it writes nothing itself";
    // These are static calls that write to the manager's table directly, so the values can be read
    // without a frame in between.
    CustomInput::OnZoom(0.5f);
    CustomInput::OnWaypoint(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(input->GetInput<float>(InputType::Zoom, 0.0f), 0.5f);
    EXPECT_EQ(input->GetInput<Vector3>(InputType::WaypointPos, Vector3::zero()), Vector3(1.0f, 2.0f, 3.0f));
    input->EnableInputGroup(InputGroup::CameraMove, false);
    // Zoom is one of the camera slots switched off above. The write of 0.9 bounces off, and the
    // slot also stays valid, or the read would give the default 0.
    CustomInput::OnZoom(0.9f);
    EXPECT_FLOAT_EQ(input->GetInput<float>(InputType::Zoom, 0.0f), 0.5f) << "a disabled slot keeps its value";
}

// On a device the presets ask the touch layer, and the mouse answers nothing.
class FakeTouch : public InputWrapper::TouchSource {
public:
    // Returning false says that no control has this name and leaves the output untouched. A name
    // that is answered gets a fixed value, easy to tell from the mouse.
    bool Axis(std::string_view name, float& out) const override {
        if (name != "Zoom") return false;
        out = 0.25f;
        return true;
    }
    bool Axis2(std::string_view name, Vector2& out) const override {
        if (name != "Rotate") return false;
        out = Vector2(0.5f, 0.0f);
        return true;
    }
    bool Button(std::string_view name, bool& held, bool& down, bool& up) const override {
        if (name != "Fire") return false;
        // Held and down are both reported on every call, so this button looks freshly pressed each
        // time it is asked.
        held = down = true;
        up = false;
        return true;
    }
};

TEST_F(FrameworkCameraModesTest, OnADeviceThePresetsReadTheTouchLayer) {
    // Lives on the stack and must stay alive while it is registered; TearDown unregisters it.
    FakeTouch touch;
    InputWrapper::SetTouchSource(&touch);
    input->MobileInput = true;
    input->InputPreset = InputPreset::Orbit;
    // The mouse is pressed and moved as a decoy. If it still fed the preset, the rotation read
    // below would differ from the fixed 0.5 and the mouse button would count as held.
    InputEvents::MouseButtonDown(0);
    InputEvents::MouseDelta(Vector2(40.0f, 0.0f));
    Frame();
    EXPECT_TRUE(InputWrapper::Mobile) << "the manager passes its device flag on";
    EXPECT_FLOAT_EQ(input->GetInput<float>(InputType::Zoom, 0.0f), 0.25f);
    EXPECT_EQ(input->GetInput<Vector2>(InputType::Rotate, Vector2::zero()), Vector2(0.5f, 0.0f));
    EXPECT_TRUE(InputWrapper::GetButton("Fire"));
    EXPECT_FALSE(InputWrapper::GetButton("Aim")) << "a name without a control is not pressed";
    EXPECT_FALSE(InputWrapper::GetMouseButton(0));
    InputEvents::MouseButtonUp(0);
}

// On a device the orbit preset reads the touch layer: a finger (the mouse here) dragged across the
// screen turns the orbit camera.
TEST_F(FrameworkCameraModesTest, OnADeviceAFingerDraggedOverTheOrbitLayoutTurnsTheCamera) {
    // A known size keeps the whole drag, from 300 to 500 pixels across, on the screen.
    platform::Screen::SetResolution(800, 600, false);
    Use<OrbitCameraMode>(Modes::Type::Orbit, InputPreset::Orbit);
    MobileControls* touch = MobileControls::Instance();
    ASSERT_NE(touch, nullptr);
    ASSERT_TRUE(touch->SetLayout(MobileControls::Layout::Orbit));
    // Switched on only after the mode has settled, so the direction stored next is a resting one.
    input->MobileInput = true;
    const Vector3 before = cam()->forward();
    // The pointer is placed a frame before the press, so the finger starts at this spot and the
    // way to it is not part of the drag.
    InputEvents::MouseMove(platform::Vector2(300, 300));
    Frame();
    InputEvents::MouseButtonDown(0);
    Frame();
    // Twenty steps of 10 pixels, a frame for each, carry the finger from 300 to 500.
    for (int i = 1; i <= 20; ++i) {
        InputEvents::MouseMove(platform::Vector2(300.0f + 10.0f * static_cast<float>(i), 300));
        Frame();
    }
    InputEvents::MouseButtonUp(0);
    Frame();
    input->MobileInput = false;
    EXPECT_GT(Vector3::Angle(before, cam()->forward()), 10.0f);
}

}  // namespace
