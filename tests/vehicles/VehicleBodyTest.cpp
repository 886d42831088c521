// The vehicle body and the car's driving model on small scenes: entry speed, impact damage, the exit
// sides, deep water, gear bands, braking, the reverse limit, paint, and the guards on a zero top speed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/PoolManager.h"
#include "frontend/DangerIndicator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Text.h"
#include "tests/TestSupport.h"
#include "vehicles/CarController.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/OnCollisionEnterRerouting.h"
#include "vehicles/VehicleStatus.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Vehicle;

namespace {

// Tests here build their scene by hand. The helpers rely on what SetUp prepares: Ground, Wall and
// Body look up layers by name, and Car takes its object from the pool manager, so none of them can
// be used before SetUp has run.
class VehicleBodyTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The layer names have to be loaded before a helper calls NameToLayer with one of them.
        platform::SceneFile::LoadTagsAndLayers();
        pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
    }
    GameObject* Ground() {
        GameObject* g = GameObject::Create("Ground");
        g->set_layer(platform::LayerNames::NameToLayer("Terrain"));
        auto* b = g->AddComponent<platform::BoxCollider>();
        b->set_size(Vector3(200, 1, 200));
        // The box is 1 high and centred at -0.5, so its top face lies at y = 0 and heights in the
        // tests count from the ground.
        g->transform()->set_position(Vector3(0, -0.5f, 0));
        return g;
    }
    // The position is the centre of the box and the size is its full extent. The collider is
    // solid; the deep water test turns it into a trigger afterwards.
    GameObject* Wall(const Vector3& at, const Vector3& size, const char* layer = "SimpleStaticObject") {
        GameObject* w = GameObject::Create("Wall");
        w->set_layer(platform::LayerNames::NameToLayer(layer));
        w->transform()->set_position(at);
        w->AddComponent<platform::BoxCollider>()->set_size(size);
        return w;
    }
    // The city's car, from its generated template.
    DrivableCar* Car(const Vector3& at = Vector3(0, 0.1f, 0), float heading = 0.0f) {
        GameObject* t = platform::SceneFile::FindTemplate("Car");
        // This check does not end the helper: with no template the code still runs on to the pool.
        // A caller that gets no object back receives null, which is why some tests assert on the
        // result.
        EXPECT_NE(t, nullptr);
        // The heading is in degrees about the vertical axis, so 0 leaves the car facing along +z
        // with its right side towards +x.
        GameObject* go = pools->GetFromPool(t, at, Quaternion::Euler(0, heading, 0));
        return go ? go->GetComponent<DrivableCar>() : nullptr;
    }
    // A bare body: a rigid body, a box and a status, no wheels.
    DrivableVehicle* Body(const Vector3& at) {
        GameObject* go = GameObject::Create("Body");
        go->set_layer(platform::LayerNames::NameToLayer("BigDynamic"));
        go->transform()->set_position(at);
        auto* rb = go->AddComponent<platform::Rigidbody>();
        rb->set_mass(1000.0f);
        // Without gravity the body stays at the height it was placed at, so a test can send it
        // straight at a wall with no ground under it.
        rb->set_useGravity(false);
        GameObject* s = GameObject::Create("Status");
        s->set_layer(go->layer());
        s->transform()->SetParent(go->transform(), false);
        // The collider sits on the child with the status, while the rigid body is on the parent.
        // Contacts of this box are therefore contacts of the parent's body.
        s->AddComponent<platform::BoxCollider>()->set_size(Vector3(2, 1, 4));
        auto* status = s->AddComponent<VehicleStatus>();
        // The health is large so that the losses measured in the impact tests are not cut short by
        // reaching zero.
        status->Health.Max = status->Health.Current = 10000.0f;
        auto* body = go->AddComponent<DrivableVehicle>();
        // The status and the body are on different objects, so the link from the status back to
        // its vehicle is set by hand.
        status->rootDrivableVehicle = body;
        return body;
    }
    // Puts a controller on the car with no driver and hands it back, or null if it is not a
    // CarController. Tests that change MaxSpeed do so before this call, because the gear band is
    // already worked out from it when the call returns.
    CarController* Driven(DrivableCar* car) {
        car->Drive(nullptr);
        return dynamic_cast<CarController*>(car->controller.get());
    }
    PoolManager* pools = nullptr;
};

