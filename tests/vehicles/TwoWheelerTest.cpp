// The motorbike and the bicycle in the generated city: pedalling on stamina, the jump, the speeds
// that throw the rider off, the roll lock while heading any way, and the guards on a missing model
// attachment and a zero top speed; the motorbike rider's hands on a turning handlebar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/HeroInGamePlay.h"
#include "vehicles/BikeController.h"
#include "vehicles/DrivableBike.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/DrivableMotorcycle.h"
#include "vehicles/MotorcycleController.h"
#include "vehicles/VehicleSpecific.h"
#include "player/MotorcicleHandsPositionController.h"
#include "platform/anim/Animator.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Vehicle;

namespace {

class TwoWheelerTest : public player_test::HeroInGamePlayTest {
protected:
    void SetUp() override {
        HeroInGamePlayTest::SetUp();
        if (HasFatalFailure()) return;
        manager = PlayerInteractionsManager::Instance();
        pools = PoolManager::InstanceOrNull();
        ASSERT_NE(pools, nullptr);
        for (DrivableVehicle* v : platform::FindObjectsOfType<DrivableVehicle>()) pools->ReturnToPool(v->gameObject());
        hero->rigidbody->set_position(Vector3(-3.0f, 0.05f, 30.0f));
        Run(0.3f);
    }
    template <class Body>
    Body* Take(const char* templ, const Vector3& at = Vector3(3.0f, 0.1f, 30.0f), float heading = 0.0f) {
        GameObject* t = platform::SceneFile::FindTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        if (!t) return nullptr;
        GameObject* go = pools->GetFromPool(t, at, Quaternion::Euler(0, heading, 0));
        Run(0.5f);
        return go ? go->GetComponent<Body>() : nullptr;
    }
    void Seat(DrivableVehicle* v) {
        // Straight on from the walk to its side: the hero stands at the entry point.
        hero->rigidbody->set_position(v->VehiclePoints.EnterFromPositions.back()->position());
        Run(0.1f);
        manager->LastDrivableVehicle = v;
        manager->InteractionWithVehicle();
        // Until the glide to the seat is over (the rider cannot be thrown off before).
        for (int i = 0; i < 150 && manager->MovePlayerToVehicle; ++i) Frame();
        ASSERT_TRUE(manager->inVehicle);
        ASSERT_TRUE(manager->IsPossibleGetOut());
    }
    BikeController* RideBicycle(DrivableBike*& bike) {
        bike = Take<DrivableBike>("Bicycle");
        if (!bike) return nullptr;
        Seat(bike);
        auto* c = dynamic_cast<BikeController*>(bike->controller.get());
        if (c) c->crashed = false;  // as if the rider had sat down
        return c;
    }
    PlayerInteractionsManager* manager = nullptr;
    PoolManager* pools = nullptr;
};

// ---- Pedalling on stamina ----

struct StaminaCase {
    float stamina;
    bool drives;
};
class PedallingTable : public TwoWheelerTest, public ::testing::WithParamInterface<StaminaCase> {};

TEST_P(PedallingTable, PedallingNeedsMoreThanTenStaminaWhileSteeringStillWorks) {
    DrivableBike* bike = nullptr;
    BikeController* c = RideBicycle(bike);
    ASSERT_NE(c, nullptr);
    hero->stats.stamina.Current = GetParam().stamina;
    c->Inputs(1.0f, 0.5f, 0.0f, false);
    c->Stamina();
    EXPECT_EQ(c->MotorInput > 0.0f, GetParam().drives);
    EXPECT_FLOAT_EQ(c->steerInput, 0.5f);
    c->DriveWheels();
    EXPECT_EQ(c->RearWheelCollider->motorTorque() > 0.0f, GetParam().drives);
}
INSTANTIATE_TEST_SUITE_P(Stamina, PedallingTable,
                         ::testing::Values(StaminaCase{5.0f, false}, StaminaCase{10.0f, false}, StaminaCase{10.5f, true}, StaminaCase{60.0f, true}));

TEST_F(TwoWheelerTest, AJumpCostsThreeStaminaAndNeedsTheRearWheelOnTheGround) {
    DrivableBike* bike = nullptr;
    BikeController* c = RideBicycle(bike);
    ASSERT_NE(c, nullptr);
    hero->stats.stamina.Current = 50.0f;
    ASSERT_TRUE(c->RearWheelCollider->isGrounded());
    EXPECT_TRUE(c->Jump());
    EXPECT_FLOAT_EQ(hero->stats.stamina.Current, 47.0f);
    Frame();
    EXPECT_GT(bike->MainRigidbody()->velocity().y, 1.0f);
    // In the air: no second jump, no cost.
    Run(0.1f);
    ASSERT_FALSE(c->RearWheelCollider->isGrounded());
    const float before = hero->stats.stamina.Current;
    EXPECT_FALSE(c->Jump());
    EXPECT_FLOAT_EQ(hero->stats.stamina.Current, before);
}

// ---- Thrown off ----

struct DropCase {
    const char* templ;
    float impact;
    bool thrown;
};
class DropTable : public TwoWheelerTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTable, AHardEnoughContactThrowsTheRiderOff) {
    const bool bicycle = std::string(GetParam().templ) == "Bicycle";
    DrivableVehicle* v = bicycle ? static_cast<DrivableVehicle*>(Take<DrivableBike>("Bicycle")) : Take<DrivableMotorcycle>("Motorbike");
    ASSERT_NE(v, nullptr);
    Seat(v);
    Run(0.5f);
    auto* b = dynamic_cast<BikeController*>(v->controller.get());
    auto* m = dynamic_cast<MotorcycleController*>(v->controller.get());
    ASSERT_TRUE(b || m) << "no two-wheeler controller";
    if (b) b->DropFromSpeed(GetParam().impact);
    if (m) m->DropFromSpeed(GetParam().impact);
    Run(0.3f);
    EXPECT_EQ(!manager->inVehicle, GetParam().thrown);
    if (GetParam().thrown) {
        EXPECT_NE(hero->CurrentRagdoll(), nullptr);
    }
}
INSTANTIATE_TEST_SUITE_P(Speeds, DropTable,
                         ::testing::Values(DropCase{"Bicycle", 14.7f, false}, DropCase{"Bicycle", 14.8f, true}, DropCase{"Bicycle", -20.0f, true},
                                           DropCase{"Motorbike", 14.9f, false}, DropCase{"Motorbike", 15.0f, true}));

