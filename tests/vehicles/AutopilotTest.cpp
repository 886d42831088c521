// The chase autopilot on a small scene with the city's police car: the sensor boxes' sizes by speed,
// what counts as in the way, the sensors' say over throttle and steer, the stuck recovery and the
// steering lock, turning round and the approach to a still target.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/PoolManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/Autopilot.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/SteeringWheels.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Vehicle;

namespace {

// The autopilot with its speed and stuck state open to the test.
class OpenAutopilot : public Autopilot {
public:
    using Autopilot::isStacked;
    using Autopilot::speed;
    using Autopilot::stackSteerSign;
    using Autopilot::stackTimer;
    using Autopilot::SteeringFixedUpdate;
};

class AutopilotTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SceneFile::LoadTagsAndLayers();
        pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
        testing_support::CreateFlatGround(400);
        GameObject* t = platform::SceneFile::FindTemplate("PoliceCar");
        ASSERT_NE(t, nullptr);
        car = pools->GetFromPool(t, Vector3(0, 0.1f, 0), Quaternion::identity())->GetComponent<DrivableCar>();
        // The pilot as the template builds it: five boxes under "Triggers".
        GameObject* go = GameObject::Create("Pilot");
        go->SetActive(false);
        GameObject* triggers = GameObject::Create("Triggers");
        triggers->transform()->SetParent(go->transform(), false);
        const CollisionTrigger::Sensor kinds[] = {CollisionTrigger::Sensor::Front, CollisionTrigger::Sensor::Right, CollisionTrigger::Sensor::Left,
                                                  CollisionTrigger::Sensor::RightBlocking, CollisionTrigger::Sensor::LeftBlocking};
        for (auto kind : kinds) {
            GameObject* s = GameObject::Create("Sensor");
            s->transform()->SetParent(triggers->transform(), false);
            auto* box = s->AddComponent<platform::BoxCollider>();
            box->set_isTrigger(true);
            const bool blocking = kind == CollisionTrigger::Sensor::RightBlocking || kind == CollisionTrigger::Sensor::LeftBlocking;
            box->set_size(Vector3(blocking ? 0.5f : 1.0f, 1.0f, 0.01f));
            s->AddComponent<CollisionTrigger>()->SensorType = kind;
        }
        pilot = go->AddComponent<OpenAutopilot>();
        pilot->Triggers = triggers;
        go->transform()->SetParent(car->transform(), false);
        go->SetActive(true);
        pilot->Init(Autopilot::Tactic::Chase, car->MainRigidbody());
    }
    float Length(Autopilot::Sensor s) { return pilot->SensorBox(s)->size().z; }

    PoolManager* pools = nullptr;
    DrivableCar* car = nullptr;
    OpenAutopilot* pilot = nullptr;
};