// ---- Entry speed ----

struct EntryCase {
    // Used directly as the body's velocity along z, in units per second rather than km/h.
    float speed;
    bool enterable;
};
class EntrySpeedTable : public VehicleBodyTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntrySpeedTable, BodiesMovingAtTwentyOrFasterCannotBeEntered) {
    DrivableVehicle* body = Body(Vector3(0, 5, 0));
    // The velocity is set and read back with no step between, so the body has exactly the speed of
    // the case when it is asked.
    body->MainRigidbody()->set_velocity(Vector3(0, 0, GetParam().speed));
    EXPECT_EQ(body->IsAbleToEnter(), GetParam().enterable);
}
// 19.9 and 20.0 pin the limit from both sides: a speed of exactly 20 already refuses entry.
INSTANTIATE_TEST_SUITE_P(Speeds, EntrySpeedTable,
                         ::testing::Values(EntryCase{0.0f, true}, EntryCase{19.9f, true}, EntryCase{20.0f, false}, EntryCase{35.0f, false}));

// ---- Impacts ----

struct ImpactCase {
    float speed;
    bool hurts;
};
class ImpactTable : public VehicleBodyTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactTable, OnlyImpactsAtSpeedForImpactOrFasterDamageTheBody) {
    DrivableVehicle* body = Body(Vector3(0, 5, 0));
    // The body's box reaches to z = 2 and the near face of the wall is at 3.5, which leaves a gap
    // of 1.5. At 8 units per second that takes about 0.19 s, well inside the 0.3 s run.
    Wall(Vector3(0, 5, 4), Vector3(10, 10, 1));
    VehicleStatus* status = body->GetVehicleStatus();
    // Health is read before the run, so the test measures the loss and does not depend on the
    // starting amount.
    const float before = status->Health.Current;
    body->MainRigidbody()->set_velocity(Vector3(0, 0, GetParam().speed));
    Run(0.3f);
    const float lost = before - status->Health.Current;
    if (GetParam().hurts) {
        // Damage per unit of impact speed times the speed along the contact normal.
        EXPECT_NEAR(lost, GetParam().speed * body->DamagePerSpeed, GetParam().speed * body->DamagePerSpeed * 0.15f);
    } else {
        // Below the limit the loss must be exactly zero; a small scaled-down damage would fail
        // here.
        EXPECT_EQ(lost, 0.0f);
    }
}
// The cases put the limit above 6.5 and at or below 8, without fixing its exact value. For 8 the
// accepted loss runs from 6.8 to 9.2 times DamagePerSpeed.
INSTANTIATE_TEST_SUITE_P(Speeds, ImpactTable,
                         ::testing::Values(ImpactCase{3.0f, false}, ImpactCase{6.5f, false}, ImpactCase{8.0f, true}, ImpactCase{15.0f, true}));

// Guards against one hit arriving by two routes, from the engine and from the rerouting component.
// Counted twice, a hit at 10 would cost about 20 times DamagePerSpeed instead of 10.
TEST_F(VehicleBodyTest, AChildColliderThatReroutesItsContactsToTheBodyStillCountsEachHitOnce) {
    DrivableVehicle* body = Body(Vector3(0, 5, 0));
    // The status collider belongs to the body's own rigid body: the engine already tells the body.
    body->GetVehicleStatus()->gameObject()->AddComponent<OnCollisionEnterRerouting>()->Reciever = body;
    Wall(Vector3(0, 5, 4), Vector3(10, 10, 1));
    VehicleStatus* status = body->GetVehicleStatus();
    const float before = status->Health.Current;
    body->MainRigidbody()->set_velocity(Vector3(0, 0, 10.0f));
    Run(0.3f);
    EXPECT_NEAR(before - status->Health.Current, 10.0f * body->DamagePerSpeed, 15.0f);
}

