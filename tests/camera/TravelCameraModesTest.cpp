// The flight, vehicle, dead and shop cameras on the whole rig.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraManager.h"
#include "camera/Configs.h"
#include "camera/TravelCameraModes.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "tests/camera/CameraTestSupport.h"

using platform::GameObject;
using platform::Maths;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Runs the fly, vehicle, dead and shop modes on a full rig built around a target tagged Player,
// and judges them mostly by the view camera's final transform. SetUp loads the scene and fetches
// the manager, so the tests can use both at once. Each test switches mode through the manager,
// moves the target or lets frames pass, and then compares yaw, pitch or position. Since nothing
// moves between frames, a result exists only after frames have been stepped.
class TravelCameraModesTest : public testing_support::EngineTest {
protected:
    GameObject* target = nullptr;
    CameraManager* manager = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        camera_test::LoadBuilt("TravelTest", [this] {
            target = GameObject::Create("Hero");
            target->set_tag("Player");
            CameraRig::Create(target->transform());
        });
        manager = CameraManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    platform::Transform* cam() { return manager->ViewCamera->transform(); }
    float Yaw() { return camera_test::YawOf(cam()->forward()); }
    // Moves the target by `velocity` every frame for `seconds`.
    void Travel(const Vector3& velocity, float seconds, float dt = 0.02f) {
        // The target moves before the frame runs, so the cameras see this step's position in the
        // same frame. A zero velocity just lets time pass with the target at rest.
        for (float t = 0; t < seconds; t += dt) {
            target->transform()->set_position(target->transform()->position() + velocity * dt);
            Frame(dt);
        }
    }
};

TEST_F(TravelCameraModesTest, FlightTurnsTowardsTravelAndStopsSteeringOnlyWhenSlow) {
    auto* fly = static_cast<FlyCameraMode*>(manager->SetMode(Modes::Type::Fly, true));
    ASSERT_NE(fly, nullptr);
    Travel(Vector3(0, 0, 1), 1.5f);  // snap behind a target looking along +z
    // Fly fast along +x: the camera swings round to look the way the target goes.
    Travel(Vector3(100, 0, 0), 0.2f);
    EXPECT_TRUE(fly->autoCameraVelocityTurn);
    // After 0.2 s the swing is still under way, so the turn speed can be checked between its
    // bounds before the camera settles.
    EXPECT_GT(fly->autoRotSpeed, 5.0f);
    EXPECT_LE(fly->autoRotSpeed, 180.0f);
    Travel(Vector3(100, 0, 0), 2.0f);
    EXPECT_NEAR(Yaw(), 90.0f, 5.0f);
    Travel(Vector3(1, 0, 0), 0.5f);  // 3.6 km/h: above a tenth of the threshold, still steering
    EXPECT_TRUE(fly->autoCameraVelocityTurn);
    // 0.2 units per second is 0.72 km/h, which falls below a tenth of the threshold, so steering
    // has to switch off.
    Travel(Vector3(0.2f, 0, 0), 0.5f);
    EXPECT_FALSE(fly->autoCameraVelocityTurn);
}

TEST_F(TravelCameraModesTest, FlightFollowsWithItsOwnParameterSet) {
    auto* fly = static_cast<FlyCameraMode*>(manager->SetMode(Modes::Type::Fly, false));
    // Chosen after activation, because activating the mode puts the set back to "Default", as the
    // end of this test shows.
    fly->SetCameraConfigMode("Glide");
    EXPECT_EQ(fly->Configuration()->GetCurrentMode(), "Glide");
    Travel(Vector3(0, 0, 5), 3.0f);
    EXPECT_NEAR(Vector3::Distance(cam()->position(), fly->cameraTarget), fly->targetDistance, 1e-3f);
    EXPECT_LT(cam()->position().z, target->transform()->position().z);
    // A second activation rebuilds the sets: "Default" again.
    manager->SetMode(Modes::Type::ThirdPerson, false);
    // The same fly pointer is read after the switch away and back, so the test relies on the
    // manager reusing one mode object.
    manager->SetMode(Modes::Type::Fly, false);
    EXPECT_EQ(fly->Configuration()->GetCurrentMode(), "Default");
}

TEST_F(TravelCameraModesTest, VehicleBacksOffWithSpeed) {
    auto* car = static_cast<VehicleCameraMode*>(manager->SetMode(Modes::Type::ThirdPersonVehicle, false));
    Travel(Vector3(0, 0, 10), 2.0f);
    float distance = car->Configuration()->GetFloat("Distance");
    // At 10 units per second, or 36 km/h, the extra distance settles at 0.3 of the set's distance:
    // a distance of 5 would give 1.5.
    EXPECT_NEAR(car->rollbackDistance, 0.3f * distance, 0.02f);
}

