// The third-person camera on the whole rig: following, pitch limits, the reset snap, the automatic
// return, the dead zone, and keeping clear of a wall.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraManager.h"
#include "camera/Configs.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonCameraMode.h"
#include "platform/math/Maths.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "tests/camera/CameraTestSupport.h"
#include "player/AnimationController.h"
#include "player/PlayerManager.h"

using platform::GameObject;
using platform::Maths;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {

class ThirdPersonCameraModeTest : public testing_support::EngineTest {
protected:
    GameObject* hero = nullptr;
    CameraManager* manager = nullptr;
    ThirdPersonCameraMode* mode = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        camera_test::LoadBuilt("ThirdPersonTest", [this] {
            hero = GameObject::Create("Hero");
            hero->set_tag("Player");
            CameraRig::Create(hero->transform());
        });
        manager = CameraManager::Instance();
        ASSERT_NE(manager, nullptr);
        mode = dynamic_cast<ThirdPersonCameraMode*>(manager->GetCurrentCameraMode());
        ASSERT_NE(mode, nullptr);
    }
    platform::Transform* cam() { return manager->ViewCamera->transform(); }
    float Pitch() { return camera_test::PitchOf(cam()->forward()); }
    float Yaw() { return camera_test::YawOf(cam()->forward()); }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) Frame(0.02f);
    }
};

TEST_F(ThirdPersonCameraModeTest, SitsBehindTheTargetAtTheWantedDistance) {
    hero->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    Run(1.5f);
    EXPECT_NEAR(Yaw(), 90.0f, 1.0f);
    Vector3 look = mode->cameraTarget;
    EXPECT_NEAR(Vector3::Distance(cam()->position(), look), mode->Configuration()->GetFloat("Distance"), 0.05f);
    EXPECT_LT(cam()->position().x, hero->transform()->position().x);  // behind a hero facing +x
}

TEST_F(ThirdPersonCameraModeTest, TheLaserMovesTheCameraAsideByTheSetsOwnOffset) {
    auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    auto* motor = hero->AddComponent<Game::Character::CharacterController::AnimationController>();
    pm->AnimationController = motor;
    mode->Configuration()->SetVector3("Default", "TargetOffset", Vector3(2.0f, 1.6f, 0.0f));
    Run(0.5f);
    const Vector3 right = cam()->right();
    const float side = Vector3::Dot(mode->GetOffsetPos(), Vector3(right.x, 0, right.z).normalized());
    EXPECT_NEAR(side, 0.5f, 1e-4f);  // without the laser the set's x is not used
    motor->isLaser = true;
    EXPECT_NEAR(Vector3::Dot(mode->GetOffsetPos(), Vector3(right.x, 0, right.z).normalized()), 2.5f, 1e-4f);
}

TEST_F(ThirdPersonCameraModeTest, TheAlwaysBehindStepEasesTowardsTheBackOnlyWhileTheStickAloneMoves) {
    Run(0.5f);
    InputManager* in = mode->InputManager.get();
    ASSERT_NE(in, nullptr);
    const Vector3 side = Vector3(1, 0, 0);
    auto easedAngle = [&](Vector2 move, Vector2 rotate) {
        GameInput::SetInput(in->GetInputArray(), InputType::Move, move);
        GameInput::SetInput(in->GetInputArray(), InputType::Rotate, rotate);
        Vector3 dir = side;
        mode->UpdateAlwaysOnBack(dir);
        return Vector3::Angle(side, dir);
    };
    EXPECT_GT(easedAngle(Vector2(0, 1), Vector2()), 1.0f);
    EXPECT_LT(easedAngle(Vector2(0, 1), Vector2()), 45.0f) << "a frame's ease, not a snap";
    EXPECT_FLOAT_EQ(easedAngle(Vector2(), Vector2()), 0.0f);
    EXPECT_FLOAT_EQ(easedAngle(Vector2(0, 1), Vector2(0.5f, 0)), 0.0f);
}

TEST_F(ThirdPersonCameraModeTest, TheTargetMarkerIsASmallRedSphereShownOnlyWhenAsked) {
    mode->CreateTargetDummy();
    GameObject* dummy = mode->targetDummy.get();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->name(), "TargetDummy");
    EXPECT_EQ(dummy->transform()->parent(), mode->transform());
    EXPECT_EQ(dummy->GetComponent<platform::Collider>(), nullptr);
    auto* renderer = dummy->GetComponent<platform::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->sharedMaterial()->shader(), nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->shader()->name(), "Diffuse");
    EXPECT_EQ(renderer->sharedMaterial()->color(), platform::Color::red());
    Run(0.2f);
    EXPECT_FALSE(dummy->activeSelf());
    mode->ShowTargetDummy = true;
    Run(0.1f);
    EXPECT_TRUE(dummy->activeSelf());
    EXPECT_EQ(dummy->transform()->position(), mode->cameraTarget);
}

TEST_F(ThirdPersonCameraModeTest, FollowsAMovingTarget) {
    Run(1.2f);
    for (int i = 0; i < 100; ++i) {
        hero->transform()->set_position(hero->transform()->position() + Vector3(0, 0, 0.1f));
        Frame(0.02f);
    }
    // The followed point trails by the position filter's ten samples, then catches up.
    EXPECT_NEAR(mode->targetPos.z, 10.0f - 0.45f, 0.1f);
    Run(0.5f);
    EXPECT_NEAR(mode->targetPos.z, 10.0f, 0.01f);
    EXPECT_LT(cam()->position().z, 10.0f);
    EXPECT_GT(cam()->position().z, 7.0f);
}