// ---- The exit sides ----

struct ExitCase {
    const char* name;
    bool wallLeft, wallRight;
    // The expected return value, which speaks for the side that was asked about. The table asks
    // with true, the left side, so a wall on the right alone still gives false.
    bool blocked;
    // Where the driver should come out relative to the car: negative x is left, positive x is
    // right, and a positive y is above.
    Vector3 offset;
};
class ExitSideTable : public VehicleBodyTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitSideTable, TheExitTakesTheFreeSideOrGoesUpWhenBothAreBlocked) {
    Ground();
    DrivableCar* car = Car();
    ASSERT_NE(car, nullptr);
    // The car settles on the ground first, because the walls are placed relative to where it comes
    // to rest.
    Run(1.0f);
    const ExitCase& c = GetParam();
    // The wall is centred 1.5 to the side and is 0.5 thick, so it covers 1.25 to 1.75 and the exit
    // point at 1.6 falls inside it. World axes serve for left and right because the car has
    // heading 0.
    if (c.wallLeft) Wall(car->transform()->position() + Vector3(-1.5f, 1, 0), Vector3(0.5f, 3, 6));
    if (c.wallRight) Wall(car->transform()->position() + Vector3(1.5f, 1, 0), Vector3(0.5f, 3, 6));
    Frame();
    Vector3 offset;
    EXPECT_EQ(car->IsDoorBlockedOffset(platform::LayerMask(1536), nullptr, offset, true), c.blocked) << c.name;
    // The offset is checked in the blocked cases too, since the call must supply a usable exit
    // even when it returns true.
    EXPECT_LT(Vector3::Distance(offset, c.offset), 0.05f) << c.name << ": " << offset.x << "," << offset.y << "," << offset.z;
}
// With the left side walled off the exit moves from -1.6 to 1.6 and the call reports a block. With
// both sides walled off it becomes 3 straight up.
INSTANTIATE_TEST_SUITE_P(Sides, ExitSideTable,
                         ::testing::Values(ExitCase{"both free", false, false, false, Vector3(-1.6f, 0, 0)},
                                           ExitCase{"right blocked", false, true, false, Vector3(-1.6f, 0, 0)},
                                           ExitCase{"left blocked", true, false, true, Vector3(1.6f, 0, 0)},
                                           ExitCase{"both blocked", true, true, true, Vector3(0, 3, 0)}));

TEST_F(VehicleBodyTest, TheSideCheckAloneNeedsNoPlayer) {
    Ground();
    DrivableCar* car = Car();
    Run(0.5f);
    Vector3 offset;
    // No player anywhere: the autopilot's check must still answer (the capsule is only for the down ray).
    EXPECT_FALSE(car->IsDoorBlockedOffset(platform::LayerMask(1536), nullptr, offset, true));
    // The same question for the other side, so neither value of the last argument may depend on a
    // player being passed.
    EXPECT_FALSE(car->IsDoorBlockedOffset(platform::LayerMask(1536), nullptr, offset, false));
}

// ---- Deep water ----