// Where the vehicle camera ends up looking after a few seconds of travel: behind the vehicle
// whichever way it faces, also while it backs up or turns off slowly.
TEST_F(TravelCameraModesTest, VehicleCameraEndsBehindTheVehicleGoingForwardOrBackingUp) {
    // Yaws are in degrees and the velocity is in world space. In each row the expected yaw equals
    // the facing yaw, even where the velocity points the other way.
    struct Row {
        const char* what;
        float facingYaw;
        Vector3 velocity;
        float expectedYaw;
    };
    const Row rows[] = {
        {"backing up", 0.0f, Vector3(0, 0, -10), 0.0f},
        {"driving off to the side", 90.0f, Vector3(10, 0, 0), 90.0f},
        {"backing up after a turn", 90.0f, Vector3(-10, 0, 0), 90.0f},
        {"turning off at 14 km/h", 90.0f, Vector3(4, 0, 0), 90.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        target->transform()->set_position(Vector3::zero());
        target->transform()->set_rotation(Quaternion::identity());
        auto* car = static_cast<VehicleCameraMode*>(manager->SetMode(Modes::Type::ThirdPersonVehicle, false));
        ASSERT_NE(car, nullptr);
        Travel(Vector3(0, 0, 10), 1.5f);  // snapped behind a vehicle going up +z
        Travel(Vector3::zero(), 1.0f);    // then standing: it moves off from rest
        EXPECT_NEAR(Yaw(), 0.0f, 5.0f);
        // The vehicle turns on the spot while the camera still looks along +z, so the rows at 90
        // degrees make the camera swing a quarter turn during the drive.
        target->transform()->set_rotation(Quaternion::Euler(0.0f, row.facingYaw, 0.0f));
        Travel(row.velocity, 4.0f);
        // The remainder folds the difference into -180 to 180, so a yaw of 359 against an expected
        // 0 counts as 1 degree off, not 359.
        EXPECT_NEAR(std::remainder(Yaw() - row.expectedYaw, 360.0f), 0.0f, 10.0f);
        const Vector3 behind = cam()->position() - target->transform()->position();
        // Yaw only tells where the camera looks; the dot product tells where it stands. A camera 5
        // units straight behind gives -5, one in front a positive value.
        EXPECT_LT(Vector3::Dot(behind, target->transform()->forward()), -1.0f) << "the camera stands behind the vehicle";
        // Leaving the mode makes the next row activate it afresh instead of carrying on from this
        // row.
        manager->SetMode(Modes::Type::ThirdPerson, false);
    }
}

TEST_F(TravelCameraModesTest, VehicleFollowsARigidBodyTarget) {
    target->AddComponent<platform::BoxCollider>();
    auto* body = target->AddComponent<platform::Rigidbody>();
    // Nothing in the test holds the body up, so gravity would add a fall to the straight run along
    // +z.
    body->set_useGravity(false);
    body->set_velocity(Vector3(0, 0, 8));
    auto* car = static_cast<VehicleCameraMode*>(manager->SetMode(Modes::Type::ThirdPersonVehicle, false));
    // 150 frames of 0.02 s are 3 s; at 8 units per second the body covers about 24, which leaves
    // room above the 20 checked below.
    for (int i = 0; i < 150; ++i) Frame(0.02f);
    float z = target->transform()->position().z;
    EXPECT_GT(z, 20.0f);
    EXPECT_LT(cam()->position().z, z);
    // Behind by the set's distance and the speed's back-off, not left behind.
    const float distance = car->Configuration()->GetFloat("Distance");
    EXPECT_GT(cam()->position().z, z - 1.5f * distance - 1.0f);
}

TEST_F(TravelCameraModesTest, DeadCameraCirclesInAboutTwelveAndAHalfSeconds) {
    auto* dead = static_cast<DeadCameraMode*>(manager->SetMode(Modes::Type::Dead, false));
    while (manager->InTransition()) Frame(0.02f);
    float total = 0.0f, last = Yaw();
    for (int i = 0; i < 629; ++i) {  // 12.58 s
        Frame(0.02f);
        float y = Yaw();
        float d = y - last;
        // Unwraps the jump where yaw passes its limit: going from 359.8 to 0.4 gives -359.4, which
        // becomes a step of 0.6. Without this the sum would lose a whole turn.
        if (d < -180.0f) d += 360.0f;
        if (d > 180.0f) d -= 360.0f;
        total += d;
        last = y;
    }
    // The sign is dropped, so the circle may run either way. One turn in 12.58 s is about 28.6
    // degrees per second.
    EXPECT_NEAR(std::fabs(total), 360.0f, 3.0f);
    EXPECT_NEAR(camera_test::PitchOf(cam()->forward()), 50.0f, 0.1f);
    EXPECT_GT(dead->targetDistance, 0.0f);
}

TEST_F(TravelCameraModesTest, ShopCameraCoversOnePercentOfTheWayPerFrame) {
    auto* item = GameObject::Create("Item");
    item->transform()->set_position(Vector3(10, 0, 10));
    CameraMode* shop = manager->GetCameraModeByType(Modes::Type::Shop);
    manager->SetCameraTarget(item->transform());
    manager->SetMode(shop, false);
    auto* s = static_cast<ShopCameraMode*>(shop);
    ASSERT_TRUE(s->positionFinder);
    Vector3 goal = s->positionFinder->transform()->position();
    // The goal lies 12 units from the item along -x, at the item's own height and z.
    EXPECT_EQ(goal, Vector3(-2, 0, 10));
    while (manager->InTransition()) Frame(0.02f);
    Vector3 before = cam()->position();
    Frame(0.02f);
    Vector3 after = cam()->position();
    // The step is measured against the distance still left, so it shrinks as the camera closes in:
    // with 10 units to go a frame covers 0.1, and the next one 0.099.
    EXPECT_NEAR(Vector3::Distance(after, before), 0.01f * Vector3::Distance(goal, before), 1e-4f);
}

}  // namespace