// Thrown off the bicycle, the hero's bones come home to his body's root where they belong, not left
// at the seat's place below him (his body drawn under the street).
TEST_F(TwoWheelerTest, ThrownOffTheBicycleTheHerosRigIsBackInPlaceOnHisBody) {
    DrivableBike* bike = nullptr;
    BikeController* c = RideBicycle(bike);
    ASSERT_NE(c, nullptr);
    Run(0.5f);
    c->DropFromSpeed(20.0f);
    Run(0.3f + c->DropFromTimeOut);
    ASSERT_FALSE(manager->inVehicle);
    platform::Transform* rig = hero->GetMetarig();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(hero->rootModel, nullptr);
    EXPECT_EQ(rig->parent(), hero->rootModel->transform());
    EXPECT_LT(rig->localPosition().magnitude(), 1e-3f) << "the rig sits at the body's root";
    const float d = Quaternion::Dot(rig->localRotation(), Quaternion::identity());
    EXPECT_GT(d * d, 0.999f) << "and is not turned on it";
}

// Thrown off in the open, the hero's body lies on the street and gets up on it: neither the lying
// ragdoll nor its get-up animation goes below the ground (the bicycle leaves the rig on its seat,
// below the lifted hero, as the ragdoll takes his pose).
class ThrownOffTable : public TwoWheelerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ThrownOffTable, TheBodyLiesAndGetsUpOnTheStreet) {
    const bool bicycle = std::string(GetParam()) == "Bicycle";
    DrivableVehicle* v = bicycle ? static_cast<DrivableVehicle*>(Take<DrivableBike>("Bicycle")) : Take<DrivableMotorcycle>("Motorbike");
    ASSERT_NE(v, nullptr);
    const float ground = hero->transform()->position().y;
    Seat(v);
    Run(0.5f);
    if (auto* b = dynamic_cast<BikeController*>(v->controller.get())) b->DropFromSpeed(20.0f);
    if (auto* m = dynamic_cast<MotorcycleController*>(v->controller.get())) m->DropFromSpeed(20.0f);
    for (int i = 0; i < 10 && !hero->CurrentRagdoll(); ++i) Frame();
    GameObject* ragdoll = hero->CurrentRagdoll();
    ASSERT_NE(ragdoll, nullptr) << "thrown off";
    const float health = hero->Health.Current;
    float lowest = 1000.0f;
    std::string low;
    for (int i = 0; i < 15 * 50 && hero->CurrentRagdoll(); ++i) {
        Frame();
        for (platform::Rigidbody* part : ragdoll->GetComponentsInChildren<platform::Rigidbody>())
            if (part->transform()->position().y < lowest) {
                lowest = part->transform()->position().y;
                low = part->gameObject()->name();
            }
    }
    EXPECT_EQ(hero->CurrentRagdoll(), nullptr) << "he got up";
    EXPECT_FLOAT_EQ(hero->Health.Current, health) << "without a struggle";
    EXPECT_GT(lowest, ground - 0.25f) << low << " went under the street";
}
INSTANTIATE_TEST_SUITE_P(TwoWheelers, ThrownOffTable, ::testing::Values("Bicycle", "Motorbike"));