TEST_F(VehicleBodyTest, DeepWaterCutsTheEngineAndWarnsTheDriverUntilTheCarIsOutAgain) {
    Ground();
    // The indicator, with its text and panel, is complete before the car is driven, so it is there
    // when the water check wants to show the warning.
    auto* danger = GameObject::Create("Danger")->AddComponent<DangerIndicator>();
    danger->Text = GameObject::Create("DangerText")->AddComponent<platform::Text>();
    danger->Panel = GameObject::Create("DangerPanel");
    DrivableCar* car = Car();
    Run(0.5f);
    CarController* c = Driven(car);
    ASSERT_NE(c, nullptr);
    // A stand-in for the player: the warning is for him.
    c->player = GameObject::Create("Hero")->AddComponent<Player>();
    // The box is 3 high and centred 0.5 above the car's origin, so the water reaches from 1 below
    // that origin to 2 above it and covers the car.
    GameObject* water = Wall(car->transform()->position() + Vector3(0, 0.5f, 0), Vector3(10, 3, 10), "Water");
    // As a trigger the volume can be detected without pushing the car away. This has to happen
    // before the next step, because Wall creates a solid box around the car.
    water->GetComponent<platform::BoxCollider>()->set_isTrigger(true);
    // Slightly longer than the 0.5 s between checks, so at least one check falls within the run.
    Run(0.6f);
    EXPECT_TRUE(car->DeepInWater) << "the 0.5 s check has seen the water over the body";
    EXPECT_FALSE(c->engineEnabled);
    EXPECT_TRUE(danger->IsActive);
    EXPECT_EQ(danger->Text->text(), "You are drowning.");
    // Lowered by 20, the top of the water lies far below the car, so the next check finds nothing.
    water->transform()->set_position(water->transform()->position() + Vector3(0, -20, 0));
    // Stops at the frame where the flag clears. The limit of 75 frames makes a flag that never
    // clears fail the expectation below instead of hanging the test.
    for (int i = 0; i < 75 && car->DeepInWater; ++i) Frame();
    EXPECT_FALSE(car->DeepInWater) << "a later check sees no water";
    EXPECT_EQ(car->waterDepth, WaterSensor::defaultSurfaceHeight) << "out of the water the sensor reports no surface";
    EXPECT_TRUE(c->engineEnabled);
    EXPECT_FALSE(danger->IsActive);
}

// ---- Gears, braking, limits ----

struct GearCase {
    // The gear set by hand before the single call to ShiftGears; gearAfter is what that one call
    // must leave.
    int gearBefore;
    float speed;
    float throttle;
    int gearAfter;
};
class GearTable : public VehicleBodyTest, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearTable, GearsFollowTheSpeedBandsOfOneSeventhOfTheTopSpeed) {
    Ground();
    DrivableCar* car = Car();
    car->MaxSpeed = 100.0f;
    CarController* c = Driven(car);
    ASSERT_NE(c, nullptr);
    // A seventh of 100 is about 14.29, but the band is the whole number 14. The shift time follows
    // from that value: 100 / (14 * 6) is about 1.19.
    ASSERT_NEAR(c->speedToNextGear, 14.0f, 1e-4f);
    ASSERT_NEAR(c->shiftGearTimeOut, 100.0f / (14.0f * 6.0f), 1e-4f);
    const GearCase& g = GetParam();
    c->currGear = g.gearBefore;
    // A running timer holds gear decisions back, so it is cleared to let this one call decide.
    c->shiftGearTimer = 0.0f;
    // The speed is written straight into the controller, so the car can stand still while
    // ShiftGears is tested on its own.
    c->speed = g.speed;
    c->ShiftGears(g.throttle);
    EXPECT_EQ(c->currGear, g.gearAfter);
}
// With bands of 14, gear 2 goes up at 29 because two bands end at 28. Gear 3 stays at 27 although
// that is under 28, and drops at 20, which is below 28 - 7 = 21. The gap keeps the gear from
// flickering around a band's edge.
INSTANTIATE_TEST_SUITE_P(Bands, GearTable,
                         ::testing::Values(GearCase{0, 10.0f, 1.0f, 0},   // below one band: no gear yet
                                           GearCase{0, 15.0f, 1.0f, 1},   // past the first band
                                           GearCase{1, 15.0f, 1.0f, 2},   // gear 1 is left at the next decision
                                           GearCase{2, 29.0f, 1.0f, 3},   // past two bands
                                           GearCase{3, 27.0f, 1.0f, 3},   // within the band's hysteresis
                                           GearCase{3, 20.0f, 1.0f, 2},   // half a band below: down
                                           GearCase{3, -2.0f, -1.0f, 0},  // reversing
                                           GearCase{2, 40.0f, 0.1f, 2},   // throttle under 0.2: no decision
                                           GearCase{6, 120.0f, 1.0f, 6})); // no gear above six