struct SensorCase {
    float speed;
    float front, side, blocking;
};
class SensorLengthTable : public AutopilotTest, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(SensorLengthTable, TheBoxesReachFurtherWithSpeedUpToFiftyMetresASecond) {
    const SensorCase& c = GetParam();
    pilot->speed = c.speed;
    pilot->UpdateSensors();
    EXPECT_NEAR(Length(Autopilot::Sensor::Front), std::max(c.front, 0.01f), 1e-3f);
    EXPECT_NEAR(Length(Autopilot::Sensor::Left), std::max(c.side, 0.01f), 1e-3f);
    EXPECT_NEAR(Length(Autopilot::Sensor::Right), std::max(c.side, 0.01f), 1e-3f);
    EXPECT_NEAR(Length(Autopilot::Sensor::LeftBlocking), c.blocking, 1e-3f);
    EXPECT_NEAR(Length(Autopilot::Sensor::RightBlocking), c.blocking, 1e-3f);
    // Each box reaches forward from its origin.
    EXPECT_NEAR(pilot->SensorBox(Autopilot::Sensor::Front)->center().z, c.front * 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SensorLengthTable,
                         ::testing::Values(SensorCase{0.0f, 0.0f, 0.0f, 3.0f}, SensorCase{20.0f, 24.0f, 12.0f, 15.0f},
                                           SensorCase{-10.0f, 12.0f, 6.0f, 9.0f}, SensorCase{80.0f, 60.0f, 30.0f, 33.0f}));

TEST_F(AutopilotTest, TheBoxesTakeTheCarsWidthAndHeightAndTheBlockingOnesStandBesideIt) {
    const VehicleSpecific* spec = car->VehicleSpecificPrefab.get();
    ASSERT_NE(spec, nullptr);
    const float W = spec->MaxWidth;
    EXPECT_NEAR(pilot->SensorBox(Autopilot::Sensor::Front)->size().x, W * 0.5f, 1e-4f);
    EXPECT_NEAR(pilot->SensorBox(Autopilot::Sensor::Left)->size().x, W * 0.25f, 1e-4f);
    const float c = (W * 0.5f + W * 0.25f) * 0.5f;
    EXPECT_NEAR(pilot->SensorBox(Autopilot::Sensor::Right)->transform()->localPosition().x, c, 1e-4f);
    EXPECT_NEAR(pilot->SensorBox(Autopilot::Sensor::Left)->transform()->localPosition().x, -c, 1e-4f);
    EXPECT_NEAR(pilot->SensorBox(Autopilot::Sensor::LeftBlocking)->transform()->localPosition().x, -(W + 0.5f) * 0.5f, 1e-4f);
    EXPECT_NEAR(pilot->SensorBox(Autopilot::Sensor::Front)->size().y, spec->MaxHeight, 1e-4f);
    EXPECT_NEAR(pilot->SensorBox(Autopilot::Sensor::Front)->transform()->localPosition().y, spec->MaxHeight * 0.5f, 1e-4f);
}

TEST_F(AutopilotTest, ARestingObstacleCountsOnlyWithinFiveMetresAndAWallAlways) {
    auto body = [&](const Vector3& at) {
        GameObject* go = GameObject::Create("Obstacle");
        go->transform()->set_position(at);
        auto* rb = go->AddComponent<platform::Rigidbody>();
        rb->set_useGravity(false);
        return go->AddComponent<platform::BoxCollider>();
    };
    platform::BoxCollider* near = body(car->MainRigidbody()->position() + Vector3(0, 0, 4.5f));
    platform::BoxCollider* far = body(car->MainRigidbody()->position() + Vector3(0, 0, 6.0f));
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->set_position(Vector3(0, 0, 30));
    platform::BoxCollider* fixed = wall->AddComponent<platform::BoxCollider>();
    pilot->OnSensorStay(far, Autopilot::Sensor::Front);
    EXPECT_FALSE(pilot->frontS);
    pilot->OnSensorStay(near, Autopilot::Sensor::Front);
    EXPECT_TRUE(pilot->frontS);
    // Coming at the car, the far one counts too.
    far->attachedRigidbody()->set_velocity(Vector3(0, 0, -5));
    pilot->OnSensorStay(far, Autopilot::Sensor::Left);
    EXPECT_TRUE(pilot->leftS);
    pilot->OnSensorStay(fixed, Autopilot::Sensor::RightBlocking);
    EXPECT_TRUE(pilot->rightBlockS);
    // Its own body is never in its way.
    for (platform::Collider* own : car->GetComponentsInChildren<platform::Collider>()) pilot->OnSensorStay(own, Autopilot::Sensor::Right);
    EXPECT_FALSE(pilot->rightS);
}

TEST_F(AutopilotTest, TheSensorsEaseTheThrottleAndTurnTheSteerAway) {
    float throttle = 0.0f, steer = 0.0f;
    pilot->speed = 10.0f;  // 36 km/h
    pilot->ProceedSensors(throttle, steer, 100.0f);
    EXPECT_FLOAT_EQ(throttle, 1.0f);
    EXPECT_FLOAT_EQ(steer, 0.0f);
    // Something ahead: aim for 95 % of the present speed.
    pilot->frontS = true;
    pilot->ProceedSensors(throttle, steer, 100.0f);
    EXPECT_NEAR(throttle, (36.0f * 0.95f - 36.0f) / 5.0f, 1e-4f);
    pilot->frontS = false;
    // Something on the left: steer right; a blocking box on the right forbids it.
    pilot->leftS = true;
    steer = 0.2f;
    pilot->ProceedSensors(throttle, steer, 36.0f);
    EXPECT_NEAR(steer, 0.7f, 1e-5f);
    EXPECT_NEAR(throttle, 0.0f, 1e-5f);
    pilot->rightBlockS = true;
    steer = 0.8f;
    pilot->ProceedSensors(throttle, steer, 36.0f);
    EXPECT_FLOAT_EQ(steer, 0.0f);
    // Stuck: the sensors leave it to the recovery.
    pilot->isStacked = true;
    throttle = 0.5f;
    pilot->ProceedSensors(throttle, steer, 100.0f);
    EXPECT_FLOAT_EQ(throttle, 0.0f);
}

TEST_F(AutopilotTest, AStuckCarBacksOutWithTheWheelsTurnedAwayThenDrivesOnWithOppositeLock) {
    pilot->isStacked = true;
    pilot->stackTimer = 3.0f;
    const float dt = 0.02f;
    int back = 0, forward = 0;
    float lastSteerBack = 0.0f, lastSteerForward = 0.0f;
    for (int i = 0; i < 200 && pilot->isStacked; ++i) {
        float throttle = 0.0f, steer = 0.3f;  // it wants to go right
        pilot->ProceedStack(throttle, steer, dt);
        if (throttle < 0.0f) {
            ++back;
            lastSteerBack = steer;
            EXPECT_GT(pilot->stackTimer, 0.98f) << "backing only while more than a second is left";
        } else {
            ++forward;
            lastSteerForward = steer;
        }
    }
    EXPECT_FALSE(pilot->isStacked);
    EXPECT_NEAR(back * dt, 2.0f, 0.1f);
    EXPECT_NEAR(forward * dt, 1.0f, 0.1f);
    EXPECT_FLOAT_EQ(lastSteerBack, -1.0f);
    EXPECT_FLOAT_EQ(lastSteerForward, 1.0f);
}

struct TurnRoundCase {
    float side;
    bool rightBlocked, leftBlocked;
    float lock;
};
class TurnRoundTable : public AutopilotTest, public ::testing::WithParamInterface<TurnRoundCase> {};
TEST_P(TurnRoundTable, AWayRoundBlockedOnOneSideTurnsRoundTheOther) {
    const TurnRoundCase& c = GetParam();
    pilot->rightBlockS = c.rightBlocked;
    pilot->leftBlockS = c.leftBlocked;
    EXPECT_FLOAT_EQ(pilot->TurnRoundSteer(c.side), c.lock);
    // What the sensors then allow still turns the car: it never drives straight on.
    float throttle = 0.0f, steer = pilot->TurnRoundSteer(c.side);
    pilot->ProceedSensors(throttle, steer, 14.0f);
    if (!(c.rightBlocked && c.leftBlocked)) {
        EXPECT_NE(steer, 0.0f);
    }
}
INSTANTIATE_TEST_SUITE_P(Sides, TurnRoundTable,
                         ::testing::Values(TurnRoundCase{0.3f, false, false, 1.0f}, TurnRoundCase{-0.3f, false, false, -1.0f},
                                           TurnRoundCase{0.0f, false, false, 1.0f}, TurnRoundCase{0.3f, true, false, -1.0f},
                                           TurnRoundCase{-0.3f, false, true, 1.0f}, TurnRoundCase{0.3f, false, true, 1.0f},
                                           TurnRoundCase{-0.3f, true, true, -1.0f}));

struct WallCase {
    bool rightBlocked, leftBlocked;
    float steer;
    bool behind;
    bool backsOut;
};
class WallAcrossTable : public AutopilotTest, public ::testing::WithParamInterface<WallCase> {};
TEST_P(WallAcrossTable, SomethingAcrossTheFrontWithTheWayRoundASideBacksOutAtOnceSwingingTheNoseTowardIt) {
    const WallCase& c = GetParam();
    pilot->rightBlockS = c.rightBlocked;
    pilot->leftBlockS = c.leftBlocked;
    pilot->BackOutOfAWallAcross(c.steer, c.behind);
    EXPECT_EQ(pilot->isStacked, c.backsOut);
    float throttle = 0.0f, steer = c.behind ? pilot->TurnRoundSteer(c.steer) : c.steer;
    pilot->ProceedSensors(throttle, steer, 50.0f);
    pilot->ProceedStack(throttle, steer, 0.02f);
    if (!c.backsOut) {
        EXPECT_GE(throttle, 0.0f);
        return;
    }
    EXPECT_FLOAT_EQ(throttle, -1.0f);
    // Backing, the wheels turn away from the way, which swings the nose toward it.
    EXPECT_FLOAT_EQ(steer, c.steer >= 0.0f ? -1.0f : 1.0f);
    // The recovery runs its whole course: about 2 s back, 1 s on.
    EXPECT_GT(pilot->stackTimer, 2.9f);
}
INSTANTIATE_TEST_SUITE_P(Fronts, WallAcrossTable,
                         ::testing::Values(WallCase{true, true, 0.9f, false, true}, WallCase{true, true, -0.8f, false, true},
                                           WallCase{true, true, 0.1f, true, true}, WallCase{true, true, -0.2f, true, true},
                                           // Straight at it: the front box eases it off, the recovery comes if it stalls.
                                           WallCase{true, true, 0.3f, false, false},
                                           // One side free: the sensors steer round that side.
                                           WallCase{true, false, 0.9f, false, false}, WallCase{false, true, -0.9f, true, false},
                                           WallCase{false, false, 1.0f, true, false}));

TEST_F(AutopilotTest, TheApproachToAStillTargetStopsHalfTheDropDistanceShort) {
    EXPECT_FLOAT_EQ(pilot->ApproachSpeed(10.0f), 0.0f);
    EXPECT_FLOAT_EQ(pilot->ApproachSpeed(4.0f), 0.0f);
    EXPECT_NEAR(pilot->ApproachSpeed(20.0f), std::sqrt(2.0f * 4.0f * 10.0f) * 3.6f, 1e-3f);
    EXPECT_NEAR(pilot->ApproachSpeed(60.0f), 72.0f, 1e-3f);
    // Braking at the planned rate from the speed allowed at the drop distance ends 10 m short.
    const float v = pilot->ApproachSpeed(pilot->MaxDistanceToDrop) / 3.6f;
    EXPECT_NEAR(pilot->MaxDistanceToDrop - v * v / (2.0f * Autopilot::ApproachDeceleration), 10.0f, 1e-3f);
    // Faster the farther off, never below zero.
    float last = -1.0f;
    for (float d = 0.0f; d < 200.0f; d += 7.5f) {
        EXPECT_GE(pilot->ApproachSpeed(d), last);
        last = pilot->ApproachSpeed(d);
    }
}

struct TurnCase {
    float degrees, distance, kmh;
};
class TurnSpeedTable : public ::testing::TestWithParam<TurnCase> {};
TEST_P(TurnSpeedTable, ACarSlowsForTheNavigatorsNextTurnAndMoreForASharperOne) {
    const TurnCase c = GetParam();
    EXPECT_NEAR(Autopilot::TurnSpeed(c.degrees, c.distance), c.kmh, 0.1f) << c.degrees << " degrees " << c.distance << " m ahead";
}
// A right angle within its 8 m of room: sqrt(6 m/s2 x 8 m); 30 degrees: a radius of 8 / tan 15;
// 40 m short of a right angle: braking at 4 m/s2 from there still makes it.
INSTANTIATE_TEST_SUITE_P(Turns, TurnSpeedTable,
                         ::testing::Values(TurnCase{90.0f, 5.0f, std::sqrt(48.0f) * 3.6f}, TurnCase{90.0f, 8.0f, std::sqrt(48.0f) * 3.6f},
                                           TurnCase{30.0f, 0.0f, std::sqrt(6.0f * 8.0f / std::tan(0.2617994f)) * 3.6f},
                                           TurnCase{90.0f, 40.0f, std::sqrt(48.0f + 2.0f * 4.0f * 32.0f) * 3.6f},
                                           TurnCase{180.0f, 0.0f, std::sqrt(6.0f * 8.0f / std::tan(1.5620696f)) * 3.6f}));

TEST(TurnSpeed, ANearlyStraightWayLeavesThePoliceSpeedAlone) {
    EXPECT_GT(Autopilot::TurnSpeed(2.0f, 0.0f), 150.0f);
    EXPECT_GT(Autopilot::TurnSpeed(0.0f, 0.0f), 250.0f);
    // Sharper is slower, nearer is slower.
    EXPECT_LT(Autopilot::TurnSpeed(120.0f, 10.0f), Autopilot::TurnSpeed(60.0f, 10.0f));
    EXPECT_LT(Autopilot::TurnSpeed(90.0f, 10.0f), Autopilot::TurnSpeed(90.0f, 30.0f));
}

TEST_F(AutopilotTest, AWallOrPoleOnTheStraightWayClosesItAndATriggerDoesNot) {
    Run(0.1f);
    const Vector3 ahead = car->transform()->position() + Vector3(0.0f, 0.0f, 25.0f);
    EXPECT_TRUE(pilot->OpenWayTo(ahead));
    GameObject* pole = GameObject::Create("Pole");
    pole->set_layer(platform::LayerNames::NameToLayer("SimpleStaticObject"));
    pole->AddComponent<platform::BoxCollider>()->set_size(Vector3(0.2f, 5.0f, 0.2f));
    pole->transform()->set_position(car->transform()->position() + Vector3(0.0f, 2.5f, 12.0f));
    Run(0.05f);
    EXPECT_FALSE(pilot->OpenWayTo(ahead));
    // Off to the side the way is open; short of the pole too.
    EXPECT_TRUE(pilot->OpenWayTo(car->transform()->position() + Vector3(10.0f, 0.0f, 10.0f)));
    EXPECT_TRUE(pilot->OpenWayTo(car->transform()->position() + Vector3(0.0f, 0.0f, 8.0f)));
    // A trigger (another car's sensor, a pickup's) is no obstacle; nor is a moving body's layer.
    pole->GetComponent<platform::BoxCollider>()->set_isTrigger(true);
    Run(0.05f);
    EXPECT_TRUE(pilot->OpenWayTo(ahead));
    pole->GetComponent<platform::BoxCollider>()->set_isTrigger(false);
    pole->set_layer(platform::LayerNames::NameToLayer("BigDynamic"));
    Run(0.05f);
    EXPECT_TRUE(pilot->OpenWayTo(ahead));
}

TEST_F(AutopilotTest, TheLockNarrowsWithSpeedAndATopSpeedOfZeroLeavesNone) {
    SteeringWheels* steering = car->GetComponent<SteeringWheels>();
    ASSERT_NE(steering, nullptr);
    ASSERT_FALSE(steering->Wheels.empty());
    platform::WheelCollider* wheel = steering->Wheels.front().get();
    pilot->speed = 0.0f;
    pilot->SteeringFixedUpdate(0.5f, 0.02f);
    EXPECT_NEAR(wheel->steerAngle(), 30.0f, 1e-3f);
    // Faster than 1.2 times the top speed: no negative lock, none at all.
    pilot->speed = 1.3f * car->MaxSpeed / 3.6f;
    pilot->SteeringFixedUpdate(1.0f, 0.02f);
    EXPECT_NEAR(wheel->steerAngle(), 0.0f, 1e-3f);
    car->MaxSpeed = 0.0f;
    pilot->speed = 5.0f;
    pilot->SteeringFixedUpdate(1.0f, 0.02f);
    EXPECT_TRUE(std::isfinite(wheel->steerAngle()));
    EXPECT_FLOAT_EQ(wheel->steerAngle(), 0.0f);
}

TEST_F(AutopilotTest, AChaseStartsAtSpeedAndTheHandBackClearsEverything) {
    pilot->InitChase(car->MainRigidbody());
    EXPECT_NEAR(pilot->CruiseVelocity(), car->MaxSpeed, 1e-4f);
    EXPECT_NEAR(car->MainRigidbody()->velocity().magnitude(), std::min(car->MaxSpeed, 100.0f) / 3.6f, 1e-3f);
    EXPECT_FALSE(pilot->DrivesTank());
    int deInits = 0;
    pilot->m_DeInit.Add([&deInits] { ++deInits; });
    pilot->DeInit();
    EXPECT_EQ(deInits, 1);
    EXPECT_FALSE(pilot->IsWorking());
    EXPECT_EQ(pilot->Vehicle(), nullptr);
    EXPECT_EQ(pilot->Root(), nullptr);
    Run(0.2f);  // a pilot handed back drives nothing
}

}  // namespace
