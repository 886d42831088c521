// The rig and prop components: ride-on props, the rider's handlebar pose, the two-bone arm, the
// chain-link stabiliser, hiding models in vehicles and the hand targets on guns.
#include <gtest/gtest.h>

#include "economy/PreviewIKHandler.h"
#include "platform/anim/AnimationAssets.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "player/CharacterPropsController.h"
#include "player/HideMe.h"
#include "player/MotorcicleHandsPositionController.h"
#include "player/PlayerInteractionsManager.h"
#include "player/RealFixedJoint.h"
#include "player/RigidBodySlowDown.h"
#include "player/ShootinIKHandler.h"
#include "tests/player/MotorScene.h"
#include "tests/player/PlayerFixture.h"
#include "weapons/WeaponController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace {

// Drives one component at a time in a small scene built by hand and reads back transforms, flags
// and velocities. A fixture's SetUp runs the base SetUp first, then creates the objects, attaches
// the component and fills its public fields. The test body changes an input, steps the engine with
// Frame or Run, and compares the outcome, so a value read before stepping shows what a call did at
// once. The parameterised tables reuse a fixture and put one row of inputs and expected results
// through the same steps. The last two tests use whole humanoid rigs instead of loose bones.
class RigComponentsTest : public player_test::PlayerTest {};

// ---- ride-on props ----

class PropsTest : public RigComponentsTest {
protected:
    // Everything sits around a body at the origin, so local offsets can be read as world
    // positions. Both props share one carried object, one model and one button, which lets a test
    // switch prop kind without rebuilding the scene.
    void SetUp() override {
        RigComponentsTest::SetUp();
        manager = Make<PlayerInteractionsManager>("Interactions");
        button = GameObject::Create("GetInProps");
        // Starts hidden, so finding it active later proves the controller showed it when a prop
        // came in reach.
        button->SetActive(false);
        manager->GetInPropsButton = button;
        body = GameObject::Create("Body");
        // Kinematic, so gravity does not pull the body away from the origin while the tests wait
        // out the timed steps.
        body->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
        auto* reach = body->AddComponent<platform::SphereCollider>();
        // A trigger reaching 1.5 units: the tests lay their props 0.5 units from the centre, well
        // inside it.
        reach->set_radius(1.5f);
        reach->set_isTrigger(true);
        model = GameObject::Create("Model");
        model->transform()->SetParent(body->transform(), false);
        // The small lift is a value to restore: after getting off, the model must be back at 0.1
        // and not at zero.
        model->transform()->set_localPosition(Vector3(0, 0.1f, 0));
        carried = GameObject::Create("CarriedBoard");
        carried->transform()->SetParent(body->transform(), false);
        // This offset decides where a board is laid down: 0.3 ahead less one unit gives the local
        // z of -0.7 expected after getting off.
        carried->transform()->set_localPosition(Vector3(0, 0, 0.3f));
        carried->SetActive(false);
        control = GameObject::Create("Jump button");
        getOff = GameObject::Create("GetOff");
        getOff->SetActive(false);
        props = body->AddComponent<CharacterPropsController>();
        CharacterPropsController::Prop board;
        board.name = "Board";
        board.behaviour = HumanoidBehaiviour::SkateBoard;
        board.propObject = carried;
        board.mainModel = model;
        board.speed = 9.0f;
        board.rootPlayerRotation = Vector3(0, 90, 0);
        // Objects listed here are switched off on getting on and back on after a ride, opposite to
        // the get-off button.
        board.BtnOnOff = {control};
        // Copied after the board is filled in, so the bicycle differs in name and behaviour alone
        // and any difference in outcome comes from its kind.
        CharacterPropsController::Prop bike = board;
        bike.name = "Bike";
        bike.behaviour = HumanoidBehaiviour::SmallBicycle;
        props->props = {board, bike};
        props->GetOffBtn = getOff;
    }
    // A prop of `kind` lying at `at`, as a trigger-reachable solid.
    GameObject* Lying(HumanoidBehaiviour kind, Vector3 at, const char* name = "Board") {
        GameObject* p = GameObject::Create(name);
        p->transform()->set_position(at);
        p->AddComponent<platform::BoxCollider>()->set_size(Vector3(0.3f, 0.1f, 0.8f));
        p->AddComponent<PropPickUpDummy>()->type = kind;
        return p;
    }
public:
    // Public along with the fields below, because the lambdas in the ReachCase rows work on the
    // fixture from outside the class.
    void RunFor(float seconds) { Run(seconds); }
    PlayerInteractionsManager* manager = nullptr;
    GameObject *button = nullptr, *body = nullptr, *model = nullptr, *carried = nullptr, *control = nullptr, *getOff = nullptr;
    CharacterPropsController* props = nullptr;
};