TEST_F(VehicleBodyTest, AfterAnUpshiftThePullIsHalvedForOneShiftTimeOut) {
    Ground();
    DrivableCar* car = Car();
    car->MaxSpeed = 100.0f;
    CarController* c = Driven(car);
    c->speed = 15.0f;
    c->shiftGearTimer = 0.0f;
    c->ShiftGears(1.0f);
    ASSERT_EQ(c->currGear, 1);
    EXPECT_LT(c->gearEffect, 0.51f);
    // The upshift also reloads the timer, which is what holds back the next decision.
    EXPECT_NEAR(c->shiftGearTimer, c->shiftGearTimeOut, 1e-5f);
    // Decisions wait for the timer: the dip stays while it runs.
    for (int i = 0; i < 10; ++i) c->ShiftGears(1.0f);
    EXPECT_LT(c->gearEffect, 0.51f);
    // At speed 15 a fresh decision in gear 1 would move to gear 2, as the gear table shows.
    // Staying in 1 proves that the timer blocked the ten calls.
    EXPECT_EQ(c->currGear, 1);
}

TEST_F(VehicleBodyTest, AZeroTopSpeedLeavesTheCarWithoutPullOrGearChangesAndSaysSoOnce) {
    Ground();
    DrivableCar* car = Car();
    Run(0.5f);
    car->MaxSpeed = 0.0f;
    // Capture starts before the controller is attached, so a message written while it is being set
    // up is counted as well.
    platform::LogCapture log;
    CarController* c = Driven(car);
    ASSERT_NE(c, nullptr);
    // The band is zero here, so any division by it in the gear or sound code would give infinity
    // or NaN; the checks below look for the effects of that.
    EXPECT_EQ(c->speedToNextGear, 0.0f);
    const Vector3 start = car->transform()->position();
    for (int i = 0; i < 50; ++i) {
        c->Drive(1.0f, 0.0f);
        Frame();
    }
    EXPECT_EQ(c->currGear, 0);
    // The small allowance is for the car settling on its wheels; full throttle over 50 frames
    // would carry a car with pull much further.
    EXPECT_LT(Vector3::Distance(start, car->transform()->position()), 0.2f);
    EXPECT_FALSE(std::isnan(c->EngineAudioSource->pitch()));
    int lines = 0;
    for (const auto& e : log.Entries())
        if (e.message.find("maximum speed is 0") != std::string::npos) ++lines;
    // Drive ran 50 times, so a message written on every call would show up as dozens of lines.
    EXPECT_EQ(lines, 1);
}

TEST_F(VehicleBodyTest, ReversingIsLimitedToHalfTheForwardTopSpeed) {
    Ground();
    DrivableCar* car = Car();
    car->MaxSpeed = 80.0f;
    CarController* c = Driven(car);
    // The argument tells whether the car is reversing: false gives the full 80, true gives half of
    // it.
    EXPECT_FLOAT_EQ(c->CalcMaxSpeed(false), 80.0f);
    EXPECT_FLOAT_EQ(c->CalcMaxSpeed(true), 40.0f);
}

