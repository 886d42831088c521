// The car-to-robot transformer on a small scene: one attempt per second, the room each form needs,
// one health record for both forms, and the records two entities share.
#include <gtest/gtest.h>

#include "camera/InputManager.h"
#include "foundation/PoolManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/Transformer.h"
#include "vehicles/VehicleStatus.h"
#include "player/PlayerSetuper.h"
#include "player/PlayerSetuperHelper.h"

using platform::GameObject;
using platform::Vector3;
using Game::Character::Stats::CharacterStat;
using Game::Vehicle::DrivableVehicle;
using Game::Vehicle::VehicleStatus;

namespace {

// The two stages come to 3.84 s, so about 0.66 s is left over. The tests wait this long and then
// look at the finished form, so a longer change needs a larger value here.
constexpr float kWholeChange = 4.5f;  // 0.3 s to the pose and 3.54 s of transformation, and a margin

// The robot is put together by hand here. The components belong to its scene object, and the
// pointers kept below are only shortcuts to them.
class TransformerTest : public testing_support::VehicleWorldTest {
protected:
    void SetUp() override {
        VehicleWorldTest::SetUp();

        GameObject* body = GameObject::Create("Robot");
        // Inactive until every reference below is set, so the components come alive with the
        // models, the box and the car prefab already in place.
        body->SetActive(false);
        body->transform()->set_position(Vector3(0, 0.05f, 0));
        robotRb = body->AddComponent<platform::Rigidbody>();
        // Without gravity or turning the robot stays at its starting point, which the walls' fixed
        // coordinates in the tests count on.
        robotRb->set_useGravity(false);
        robotRb->set_freezeRotation(true);
        status = body->AddComponent<HitEntity>();
        // Only the maximum is set here; Setup() at the end fills the current value, and the damage
        // test starts from that full 500.
        status->Health.Max = 500.0f;
        GameObject* model = GameObject::Create("Model");
        model->transform()->SetParent(body->transform(), false);
        GameObject* changing = GameObject::Create("TransformationModel");
        changing->transform()->SetParent(body->transform(), false);
        GameObject* box = GameObject::Create("CarBox");
        box->transform()->SetParent(body->transform(), false);
        auto* carBox = box->AddComponent<platform::BoxCollider>();
        // The full-grown car box reaches 0.9 m to each side and 2.25 m ahead and behind, from 0.3
        // m to 1.5 m above the robot's origin. The walls in the tests are placed to cut into this
        // space.
        carBox->set_size(Vector3(1.8f, 1.2f, 4.5f));
        carBox->set_center(Vector3(0.0f, 0.9f, 0.0f));
        robot = body->AddComponent<Transformer>();
        robot->robotModel = model;
        robot->transformationModel = changing;
        robot->transformationCollider = carBox;
        robot->carPrefab = platform::SceneFile::FindTemplate("Car");
        // One bit per layer, joined into a mask: layer 0, the terrain and the big dynamic objects.
        robot->SpaceCheckMask = (1 << 0) | (1 << platform::LayerNames::NameToLayer("Terrain")) |
                                (1 << platform::LayerNames::NameToLayer("BigDynamic"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // car to change into.
        ASSERT_TRUE(robot->carPrefab);
        body->SetActive(true);
        Frame();
        status->Health.Setup();
    }

    // The position is the box's centre, so the wall reaches half its size each way from it. The
    // object is returned for tests that take it away again.
    GameObject* Wall(const Vector3& at, const Vector3& size) {
        GameObject* w = GameObject::Create("Wall");
        w->transform()->set_position(at);
        w->AddComponent<platform::BoxCollider>()->set_size(size);
        return w;
    }
    // A tap of the action key as the camera's input table reads it (no camera rig here to refresh it).
    void TapAction() {
        // The table is refreshed before each frame so that the robot's update sees the new state.
        // The release needs its own refresh and frame, or the next tap would not count as a new
        // press.
        platform::VirtualInput::Press("Action");
        InputManager::Instance()->GameUpdate();
        Frame();
        platform::VirtualInput::Release("Action");
        InputManager::Instance()->GameUpdate();
        Frame();
    }
    // Null while the robot has no car, which is the case in its robot form.
    DrivableVehicle* Car() const { return robot->car ? robot->car->GetComponent<DrivableVehicle>() : nullptr; }
    // Expects the robot form and free room around it: a refused attempt shows up here as the wrong
    // form after the wait.
    void ToCar() {
        robot->Transform();
        Run(kWholeChange);
        ASSERT_EQ(robot->currentForm, TransformerForm::Car);
        ASSERT_NE(Car(), nullptr);
    }

    platform::Rigidbody* robotRb = nullptr;
    HitEntity* status = nullptr;
    Transformer* robot = nullptr;
};

TEST_F(TransformerTest, TheRobotBecomesACarWithTheRobotInsideAndBackAgain) {
    robot->Transform();
    // With 0.3 s for the pose, 2 s is 1.7 s into the 3.54 s of transformation, a little under half
    // way.
    Run(2.0f);
    // Halfway the transformation model plays and the car's box is growing.
    EXPECT_TRUE(robot->transformating);
    EXPECT_FALSE(robot->robotModel->activeSelf());
    EXPECT_TRUE(robot->transformationModel->activeSelf());
    const float grown = robot->transformationCollider->size().z;
    // The box starts the change small and grows back to the 4.5 m length given in SetUp, so half
    // way its length must lie strictly between.
    EXPECT_GT(grown, 0.5f);
    EXPECT_LT(grown, 4.5f);
    // Together with the 2 s above this makes the 4.5 s of kWholeChange.
    Run(2.5f);
    ASSERT_EQ(robot->currentForm, TransformerForm::Car);
    ASSERT_NE(Car(), nullptr);
    EXPECT_EQ(robot->transform()->parent(), Car()->transform());
    EXPECT_FALSE(robot->transformationModel->activeSelf());

    robot->Transform();
    Run(kWholeChange);
    EXPECT_EQ(robot->currentForm, TransformerForm::Robot);
    EXPECT_EQ(robot->transform()->parent(), nullptr);
    EXPECT_TRUE(robot->robotModel->activeSelf());
    // Standing on its own again, the robot must be moved by the physics, not carried by a parent.
    EXPECT_FALSE(robotRb->isKinematic());
    EXPECT_EQ(robot->car, nullptr);
}

TEST_F(TransformerTest, TwoPressesWithinASecondStartOneAttempt) {
    robot->isPlayer = true;  // the player's robot reads the action input
    // It fills z from 1 to 2 m, inside the 2.25 m the car box reaches ahead, so the car has no
    // room.
    GameObject* wall = Wall(Vector3(0, 1, 1.5f), Vector3(1, 1, 1));
    Frame();
    TapAction();
    // No room: the first attempt fails, and the way is cleared at once.
    EXPECT_FALSE(robot->transformating);
    platform::Object::Destroy(wall);
    Run(0.5f);
    TapAction();
    EXPECT_FALSE(robot->transformating) << "a second press within a second of the first is no attempt";
    // About 1.1 s after the first tap but only 0.6 s after the second: the third tap works only if
    // the refused one did not start the second anew.
    Run(0.6f);
    TapAction();
    EXPECT_TRUE(robot->transformating);
    // Pressed again while it runs: still one car.
    Run(0.5f);
    robot->Transform();
    Run(kWholeChange);
    EXPECT_EQ(robot->currentForm, TransformerForm::Car);
    // Room for more than one, so a second car taken from the pool by the extra call would show in
    // the count.
    DrivableVehicle* inUse[4] = {};
    EXPECT_EQ(pools->GetItemInUse<DrivableVehicle>(inUse), 1);
}

struct CeilingCase {
    float height;  // of the ceiling's underside above the robot's standing point
    bool robotAgain;
};
class CeilingTable : public TransformerTest, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(CeilingTable, ACeilingWithinFourMetresKeepsTheCar) {
    ToCar();
    const Vector3 stand = Car()->transform()->position();
    // The slab is 0.5 m thick, so lifting its centre by 0.25 m puts the underside exactly at the
    // given height: for 3.6 the centre is at 3.85. Its 6 by 8 m cover the whole car.
    Wall(stand + Vector3(0, GetParam().height + 0.25f, 0), Vector3(6, 0.5f, 8));
    Run(1.1f);
    robot->Transform();
    Run(kWholeChange);
    // Comparing the two truths checks both outcomes: a low ceiling must refuse the change and a
    // high one must allow it.
    EXPECT_EQ(robot->currentForm == TransformerForm::Robot, GetParam().robotAgain);
    if (!GetParam().robotAgain) {
        EXPECT_EQ(robot->transform()->parent(), Car()->transform());
    }
}

// The heights lie on both sides of the four metres, 3.6 being the nearest that refuses and 4.6 the
// one that allows.
INSTANTIATE_TEST_SUITE_P(Heights, CeilingTable, ::testing::Values(CeilingCase{2.5f, false}, CeilingCase{3.6f, false}, CeilingCase{4.6f, true}));

TEST_F(TransformerTest, ANarrowAlleyKeepsTheRobotButTheGroundDoesNot) {
    // The ground under the car box is terrain and takes no room.
    EXPECT_TRUE(robot->EnoughSpaceForCar());
    // The wall fills x from 0.6 to 1.0 m and the car box reaches 0.9 m, so they overlap by 0.3 m.
    Wall(Vector3(0.8f, 1.0f, 0.0f), Vector3(0.4f, 2.0f, 6.0f));
    Frame();
    EXPECT_FALSE(robot->EnoughSpaceForCar());
    robot->Transform();
    Run(kWholeChange);
    EXPECT_EQ(robot->currentForm, TransformerForm::Robot);
    EXPECT_EQ(robot->car, nullptr);
}

TEST_F(TransformerTest, DamageToTheCarLowersTheRobotsHealthAndTheCarGetsItsOwnBack) {
    const float before = status->Health.Current;
    ASSERT_EQ(before, 500.0f);
    ToCar();
    VehicleStatus* carStatus = Car()->GetVehicleStatus();
    ASSERT_NE(carStatus, nullptr);
    EXPECT_EQ(carStatus->Health.Max, 500.0f);
    // 500 less 120 leaves 380, read from the robot although the car was hit; the 30 below then
    // brings both to 350.
    carStatus->OnHit(DamageType::Bullet, nullptr, 120.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_FLOAT_EQ(status->Health.Current, 380.0f);
    // And the other way: the robot's own hurt shows on the car.
    status->Health.Change(-30.0f);
    EXPECT_FLOAT_EQ(carStatus->Health.Current, 350.0f);

    Run(1.1f);
    robot->Transform();
    Run(kWholeChange);
    ASSERT_EQ(robot->currentForm, TransformerForm::Robot);
    EXPECT_FALSE(carStatus->Health.IsShared());
    // The pointer still leads to the car's status after the change back. With the sharing over,
    // this hit must leave the robot at its 350.
    carStatus->OnHit(DamageType::Bullet, nullptr, 100.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_FLOAT_EQ(status->Health.Current, 350.0f);
}

TEST_F(TransformerTest, ADeadRobotsCarKeepsNoHoldOnItsHealth) {
    ToCar();
    VehicleStatus* carStatus = Car()->GetVehicleStatus();
    // Called while the robot is still in car form, so DeInit itself has to end the sharing.
    robot->DeInit();
    EXPECT_FALSE(carStatus->Health.IsShared());
    status->Health.Setup();
    EXPECT_FALSE(robot->transformating);
}

TEST_F(TransformerTest, ResetToRobotFormStandsTheRobotBesideTheCarAtOnce) {
    ToCar();
    // No frame runs between the call and the checks: the reset may not depend on the animation or
    // on the wait between attempts.
    robot->ResetToRobotForm();
    EXPECT_EQ(robot->currentForm, TransformerForm::Robot);
    EXPECT_EQ(robot->transform()->parent(), nullptr);
    EXPECT_EQ(robot->car, nullptr);
    EXPECT_TRUE(robot->robotModel->activeSelf());
}

TEST_F(TransformerTest, TrafficTransformerCarsTakeTheRobotsValuesButNoSharedRecord) {
    GameObject* robotTemplate = GameObject::CreateTemplate("RobotTemplate");
    auto* robotStatus = robotTemplate->AddComponent<HumanoidStatusNPC>();
    robotStatus->Health.Max = robotStatus->Health.Current = 700.0f;
    robotStatus->ExperienceForAKill = 321.0f;
    GameObject* carTemplate = platform::Instantiate(platform::SceneFile::FindTemplate("Car"));
    carTemplate->SetActive(false);
    carTemplate->AddComponent<CarTransformer>()->NPCRobotPrefab = robotTemplate;
    // Two copies are needed: a hit on one must leave both the other car and the robot template at
    // 700.
    GameObject* a = platform::Instantiate(carTemplate);
    GameObject* b = platform::Instantiate(carTemplate);
    a->SetActive(true);
    b->SetActive(true);
    Frame();
    VehicleStatus* sa = a->GetComponent<DrivableVehicle>()->GetVehicleStatus();
    VehicleStatus* sb = b->GetComponent<DrivableVehicle>()->GetVehicleStatus();
    EXPECT_EQ(sa->Health.Max, 700.0f);
    EXPECT_EQ(sa->ExperienceForAKill, 321.0f);
    sa->OnHit(DamageType::Bullet, nullptr, 200.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_FLOAT_EQ(sa->Health.Current, 500.0f);
    EXPECT_FLOAT_EQ(sb->Health.Current, 700.0f);
    EXPECT_FLOAT_EQ(robotStatus->Health.Current, 700.0f);
}

// ---- The shared records ----

TEST(SharedHealthRecord, EveryMemberFollowsEveryChangeUntilItLeaves) {
    CharacterStat robot, car, extra;
    robot.Max = 400.0f;
    robot.Current = 300.0f;
    car.Max = car.Current = 50.0f;
    // The one that joins gives up its own values, so the car's 50 of 50 becomes the robot's 300 of
    // 400.
    car.ShareRecordOf(robot);
    EXPECT_EQ(car.Max, 400.0f);
    EXPECT_EQ(car.Current, 300.0f);
    // Joining through the car, itself only a member, must reach the robot's record as well, and
    // must outlast the car's leaving further down.
    extra.ShareRecordOf(car);
    extra.Change(-100.0f);
    EXPECT_EQ(robot.Current, 200.0f);
    EXPECT_EQ(car.Current, 200.0f);
    robot.Setup(600.0f, 600.0f);
    EXPECT_EQ(car.Max, 600.0f);
    EXPECT_EQ(extra.Current, 600.0f);
    // The car leaves with the values of that moment, 600, so its own loss of 10 makes 590 and the
    // others keep 600.
    car.StopSharing();
    car.Change(-10.0f);
    EXPECT_EQ(robot.Current, 600.0f);
    EXPECT_EQ(car.Current, 590.0f);
    EXPECT_TRUE(robot.IsShared());
    {
        CharacterStat gone;
        gone.ShareRecordOf(robot);
    }
    robot.Set(5.0f);  // a member destroyed while sharing is no longer written to
    EXPECT_EQ(extra.Current, 5.0f);
    // A copy takes the values but not the membership, even when its source is sharing.
    const CharacterStat copy(robot);
    EXPECT_FALSE(copy.IsShared());
}

class SharedDefenceTest : public testing_support::EngineTest {};

TEST_F(SharedDefenceTest, AnEntityStandingForAnotherTakesItsDefenceAsItIsAtTheHit) {
    auto* owner = GameObject::Create("Owner")->AddComponent<HitEntity>();
    auto* seat = GameObject::Create("Seat")->AddComponent<HitEntity>();
    seat->Health.Setup(100.0f, 100.0f);
    seat->UseDefenceOf(owner);
    // Changed after the two were joined: the seat still follows it.
    owner->Defence.SetValue(DamageType::Bullet, 0.5f);
    // Half of the 40 is held off by the owner's 0.5, so 20 comes off and 100 becomes 80.
    seat->OnHit(DamageType::Bullet, nullptr, 40.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_FLOAT_EQ(seat->Health.Current, 80.0f);
    // Destroyed at once and not at the end of a frame, so the next hit already finds no owner. The
    // seat has no defence set, so the full 40 takes 80 down to 40.
    platform::Object::DestroyImmediate(owner->gameObject());
    seat->OnHit(DamageType::Bullet, nullptr, 40.0f, Vector3::zero(), Vector3::zero(), 0.0f);
    EXPECT_FLOAT_EQ(seat->Health.Current, 40.0f) << "with the owner gone its own defence counts";
}

class TransformationModelSwitchTest : public testing_support::EngineTest {};

TEST_F(TransformationModelSwitchTest, TheNewModelTakesTheOldOnesPlaceHiddenAndTheRobotUsesIt) {
    GameObject* body = GameObject::Create("Body");
    auto* setup = body->AddComponent<PlayerSetuperHelper>();
    auto* robot = body->AddComponent<Transformer>();
    // A parent between the body and the model, so that a new model hung straight on the body would
    // be noticed.
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetParent(body->transform(), false);
    GameObject* old = GameObject::Create("OldModel");
    old->transform()->SetParent(holder->transform(), false);
    // An offset other than zero, so that a new model left at its default place would fail the
    // check.
    old->transform()->set_localPosition(Vector3(0.0f, 1.0f, 0.5f));
    robot->transformationModel = old;
    GameObject* templ = GameObject::CreateTemplate("NewModel");
    GameObject* made = PlayerSetuper::SwitchTransformationModel(setup, templ, old);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform()->parent(), holder->transform());
    EXPECT_EQ(made->transform()->localPosition(), Vector3(0.0f, 1.0f, 0.5f));
    EXPECT_FALSE(made->activeSelf());
    EXPECT_EQ(robot->transformationModel.get(), made);
    // The old model's memory is freed with it: look at it through a link, never its pointer.
    const platform::Ref<GameObject> oldLink(old);
    // The old model goes away during this frame, not within the switch itself.
    Frame();
    EXPECT_EQ(oldLink.get(), nullptr);
}

}  // namespace