TEST_F(PropsTest, ABoardInReachIsOfferedTakenRiddenAndLaidDownAgain) {
    GameObject* board = Lying(HumanoidBehaiviour::SkateBoard, Vector3(0.5f, 0, 0));
    Run(0.1f);
    ASSERT_EQ(props->dummyProp.get(), board);
    EXPECT_TRUE(button->activeSelf()) << "the get-on button shows";
    props->PropHandles(true);
    EXPECT_FALSE(control->activeSelf());
    EXPECT_TRUE(getOff->activeSelf());
    EXPECT_FALSE(props->isSkating) << "getting on takes its time";
    Run(1.2f);
    EXPECT_TRUE(props->isDelayWorking);
    EXPECT_FALSE(board->activeSelf());
    // The board taken is kept under the body instead of destroyed, since the same object is laid
    // down again at the end.
    EXPECT_EQ(board->transform()->parent(), body->transform());
    EXPECT_TRUE(carried->activeSelf());
    Run(1.0f);
    EXPECT_FALSE(props->isDelayWorking);
    EXPECT_TRUE(props->isSkating);
    EXPECT_TRUE(props->IsIk);
    // The offered prop is cleared once riding starts, while the board itself is still remembered
    // for getting off.
    EXPECT_EQ(props->dummyProp.get(), nullptr);
    EXPECT_FLOAT_EQ(props->speed, 9.0f);
    EXPECT_NEAR(Quaternion::Angle(model->transform()->localRotation(), Quaternion::Euler(0, 90, 0)), 0.0f, 0.1f);

    props->PropHandles(false);
    EXPECT_FALSE(props->isSkating);
    EXPECT_FALSE(props->IsIk);
    EXPECT_FALSE(carried->activeSelf());
    EXPECT_TRUE(board->activeSelf());
    EXPECT_EQ(board->transform()->parent(), nullptr) << "laid down in the world";
    // The body has not moved, so the place is its own transform applied to (0, 0, -0.7). A changed
    // offset of the carried board in SetUp changes this number too.
    EXPECT_NEAR(Vector3::Distance(board->transform()->position(), body->transform()->TransformPoint(Vector3(0, 0, -0.7f))), 0.0f, 1e-3f)
        << "where the carried board was, a unit further back";
    EXPECT_NEAR(Vector3::Distance(model->transform()->localPosition(), Vector3(0, 0.1f, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(model->transform()->localRotation(), Quaternion::identity()), 0.0f, 0.1f);
    EXPECT_TRUE(control->activeSelf());
    EXPECT_FALSE(getOff->activeSelf());
    EXPECT_EQ(props->currentProp.get(), nullptr);
}

// One state of the controller in which a second prop arrives; the name labels failures and also
// becomes the test's name.
struct ReachCase {
    const char* name;
    std::function<void(PropsTest*)> before;  // puts the controller in the state under test
};
class PropReachTable : public PropsTest, public ::testing::WithParamInterface<ReachCase> {};

// The state is compared with a snapshot and not with the first board, because the right answer
// differs by row: while riding, the offered prop is already null and has to stay null.
TEST_P(PropReachTable, ASecondPropEnteringReachIsIgnored) {
    GameObject* first = Lying(HumanoidBehaiviour::SkateBoard, Vector3(0.5f, 0, 0), "First");
    Run(0.1f);
    ASSERT_EQ(props->dummyProp.get(), first);
    // Runs after the first board is in reach, since getting on needs a prop to take.
    GetParam().before(this);
    GameObject* dummyBefore = props->dummyProp.get();
    const HumanoidBehaiviour kindBefore = props->behaviour;
    // A different kind from the first, so a wrongly accepted prop would show in the behaviour too.
    // It lies on the other side, leaving a gap between the two boxes.
    Lying(HumanoidBehaiviour::Gyro, Vector3(-0.5f, 0, 0), "Second");
    Run(0.1f);
    EXPECT_EQ(props->dummyProp.get(), dummyBefore) << GetParam().name;
    EXPECT_EQ(props->behaviour, kindBefore) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(States, PropReachTable,
                         ::testing::Values(ReachCase{"in reach", [](PropsTest*) {}},
                                           ReachCase{"getting on", [](PropsTest* t) { t->props->PropHandles(true); }},
                                           ReachCase{"riding", [](PropsTest* t) {
                                                         t->props->PropHandles(true);
                                                         // Longer than the 2.2 s after which the ride test
                                                         // above finds the hero riding.
                                                         t->RunFor(2.3f);
                                                         ASSERT_TRUE(t->props->isSkating);
                                                     }}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest does not accept spaces in parameterised test names, so
                             // "getting on" becomes "getting_on".
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// Covers two calls that must leave the state alone: taking off before any ride, and taking off
// after a bicycle was handled. In the second case the buttons were already switched by
// PropHandles(true) and stay that way, because no ride began that could be ended.
TEST_F(PropsTest, TakingOffWhileNotRidingChangesNothingAndABicycleNeverRides) {
    GameObject* board = Lying(HumanoidBehaiviour::SmallBicycle, Vector3(0.5f, 0, 0), "Bicycle");
    Run(0.1f);
    props->GetProp(HumanoidBehaiviour::SkateBoard, false);
    EXPECT_TRUE(control->activeSelf());
    EXPECT_FALSE(getOff->activeSelf());
    EXPECT_EQ(props->currentProp.get(), board);
    props->PropHandles(true);
    EXPECT_FALSE(control->activeSelf()) << "its buttons switch";
    // Waits past the 2.2 s a board needs, so the missing ride is not just a delay still running.
    Run(2.5f);
    EXPECT_FALSE(props->isSkating);
    EXPECT_TRUE(board->activeSelf());
    props->PropHandles(false);
    EXPECT_FALSE(control->activeSelf()) << "taking it off does nothing";
    EXPECT_EQ(props->currentProp.get(), board);
}

// Writes the riding flag and speed straight into the controller instead of getting on a prop, so
// the pace is tested apart from the timed steps. Sprint stays pressed throughout; going from 9 to
// 4 shows that the speed field is followed and not merely a fixed riding pace.
TEST_F(PropsTest, TheMotorRidesAtThePropsSpeedOnlyWhileTheControllerReportsRiding) {
    motor_scene::Ground();
    std::string problem;
    // Five units to the side, out of reach of the 1.5 unit trigger on the fixture's own body.
    motor_scene::Body b = motor_scene::MakeBody(Vector3(5, 0, 0), false, &problem);
    ASSERT_NE(b.go, nullptr) << problem;
    Run(0.5f);
    // Average speed along z alone, so a sideways drift does not count. Moving from z = 2 to z = 11
    // in one second gives 9.
    auto speedOver = [&](float seconds) {
        const float z0 = b.go->transform()->position().z;
        Run(seconds);
        return (b.go->transform()->position().z - z0) / seconds;
    };
    b.driver->in = motor_scene::Idle();
    b.driver->in.camMove = Vector3(0, 0, 1);
    b.driver->in.inputMove = Vector3(0, 1, 0);
    b.driver->in.sprint = true;
    // Straight ahead of a body at x = 5 and far off, so the look direction stays along the walk.
    b.driver->in.lookPos = Vector3(5, 1.5f, 100);
    // Lets the body get up to speed first; measured from standstill, the average would come out
    // too low. The shorter runs after each change of speed serve the same purpose.
    Run(0.5f);
    const float sprinting = speedOver(1.0f);
    props->isSkating = true;
    props->speed = 9.0f;
    Run(0.3f);
    const float riding = speedOver(1.0f);
    props->speed = 4.0f;
    Run(0.3f);
    const float slowBoard = speedOver(1.0f);
    props->isSkating = false;
    EXPECT_GT(riding, sprinting + 1.0f);
    EXPECT_LT(slowBoard, riding - 1.0f) << "the prop's speed sets the pace";
}

// ---- the rider's handlebar pose ----

class RiderTest : public RigComponentsTest {
protected:
    // The handlebar rests at 180 degrees and turns 30 either way, so its locks are at 150 and 210.
    // The bones are loose objects without parents, which keeps a posed local rotation independent
    // of the other bones.
    void SetUp() override {
        RigComponentsTest::SetUp();
        GameObject* bike = GameObject::Create("Bike");
        wheel = GameObject::Create("Handlebar")->transform();
        wheel->SetParent(bike->transform(), false);
        // The loop variable is a reference to the pointer; a plain copy would leave the array
        // null.
        for (Transform*& t : bones) t = GameObject::Create("Bone")->transform();
        spineBone = GameObject::Create("Spine")->transform();
        chestBone = GameObject::Create("Chest")->transform();
        rider = bike->AddComponent<MotorcicleHandsPositionController>();
        rider->SetArms(bones[0], bones[1], bones[2], bones[3]);
        rider->SteeringWheel = wheel;
        rider->MaxSteeringAngle = 30.0f;
        rider->ZeroSteeringAngle = 180.0f;
        // The four arm bones get the same three poses, so a single expected angle per row can
        // check them together.
        for (auto* h : {&rider->LeftArm.Upperarm, &rider->LeftArm.Forearm, &rider->RightArm.Upperarm, &rider->RightArm.Forearm}) {
            h->TurnLeftState.rotation = Vector3(0, 0, -40);
            h->MiddleState.rotation = Vector3(0, 0, 0);
            h->TurnRightState.rotation = Vector3(0, 0, 40);
        }
        rider->spine.spineTransform = spineBone;
        rider->spine.chestTransform = chestBone;
        // The 5 degrees also mark the spine pose as recorded: with a zero vector here the spine
        // keeps its animation, as a test below shows.
        rider->spine.zeroSpinePosition = Vector3(5, 0, 0);
        rider->spine.maxSpinePosition = Vector3(5, 20, 0);
        rider->spine.zeroChestPosition = Vector3(0, 0, 0);
        rider->spine.maxChestPosition = Vector3(0, 10, 0);
    }
    Transform* wheel = nullptr;
    Transform* bones[4] = {};
    Transform *spineBone = nullptr, *chestBone = nullptr;
    MotorcicleHandsPositionController* rider = nullptr;
};

// Arm angles carry the sign of the turn and the spine yaw does not: 15 degrees to the right or to
// the left both give a yaw of 10.
struct SteerCase {
    float handlebar;    // the handlebar's local z angle
    float armZ;         // every arm bone's expected local z angle
    float spineYaw;     // the spine's expected local y angle
};
class RiderSteerTable : public RiderTest, public ::testing::WithParamInterface<SteerCase> {};

// The pose is the turn's share of the full lock. At 195 that is (195 - 180) / 30 = 0.5, so the
// arms stand at 0.5 x 40 = 20, the spine at 0.5 x 20 = 10 and the chest at 0.5 x 10 = 5.
TEST_P(RiderSteerTable, TheArmsFollowTheHandlebarBetweenTheRecordedPoses) {
    const SteerCase c = GetParam();
    wheel->set_localEulerAngles(Vector3(0, 0, c.handlebar));
    Frame();
    for (Transform* b : bones)
        EXPECT_NEAR(Quaternion::Angle(b->localRotation(), Quaternion::Euler(0, 0, c.armZ)), 0.0f, 0.2f) << c.handlebar;
    EXPECT_NEAR(Quaternion::Angle(spineBone->localRotation(), Quaternion::Euler(5, c.spineYaw, 0)), 0.0f, 0.2f);
    // The chest's largest yaw is 10 against the spine's 20, hence half the spine's expected value.
    EXPECT_NEAR(Quaternion::Angle(chestBone->localRotation(), Quaternion::Euler(0, c.spineYaw * 0.5f, 0)), 0.0f, 0.2f);
}

// The rows at 240 and 100 lie past the locks, where an unlimited share would be 2 and about -2.7;
// both must give the full-lock pose.
INSTANTIATE_TEST_SUITE_P(Angles, RiderSteerTable,
                         ::testing::Values(SteerCase{180.0f, 0.0f, 0.0f},    // centre: the middle pose
                                           SteerCase{195.0f, 20.0f, 10.0f},   // half way right
                                           SteerCase{210.0f, 40.0f, 20.0f},   // full lock right
                                           SteerCase{240.0f, 40.0f, 20.0f},   // beyond: stays at full lock
                                           SteerCase{165.0f, -20.0f, 10.0f},  // half way left
                                           SteerCase{150.0f, -40.0f, 20.0f},  // full lock left
                                           SteerCase{100.0f, -40.0f, 20.0f}));

// The handlebar is at full lock, where a recorded spine would have yawed to 20. The 33 matches no
// recorded pose, so it can survive only if the spine is left untouched.
TEST_F(RiderTest, WithoutARecordedSpinePoseTheSpineKeepsItsAnimation) {
    rider->spine.zeroSpinePosition = Vector3::zero();
    spineBone->set_localEulerAngles(Vector3(0, 33, 0));
    wheel->set_localEulerAngles(Vector3(0, 0, 210));
    Frame();
    EXPECT_NEAR(Quaternion::Angle(spineBone->localRotation(), Quaternion::Euler(0, 33, 0)), 0.0f, 0.1f);
}

// Records a right-turn pose, wipes the bones and asks for it back. The handlebar is not turned by
// the test, so its 210 (180 + 30) and later 180 come from the restoring calls.
TEST_F(RiderTest, RecordedPosesComeBackThroughTheAuthoringOperations) {
    for (Transform* b : bones) b->set_localEulerAngles(Vector3(0, 0, -25));
    spineBone->set_localEulerAngles(Vector3(0, 15, 0));
    rider->SetRightPosition();
    // Without this reset the bones would still hold the pose and the check would pass even if
    // nothing were restored.
    for (Transform* b : bones) b->set_localEulerAngles(Vector3::zero());
    spineBone->set_localEulerAngles(Vector3::zero());
    rider->SetCharacterRightPosition();
    EXPECT_NEAR(wheel->localEulerAngles().z, 210.0f, 0.01f);
    for (Transform* b : bones) EXPECT_NEAR(Quaternion::Angle(b->localRotation(), Quaternion::Euler(0, 0, -25)), 0.0f, 0.1f);
    EXPECT_NEAR(Quaternion::Angle(spineBone->localRotation(), Quaternion::Euler(0, 15, 0)), 0.0f, 0.1f);
    rider->SetCharacterMiddlePosition();
    EXPECT_NEAR(wheel->localEulerAngles().z, 180.0f, 0.01f);
}

// ---- the two-bone arm ----

class ArmTest : public RigComponentsTest {
protected:
    // A straight arm along x with bones of 1 and 0.6 units. Its hand can therefore reach distances
    // from 1 - 0.6 = 0.4 to 1 + 0.6 = 1.6, and the tests pick targets on either side of the lower
    // bound.
    void SetUp() override {
        RigComponentsTest::SetUp();
        root = GameObject::Create("Root")->transform();
        upper = GameObject::Create("UpperArm")->transform();
        upper->SetParent(root, false);
        fore = GameObject::Create("Forearm")->transform();
        fore->SetParent(upper, false);
        fore->set_localPosition(Vector3(1, 0, 0));
        hand = GameObject::Create("Hand")->transform();
        hand->SetParent(fore, false);
        hand->set_localPosition(Vector3(0.6f, 0, 0));
        target = GameObject::Create("Target")->transform();
        joint = upper->gameObject()->AddComponent<Game::GlobalComponent::RealFixedJoint>();
        joint->Forearm = fore;
        joint->Hand = hand;
        joint->Target = target;
        joint->RooTransform = root;
        // Zero offsets add no turn of their own, so the expected positions follow from the
        // triangle alone.
        joint->OfsetRotation = joint->ForearmOfsetRotation = joint->HandOfsetRotation = Vector3::zero();
        joint->Transition = 1.0f;
    }
    Transform *root = nullptr, *upper = nullptr, *fore = nullptr, *hand = nullptr, *target = nullptr;
    Game::GlobalComponent::RealFixedJoint* joint = nullptr;
};

// The target is about 1.34 units away, inside the 0.4 to 1.6 range, so a triangle with sides 1,
// 0.6 and 1.34 exists. Its shoulder angle has a cosine of about 0.91, a real angle of some 25
// degrees.
TEST_F(ArmTest, TheHandReachesATargetWithinReachWithTheElbowBent) {
    Frame();
    EXPECT_FLOAT_EQ(joint->UpperArmLength(), 1.0f);
    EXPECT_FLOAT_EQ(joint->ForearmLength(), 0.6f);
    target->set_position(Vector3(1.2f, 0.6f, 0.0f));
    Frame();
    EXPECT_FALSE(std::isnan(joint->LastShoulderAngle()));
    EXPECT_LT(Vector3::Distance(hand->position(), target->position()), 0.05f);
    // Guards against reaching the target by stretching: the joint may turn the bones but not move
    // them apart.
    EXPECT_NEAR(Vector3::Distance(upper->position(), fore->position()), 1.0f, 1e-3f) << "the bones keep their length";
}

// At 0.2 units the triangle cannot close: the shoulder's cosine would be (1 + 0.04 - 0.36) / (2 x
// 1 x 0.2) = 1.7, which no angle has. NaN is the expected mark of that case, and it must not
// spread into the bone rotations.
TEST_F(ArmTest, ATargetTooCloseToFoldToOnlyTurnsTheArmTowardsIt) {
    Frame();
    target->set_position(Vector3(0.0f, 0.2f, 0.0f));  // nearer than 1 - 0.6
    Frame();
    EXPECT_TRUE(std::isnan(joint->LastShoulderAngle()));
    const Vector3 along = (fore->position() - upper->position()).normalized();
    EXPECT_GT(Vector3::Dot(along, Vector3(0, 1, 0)), 0.999f) << "the arm points at the target";
    EXPECT_NEAR(Quaternion::Angle(fore->localRotation(), Quaternion::identity()), 0.0f, 0.1f) << "the elbow stays straight";
}

// ---- the chain-link stabiliser ----

class ChainTest : public RigComponentsTest {
protected:
    // The link hangs one unit below a kinematic anchor and has no gravity, so it moves only as a
    // test or the stabiliser moves it.
    void SetUp() override {
        RigComponentsTest::SetUp();
        parent = GameObject::Create("Anchor");
        main = parent->AddComponent<platform::Rigidbody>();
        main->set_isKinematic(true);
        link = GameObject::Create("Link");
        link->transform()->SetParent(parent->transform(), false);
        link->transform()->set_localPosition(Vector3(0, -1, 0));
        own = link->AddComponent<platform::Rigidbody>();
        own->set_useGravity(false);
        slow = link->AddComponent<RigidBodySlowDown>();
        slow->MainRigidbody = main;
        // The rest distance is taken with the link still in place, so this frame has to run before
        // a test drags it.
        Frame();
    }
    GameObject *parent = nullptr, *link = nullptr;
    platform::Rigidbody *main = nullptr, *own = nullptr;
    RigidBodySlowDown* slow = nullptr;
};

TEST_F(ChainTest, ALinkDraggedTooFarSnapsBackToItsDistanceAlongTheSameDirection) {
    EXPECT_FLOAT_EQ(slow->StartDistance(), 1.0f);
    link->transform()->set_position(Vector3(0.96f, -1.28f, 0.0f));  // 1.6 units away
    // Transform and rigidbody are moved together, so neither brings the old position back in the
    // frame.
    own->set_position(Vector3(0.96f, -1.28f, 0.0f));
    // A millisecond step leaves next to no time for ordinary motion, so a change of this size
    // comes from the stabiliser.
    Frame(0.001f);
    EXPECT_NEAR(Vector3::Distance(link->transform()->position(), Vector3(0.6f, -0.8f, 0.0f)), 0.0f, 1e-3f);
    link->transform()->set_position(Vector3(0.0f, -1.4f, 0.0f));  // 1.4 units: left alone
    own->set_position(Vector3(0.0f, -1.4f, 0.0f));
    Frame(0.001f);
    EXPECT_NEAR(link->transform()->position().y, -1.4f, 1e-3f);
}

// The anchor stands still, so the link's own speed is the difference: 2.5 is kept, 3.5 is over the
// limit and drops to the anchor's zero.
TEST_F(ChainTest, ALinkFasterThanTheMainBodyByMoreThanItsLimitTakesTheMainBodysVelocity) {
    own->set_velocity(Vector3(2.5f, 0, 0));
    Frame(0.001f);
    EXPECT_NEAR(own->velocity().x, 2.5f, 0.05f) << "within the limit";
    own->set_velocity(Vector3(3.5f, 0, 0));
    Frame(0.001f);
    EXPECT_NEAR(own->velocity().magnitude(), 0.0f, 0.05f) << "the anchor does not move";
}

// ---- hiding models in vehicles ----

struct HideCase {
    const char* name;
    // Here hidden sets both the component's flag and the model's starting state, and models tells
    // whether the component's list holds the model or is empty.
    bool hidden, sitting, models;
    bool hiddenAfter, shownAfter;
};
class HideTable : public RigComponentsTest, public ::testing::WithParamInterface<HideCase> {};

// Starts the flag and the model in agreement, then lets one frame bring them in line with the
// manager's sitInVehicle.
TEST_P(HideTable, ModelsFollowWhetherThePlayerSitsInAVehicle) {
    const HideCase c = GetParam();
    auto* manager = Make<PlayerInteractionsManager>("Interactions");
    manager->sitInVehicle = c.sitting;
    GameObject* m = GameObject::Create("Model");
    m->SetActive(!c.hidden);
    auto* hide = Make<HideMe>("Hider");
    if (c.models) hide->Models = {m};
    hide->isHiden = c.hidden;
    Frame();
    EXPECT_EQ(hide->isHiden, c.hiddenAfter) << c.name;
    EXPECT_EQ(m->activeSelf(), c.shownAfter) << c.name;
}

// In the last row nothing is listed, so sitting changes neither the flag nor the unlisted model.
INSTANTIATE_TEST_SUITE_P(Cases, HideTable,
                         ::testing::Values(HideCase{"shown and sitting", false, true, true, true, false},
                                           HideCase{"hidden and out", true, false, true, false, true},
                                           HideCase{"shown and out", false, false, true, false, true},
                                           HideCase{"hidden and sitting", true, true, true, true, false},
                                           HideCase{"no models", false, true, false, false, true}));

// ---- hand targets on guns ----

TEST_F(RigComponentsTest, AimingPullsTheLeftHandToTheGunsGripFollowingTheGun) {
    motor_scene::Ground();
    std::string problem;
    motor_scene::Body b = motor_scene::MakeBody(Vector3(0, 0, 0), false, &problem);
    ASSERT_NE(b.go, nullptr) << problem;
    b.go->AddComponent<WeaponController>();  // the shooting state asks for it
    auto* ik = b.go->AddComponent<ShootinIKHandler>();
    GameObject* handTarget = GameObject::Create("LeftHandTarget");
    ik->leftIKHandTarget = handTarget->transform();
    Run(0.5f);
    GameObject* grip = GameObject::Create("Grip");
    // The grip is built while inactive and switched on once it is in place, so its enabling step
    // sees a finished object. No frame runs before the flag is checked: activation alone has to
    // set it.
    grip->SetActive(false);
    grip->AddComponent<IKanimations::IKPointOnGun>();
    const Vector3 gripAt(0.0f, 1.25f, 0.35f);  // within the left arm's reach
    grip->transform()->set_position(gripAt);
    grip->SetActive(true);
    EXPECT_TRUE(ik->DoIKAnimation) << "the gun's grip switches the hand target on";

    // Idle input is the base, and just the fields needed for aiming a rifle are changed on top of
    // it.
    motor_scene::Motor::Input aim = motor_scene::Idle();
    aim.lookPos = Vector3(0, 1.5f, 100);
    aim.AttackState.Aim = true;
    aim.AttackState.RangedAttackState = RangedAttackState::Shoot;
    aim.AttackState.RangedWeaponType = RangedWeaponType::AssaultRifle;
    b.driver->in = aim;
    Run(0.5f);
    ASSERT_TRUE(b.motor->isAiming);
    // The target copies the grip's position, hence the tight tolerance; the hand gets there
    // through the arm's bones and is allowed 5 cm.
    EXPECT_LT(Vector3::Distance(handTarget->transform()->position(), gripAt), 1e-4f) << "the target follows the grip";
    platform::Transform* leftHand = b.animator->GetBoneTransform(platform::HumanBone::LeftHand);
    EXPECT_LT(Vector3::Distance(leftHand->position(), gripAt), 0.05f) << "the left hand holds the grip";

    grip->SetActive(false);
    EXPECT_FALSE(ik->DoIKAnimation);
    // The flag falls at once, but the arm needs frames to return to its animated pose.
    Run(0.2f);
    EXPECT_GT(Vector3::Distance(leftHand->position(), gripAt), 0.05f) << "the hand lets go with the gun put away";
}

// The shop dummy's hand: a gun's preview grip switches its hand component on and the hand holds the
// grip in the limb pass, aiming or not; taking the gun away lets go.
TEST_F(RigComponentsTest, APreviewGripPullsTheDummysLeftHandWhileTheGunIsShown) {
    std::string problem;
    GameObject* dummy = platform::AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "Dummy", &problem);
    ASSERT_NE(dummy, nullptr) << problem;
    auto* animator = dummy->GetComponent<platform::Animator>();
    ASSERT_NE(animator, nullptr);
    animator->set_controllerFile("Animation/Controllers/Character.controller.json");
    auto* ik = dummy->AddComponent<PreviewIKHandler>();
    GameObject* handTarget = GameObject::Create("LeftHandTarget");
    ik->leftIKHandTarget = handTarget->transform();
    // Checked before any grip exists, so the later true can be put down to the grip.
    Run(0.3f);
    EXPECT_FALSE(ik->DoIKAnimation);
    GameObject* grip = GameObject::Create("PreviewGrip");
    grip->SetActive(false);
    // No handler is assigned here: the grip has to find the dummy's own when it is switched on,
    // which the IKHandler check confirms.
    auto* target = grip->AddComponent<IKanimations::PreviewHandTarget>();
    const Vector3 gripAt(0.1f, 1.2f, 0.35f);
    grip->transform()->set_position(gripAt);
    grip->SetActive(true);
    EXPECT_TRUE(ik->DoIKAnimation);
    EXPECT_EQ(target->IKHandler.get(), ik);
    Run(0.3f);
    EXPECT_LT(Vector3::Distance(handTarget->transform()->position(), gripAt), 1e-4f) << "the target follows the grip";
    platform::Transform* leftHand = animator->GetBoneTransform(platform::HumanBone::LeftHand);
    EXPECT_LT(Vector3::Distance(leftHand->position(), gripAt), 0.05f) << "the dummy's left hand holds the grip";
    grip->SetActive(false);
    EXPECT_FALSE(ik->DoIKAnimation);
    Run(0.2f);
    EXPECT_GT(Vector3::Distance(leftHand->position(), gripAt), 0.05f);
    // The grip is inactive by now, so these two calls show that the switch also works by hand,
    // without a gun.
    ik->TurnThisShitOn();
    EXPECT_TRUE(ik->DoIKAnimation);
    ik->TurnThisShitOff();
    EXPECT_FALSE(ik->DoIKAnimation);
}

}  // namespace