// ---- The roll lock ----

TEST_F(TwoWheelerTest, AMotorbikeHeadingEastKeepsItsPitchButNotItsRoll) {
    auto* bike = Take<DrivableMotorcycle>("Motorbike", Vector3(3.0f, 0.1f, 30.0f), 90.0f);
    ASSERT_NE(bike, nullptr);
    Seat(bike);
    platform::Rigidbody* rb = bike->MainRigidbody();
    ASSERT_NE(dynamic_cast<MotorcycleController*>(bike->controller.get()), nullptr);
    const Vector3 forward = bike->transform()->forward();
    EXPECT_GT(forward.x, 0.99f);
    rb->AddTorque(forward * 3.0f, platform::ForceMode::VelocityChange);  // a roll
    Frame();
    EXPECT_NEAR(Vector3::Dot(rb->angularVelocity(), bike->transform()->forward()), 0.0f, 1e-3f);
    rb->AddTorque(bike->transform()->right() * 1.0f, platform::ForceMode::VelocityChange);  // a pitch
    Frame();
    EXPECT_GT(std::fabs(Vector3::Dot(rb->angularVelocity(), bike->transform()->right())), 0.05f);
}

// ---- The rider's hands on the handlebar ----

// Held left, let go, held right: the bar turns and the rider's wrists stay at its grips, a hand's
// breadth inside their centres, in every position.
TEST_F(TwoWheelerTest, TheMotorbikeRidersHandsFollowTheTurningHandlebar) {
    auto* bike = Take<DrivableMotorcycle>("Motorbike");
    ASSERT_NE(bike, nullptr);
    Seat(bike);
    auto* c = dynamic_cast<MotorcycleController*>(bike->controller.get());
    ASSERT_NE(c, nullptr);
    auto* model = dynamic_cast<MotorcycleSpecific*>(c->VehicleSpecific.get());
    ASSERT_NE(model, nullptr);
    auto* hands = dynamic_cast<MotorcicleHandsPositionController*>(model->HandsController.get());
    ASSERT_NE(hands, nullptr);
    ASSERT_NE(model->Helm.get(), nullptr);
    EXPECT_FALSE(bike->SimpleModel->activeSelf()) << "the parked handlebar shows beside the turning one";
    platform::Rigidbody* rb = bike->MainRigidbody();
    rb->set_isKinematic(true);  // standing, so only the bar moves
    Run(1.0f);
    platform::Animator* a = hero->Motor()->MainAnimator.get();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(hands->LeftArm.Forearm.bone.get(), a->GetBoneTransform(platform::HumanBone::LeftLowerArm)) << "the rider's bones were not given";
    struct Case {
        platform::KeyCode key;
        float side;  // -1 full lock left, 0 straight, 1 right
    };
    for (const Case& k : {Case{platform::KeyCode::A, -1.0f}, Case{platform::KeyCode::None, 0.0f}, Case{platform::KeyCode::D, 1.0f}}) {
        if (k.key != platform::KeyCode::None) platform::InputEvents::KeyDown(k.key);
        Run(1.5f);
        EXPECT_NEAR(hands->SteeringAmount(), k.side, 0.05f) << "side " << k.side;
        for (bool left : {true, false}) {
            platform::Transform* grip = (left ? hands->leftIkPoint : hands->rightIkPoint).get();
            platform::Transform* wrist = a->GetBoneTransform(left ? platform::HumanBone::LeftHand : platform::HumanBone::RightHand);
            ASSERT_NE(grip, nullptr);
            ASSERT_NE(wrist, nullptr);
            EXPECT_LT(Vector3::Distance(grip->position(), wrist->position()), 0.1f) << (left ? "left" : "right") << " hand, side " << k.side;
        }
        if (k.key != platform::KeyCode::None) platform::InputEvents::KeyUp(k.key);
    }
    manager->GetOutFromVehicle(false);
    Run(1.0f);
    EXPECT_TRUE(bike->SimpleModel->activeSelf());
    EXPECT_EQ(hands->LeftArm.Upperarm.bone.get(), nullptr) << "the pooled model kept the rider's bones";
}