TEST_F(ThirdPersonCameraModeTest, PitchStopsAtTheLimits) {
    Run(1.2f);
    for (float dy : {-10.0f, 10.0f}) {
        mode->RotateCamera(Vector2(0, dy));
        mode->UpdateDir();
        float expected = dy < 0 ? 80.0f : -80.0f;  // looking down, then up
        EXPECT_NEAR(Pitch(), expected, 0.01f) << dy;
    }
}

TEST_F(ThirdPersonCameraModeTest, AutoReturnAfterTheTimeoutBringsTheCameraBehind) {
    Run(1.2f);
    mode->RotateCamera(Vector2(0.2f, 0));  // about 90 degrees of yaw
    mode->UpdateDir();
    float turned = Yaw();
    ASSERT_GT(std::fabs(turned), 45.0f);
    Run(0.8f);  // still within the one-second timeout: stays put
    EXPECT_NEAR(Yaw(), turned, 2.0f);
    Run(2.0f);
    EXPECT_NEAR(Yaw(), 0.0f, 3.0f);
}

TEST_F(ThirdPersonCameraModeTest, KeepsClearOfAWallBetweenItAndTheTarget) {
    Run(1.2f);
    // A wall 1 unit behind the hero: the camera must stand in front of it.
    camera_test::Wall(Vector3(0, 1, -1.2f), Vector3(20, 20, 0.2f));
    Run(2.0f);
    EXPECT_GT(cam()->position().z, -1.1f);
    float wanted = mode->Configuration()->GetFloat("Distance");
    EXPECT_LT(mode->targetDistance, wanted);
}

// A wall that comes between the camera and the hero from one step to the next (the view swung onto
// a building's front): the camera stands in front of it from the next step on, while the distance
// still eases in towards the free distance; once the wall is gone it eases back out.
TEST_F(ThirdPersonCameraModeTest, AWallSuddenlyBetweenIsNeverLookedThrough) {
    Run(1.2f);
    const float wanted = mode->Configuration()->GetFloat("Distance");
    ASSERT_GT(mode->targetDistance, wanted - 0.1f);
    // Its face 1.1 behind the hero, well inside the wanted distance.
    GameObject* wall = camera_test::Wall(Vector3(0, 1, -1.2f), Vector3(20, 20, 0.2f));
    float previous = mode->targetDistance;
    for (int i = 0; i < 25; ++i) {
        Frame(0.02f);
        SCOPED_TRACE(i);
        EXPECT_GT(cam()->position().z, -1.1f) << "in front of the wall";
        EXPECT_LE(mode->targetDistance, previous + 1e-4f) << "coming in, never going back out";
        previous = mode->targetDistance;
    }
    EXPECT_GT(mode->targetDistance, 0.5f) << "not closer than the least distance";
    platform::Object::DestroyImmediate(wall);
    Run(3.0f);
    EXPECT_GT(mode->targetDistance, wanted - 0.1f);
}

// The collision is asked in the physics step with the view of the frame before. A view turned
// onto a wall beside the hero after that step still puts the camera in front of the wall in the
// very frame of the turn, not only from the next step on.
TEST_F(ThirdPersonCameraModeTest, AViewTurnedOntoAWallSinceTheLastStepStandsInFrontOfIt) {
    Run(1.2f);
    // East of the hero, its face at x 2.1; the camera behind him is clear of it.
    camera_test::Wall(Vector3(2.2f, 1, 0), Vector3(0.2f, 20, 20));
    Run(0.5f);
    ASSERT_LT(cam()->position().x, 2.1f);
    ASSERT_GT(mode->targetDistance, 2.0f) << "the wall is not between them yet";
    // A quarter turn to the left between two steps: the camera swings east, onto the wall.
    mode->RotateCamera(Vector2(-0.2f, 0));
    mode->UpdateDir();
    ASSERT_LT(Yaw(), -45.0f) << "the view turned towards the west";
    EXPECT_LT(cam()->position().x, 2.1f) << "in front of the wall in the frame of the turn";
    for (int i = 0; i < 25; ++i) {
        Frame(0.02f);
        SCOPED_TRACE(i);
        EXPECT_LT(cam()->position().x, 2.1f) << "and after it";
    }
}

TEST_F(ThirdPersonCameraModeTest, AimSetNarrowsTheViewThroughTheMode) {
    Run(1.2f);
    mode->SetCameraConfigMode("Aim");
    Run(0.5f);
    EXPECT_NEAR(manager->ViewCamera->fieldOfView(), 40.0f, 0.01f);
    mode->SetCameraConfigMode("NotASet");
    EXPECT_EQ(mode->Configuration()->GetCurrentMode(), "Aim");
}

TEST_F(ThirdPersonCameraModeTest, DeadZoneHoldsTheFollowedPointUntilTheTargetLeavesIt) {
    mode->Configuration()->SetVector2("Default", "DeadZone", Vector2(1, 2));
    Run(1.2f);
    Vector3 start = mode->targetPos;
    // Half a unit sideways and 1.5 forward: inside the ellipse.
    hero->transform()->set_position(Vector3(0.5f, 0, 0));
    Run(0.5f);
    EXPECT_NEAR(Vector3::Distance(mode->targetPos, start), 0.0f, 1e-3f);
    hero->transform()->set_position(Vector3(4.0f, 0, 0));
    Run(1.0f);
    EXPECT_NEAR(mode->targetPos.x, 3.0f, 0.1f);  // back on the ellipse's border, 1 unit short
}

TEST_F(ThirdPersonCameraModeTest, MissingCollisionLeavesThePoseAndLogsOnce) {
    Run(1.2f);
    platform::Object::DestroyImmediate(CameraCollision::Instance());
    mode->collision = nullptr;
    Run(0.5f);
    EXPECT_EQ(log.Count(platform::LogType::Error), 1u);
    EXPECT_FALSE(std::isnan(cam()->position().x));
}

}  // namespace