struct BrakeCase {
    float speed;  // km/h, signed
    float throttle;
    // The braking flag also stands for the taillights and the wheel torques. The squeal is
    // separate, because slow braking is silent.
    bool braking, squeal;
};
class BrakeTable : public VehicleBodyTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(BrakeTable, ThrottleAgainstTheMotionBrakesLightsTheTaillightsAndSquealsAboveOneBand) {
    Ground();
    DrivableCar* car = Car();
    car->MaxSpeed = 100.0f;  // bands of 14 km/h
    Run(0.5f);
    CarController* c = Driven(car);
    ASSERT_NE(c->carSpecific, nullptr);
    const BrakeCase& b = GetParam();
    // Converts km/h to metres per second: 30 becomes about 8.33. A negative speed sends the car
    // backwards along its own forward axis.
    car->MainRigidbody()->set_velocity(car->transform()->forward() * (b.speed / 3.6f));
    // No frame runs after this call, so the checks read the state left by this one decision before
    // physics can slow the car.
    c->Drive(b.throttle, 0.0f);
    EXPECT_EQ(c->isBraking, b.braking);
    EXPECT_EQ(c->carSpecific->Taillights[0]->activeSelf(), b.braking);
    EXPECT_EQ(c->BrakeAudioSource->isPlaying(), b.squeal);
    for (auto& w : c->wheels) {
        // Braking and pulling exclude each other: a braking wheel gets the full brake torque and
        // no motor torque, and a wheel that is not braking must have its brake released.
        EXPECT_EQ(w->brakeTorque(), b.braking ? CarController::BrakingWheelTorque : 0.0f);
        if (b.braking) {
            EXPECT_EQ(w->motorTorque(), 0.0f);
        }
    }
}
// 13 brakes silently because it is below the band of 14, while -20 squeals because the size of the
// speed counts. At 0.5 the car is nearly still, so reverse throttle does not count as braking.
INSTANTIATE_TEST_SUITE_P(Speeds, BrakeTable,
                         ::testing::Values(BrakeCase{30.0f, -1.0f, true, true}, BrakeCase{13.0f, -1.0f, true, false},
                                           BrakeCase{30.0f, 1.0f, false, false}, BrakeCase{-20.0f, 1.0f, true, true},
                                           BrakeCase{0.5f, -1.0f, false, false}));

// ---- Paint and pool ----

TEST_F(VehicleBodyTest, RepaintingWithNoPaintChoicesLeavesTheBodyAsItIs) {
    DrivableCar* car = Car();
    // Tuning is switched on so that the empty list of paints is the one reason left for not
    // repainting.
    car->Tuning = true;
    car->BodyMaterials.clear();
    platform::Renderer* body = car->BodyRenderers.at(0).get();
    // Plain auto takes its own copy of the material list, so a later change on the renderer cannot
    // alter what is compared.
    const auto before = body->sharedMaterials();
    car->Init();
    EXPECT_EQ(body->sharedMaterials(), before);
}

TEST_F(VehicleBodyTest, RepaintingReplacesTheColoredMaterialWithTheChosenPaint) {
    DrivableCar* car = Car();
    ASSERT_TRUE(car->Tuning);
    ASSERT_FALSE(car->BodyMaterials.empty());
    // Taken from the pool, then again: each take paints the body with its choice.
    for (int i = 0; i < 3; ++i) {
        car->Init();
        // The paint goes in the last material slot. It is compared with the car's own current
        // choice, so the test holds whichever paint was picked.
        EXPECT_EQ(car->BodyRenderers.at(0)->sharedMaterials().back(), car->GetBodyMaterial());
    }
}

TEST_F(VehicleBodyTest, ABodyWithoutItsControllerTemplateFailsItsInitByName) {
    DrivableVehicle* body = Body(Vector3(0, 5, 0));
    try {
        // Body sets no controller template, so Init must throw here; returning normally reaches
        // FAIL.
        body->Init();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The message begins with the name of the game object, which Body calls "Body", so the
        // text tells which vehicle is set up wrongly.
        EXPECT_EQ(std::string(e.what()), "Body DrivableVehicle is missing VehicleControllerPrefab");
    }
}

TEST_F(VehicleBodyTest, LeavingTheCarReturnsTheControllerAndItsAttachment) {
    Ground();
    DrivableCar* car = Car();
    Run(0.5f);
    // This plain pointer stays usable after GetOut because the controller goes back to its pool
    // and is not destroyed. The checks at the end depend on that.
    CarController* c = Driven(car);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsInitialized);
    EXPECT_NE(c->VehicleSpecific, nullptr);
    car->GetOut();
    EXPECT_FALSE(car->controller);
    EXPECT_FALSE(c->IsInitialized);
    // A pooled controller must not keep links to the car it has left, or its next use would start
    // with the old car's body and attachment.
    EXPECT_EQ(c->DrivableVehicle.get(), nullptr);
    EXPECT_EQ(c->MainRigidbody.get(), nullptr);
    EXPECT_EQ(c->VehicleSpecific.get(), nullptr);
    EXPECT_FALSE(c->gameObject()->activeSelf()) << "back in its pool";
}

}  // namespace