// Ridden up the avenue, the motorbike carries its rider's body on its seat all the way, so where
// he falls off, sets off a mission's beacon or lies as a ragdoll is where the bike is.
TEST_F(TwoWheelerTest, TheRidersBodyRidesOnTheMotorbikesSeat) {
    auto* bike = Take<DrivableMotorcycle>("Motorbike");
    ASSERT_NE(bike, nullptr);
    Seat(bike);
    const Vector3 start = bike->transform()->position();
    platform::InputEvents::KeyDown(platform::KeyCode::W);
    float farthest = 0.0f;
    for (int i = 0; i < 2 * 50; ++i) {
        Frame();
        // Once on the seat (the swing onto it takes a moment after the entry).
        if (i >= 50) farthest = std::max(farthest, Vector3::Distance(hero->transform()->position(), bike->VehiclePoints.DriverPosition->position()));
    }
    platform::InputEvents::KeyUp(platform::KeyCode::W);
    ASSERT_TRUE(manager->inVehicle);
    EXPECT_GT(Vector3::Distance(bike->transform()->position(), start), 4.0f) << "W rides the bike on";
    EXPECT_LT(farthest, 0.3f) << "the rider's body stays on the seat";
}

// ---- Guards ----

TEST_F(TwoWheelerTest, AMotorbikeWithoutItsModelAttachmentRidesAndGoesBackToItsPool) {
    auto* bike = Take<DrivableMotorcycle>("Motorbike");
    ASSERT_NE(bike, nullptr);
    bike->VehicleSpecificPrefab = nullptr;
    platform::LogCapture log;
    Seat(bike);
    auto* c = dynamic_cast<MotorcycleController*>(bike->controller.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsInitialized);
    bool warned = false;
    for (const auto& e : log.Entries()) warned |= e.message.find("no MotorcycleSpecific") != std::string::npos;
    EXPECT_TRUE(warned);
    platform::GameObject* controllerObject = c->gameObject();
    manager->GetOutFromVehicle(false);
    Run(1.0f);
    EXPECT_FALSE(manager->inVehicle);
    EXPECT_EQ(bike->controller.get(), nullptr);
    EXPECT_FALSE(controllerObject->activeSelf()) << "the controller stayed out of its pool";
}

TEST_F(TwoWheelerTest, ATopSpeedOfZeroLeavesBothTwoWheelersStillAndFinite) {
    auto* moto = Take<DrivableMotorcycle>("Motorbike", Vector3(3.0f, 0.1f, 30.0f));
    ASSERT_NE(moto, nullptr);
    moto->MaxSpeed = 0.0f;
    Seat(moto);
    auto* m = dynamic_cast<MotorcycleController*>(moto->controller.get());
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 20; ++i) {
        m->Inputs(1.0f, 1.0f, 0.0f);
        m->DriveWheels(1.0f);
        Frame();
    }
    EXPECT_TRUE(std::isfinite(m->steerInput));
    EXPECT_EQ(m->RearWheelCollider->motorTorque(), 0.0f);
    manager->GetOutFromVehicle(false);
    Run(1.0f);

    auto* bike = Take<DrivableBike>("Bicycle", Vector3(8.0f, 0.1f, 30.0f));
    ASSERT_NE(bike, nullptr);
    bike->MaxSpeed = 0.0f;
    Seat(bike);
    auto* b = dynamic_cast<BikeController*>(bike->controller.get());
    ASSERT_NE(b, nullptr);
    b->crashed = false;
    hero->stats.stamina.Current = 80.0f;
    b->Inputs(1.0f, 0.0f, 0.0f, false);
    b->Stamina();
    b->DriveWheels();
    EXPECT_EQ(b->RearWheelCollider->motorTorque(), 0.0f);
    Frame();
}

}  // namespace
