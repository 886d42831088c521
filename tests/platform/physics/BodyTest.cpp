/*
 * Drives rigid bodies through the running engine and compares them with figures worked out by
 * hand: rest heights, speeds after a push, locked axes, explosions, sleep and waking. Tests build
 * a scene, mostly with MakeBox(), set gravity, constraints and forces, then step with Run() or
 * Frame() and read back transforms and velocities. Forces act at the next step, so their effect is
 * read after one. Several tests turn gravity off so that it does not disturb the motion under
 * test. Others take objects out of the world and bring them back, when kept shapes, speeds or list
 * places could be stale.
 */
#include <cmath>
#include <string>
#include <vector>

#include "tests/platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_test;

namespace {

class PhysicsBodyTest : public testing_support::EngineTest {};

TEST_F(PhysicsBodyTest, DroppedBoxComesToRestAtHalfItsHeight) {
    MakeGround();
    GameObject* box = MakeBox("Box", Vector3(0, 3, 0), Vector3(1, 2, 1), 1.0f);
    Run(4.0f);
    // The box is 2 high, so its centre rests at 1. The fall of 2 m takes about 0.64 s, leaving
    // over 3 s to settle.
    EXPECT_NEAR(box->transform()->position().y, 1.0f, 0.03f);
    EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
    EXPECT_LT(Quaternion::Angle(box->transform()->rotation(), Quaternion::identity()), 1.0f);
}

struct PushCase {
    ForceMode mode;
    float mass;
    float expectedSpeed;
};

class PhysicsPushTest : public testing_support::EngineTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PhysicsPushTest, GivesTheSpeedOfItsMode) {
    Physics::set_gravity(Vector3::zero());
    GameObject* go = MakeBox("Body", Vector3::zero(), Vector3::one(), GetParam().mass);
    auto* rb = go->GetComponent<Rigidbody>();
    // Drag would slow the body in the second step and spoil the check that the speed holds.
    rb->set_drag(0);
    rb->AddForce(Vector3(10, 0, 0), GetParam().mode);
    EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);  // forces act at the next step
    Frame(0.02f);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedSpeed, 1e-3f);
    Frame(0.02f);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedSpeed, 1e-3f);  // once only
}

INSTANTIATE_TEST_SUITE_P(Modes, PhysicsPushTest,
                         ::testing::Values(PushCase{ForceMode::Impulse, 1.0f, 10.0f}, PushCase{ForceMode::Impulse, 4.0f, 2.5f},
                                           PushCase{ForceMode::VelocityChange, 1.0f, 10.0f},
                                           PushCase{ForceMode::VelocityChange, 4.0f, 10.0f},
                                           PushCase{ForceMode::Force, 4.0f, 10.0f / 4.0f * 0.02f},
                                           PushCase{ForceMode::Acceleration, 4.0f, 10.0f * 0.02f}));

class Mover : public GameBehaviour {
public:
    Vector3 velocity;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        // Starts from the body's own position and moves by one fixed step, so the speed does not
        // depend on the frame rate. Moving a kinematic body this way, instead of setting its
        // transform, lets contacts carry what stands on it.
        rb->MovePosition(rb->position() + velocity * Time::fixedDeltaTime());
    }
};

TEST_F(PhysicsBodyTest, AfterObjectsLeaveAndJoinADroppedBallWakesOnlyTheBoxItLandsOn) {
    // Bodies leaving and joining reorder the world's list of objects; the islands that decide who
    // sleeps and who is woken must still name the right bodies.
    MakeGround();
    std::vector<GameObject*> clutter, extras;
    for (int i = 0; i < 6; ++i) clutter.push_back(MakeBox("Wall" + std::to_string(i), Vector3(-30.0f + 12.0f * static_cast<float>(i), 1, 40), Vector3(2, 2, 2)));
    GameObject* left = MakeBox("Left", Vector3(-5, 0.5f, 0), Vector3::one(), 1.0f);
    for (int i = 0; i < 3; ++i) extras.push_back(MakeBox("Extra" + std::to_string(i), Vector3(20.0f + 3.0f * static_cast<float>(i), 0.5f, 20), Vector3::one(), 1.0f));
    GameObject* right = MakeBox("Right", Vector3(5, 0.5f, 0), Vector3::one(), 1.0f);
    // A ball waits on a shelf above the left box.
    GameObject* shelf = MakeBox("Shelf", Vector3(-5, 3, 0), Vector3(1, 0.2f, 1));
    GameObject* ball = GameObject::Create("Ball");
    // The shelf's top is at 3.1 and the ball's radius is 0.25, so at 3.35 the ball starts just
    // resting.
    ball->transform()->set_position(Vector3(-5, 3.35f, 0));
    ball->AddComponent<SphereCollider>()->set_radius(0.25f);
    ball->AddComponent<Rigidbody>()->set_mass(5.0f);
    Run(3.0f);
    auto* leftBody = left->GetComponent<Rigidbody>();
    auto* rightBody = right->GetComponent<Rigidbody>();
    ASSERT_TRUE(leftBody->IsSleeping());
    ASSERT_TRUE(rightBody->IsSleeping());

    // Only leaving from here on: each one moves the last object of the list into its place.
    Object::DestroyImmediate(clutter[1]);
    Object::DestroyImmediate(extras[0]);
    Object::DestroyImmediate(clutter[4]);
    Object::DestroyImmediate(shelf);
    // Woken by hand, so the fall does not depend on whether the loss of the shelf wakes the ball.
    ball->GetComponent<Rigidbody>()->WakeUp();
    bool leftWoke = false;
    for (int i = 0; i < 50; ++i) {
        Run(0.02f);
        // Collected over all steps, since the box may fall asleep again before the end. The ball
        // needs about 0.65 s for its 2.1 m drop, so it lands within the 50 steps of 0.02 s.
        leftWoke = leftWoke || !leftBody->IsSleeping();
        EXPECT_TRUE(rightBody->IsSleeping()) << "step " << i;
    }
    EXPECT_TRUE(leftWoke);
    EXPECT_NEAR(ball->transform()->position().x, -5.0f, 0.6f);
    // On top of the box the ball's centre is at 1.25, on the ground at 0.25; 0.9 tells the two
    // apart.
    EXPECT_GT(ball->transform()->position().y, 0.9f);  // it came to lie on the box, not through it
}

TEST_F(PhysicsBodyTest, KinematicPlatformCarriesWhatRestsOnIt) {
    GameObject* platform = MakeBox("Platform", Vector3(0, 0, 0), Vector3(6, 0.5f, 6), 1.0f);
    platform->GetComponent<Rigidbody>()->set_isKinematic(true);
    // The platform's top at 0.25 plus half the crate is 0.75, so they touch from the start.
    GameObject* crate = MakeBox("Crate", Vector3(0, 0.75f, 0), Vector3::one(), 1.0f);
    Run(0.5f);
    platform->AddComponent<Mover>()->velocity = Vector3(1, 0, 0);
    Run(2.0f);
    float moved = platform->transform()->position().x;
    EXPECT_NEAR(moved, 2.0f, 0.1f);
    EXPECT_NEAR(crate->transform()->position().x, moved, 0.15f);
    EXPECT_NEAR(crate->transform()->position().y, 0.75f, 0.05f);
}

TEST_F(PhysicsBodyTest, FrozenRotationStaysFrozenUnderTorqueAndOffCentreHits) {
    Physics::set_gravity(Vector3::zero());
    GameObject* go = MakeBox("Body", Vector3::zero(), Vector3(1, 1, 3), 2.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_constraints(RigidbodyConstraints::FreezeRotation);
    rb->AddTorque(Vector3(5, 7, 3), ForceMode::Impulse);
    // Applied at the end of the 3 m box, this would pitch it if rotation were free. The linear
    // share is 10 / 2 = 5 m/s.
    rb->AddForceAtPosition(Vector3(0, 10, 0), Vector3(0, 0, 1.5f), ForceMode::Impulse);
    Run(1.0f);
    long steps = engine().Stats().physicsSteps;
    EXPECT_LT(Quaternion::Angle(go->transform()->rotation(), Quaternion::identity()), 0.01f);
    EXPECT_NEAR(rb->velocity().y, 5.0f, 1e-3f);  // the linear part still acts
    // The impulse acts in the first step and already moves the body in it, so all steps count. The
    // number comes from the engine because Run() is given seconds, not steps.
    EXPECT_NEAR(go->transform()->position().y, 5.0f * 0.02f * steps, 1e-3f);
}

// A roll lock is about the body's own forward axis: heading east, a twist about world X (its forward)
// is held and one about world Z (its side) still pitches it.
struct OwnAxisLockCase {
    float heading;
    Vector3 worldTwist;
    bool turns;
};

class PhysicsOwnAxisLockTest : public testing_support::EngineTest, public ::testing::WithParamInterface<OwnAxisLockCase> {};

TEST_P(PhysicsOwnAxisLockTest, HoldsOnlyTheBodysOwnAxis) {
    Physics::set_gravity(Vector3::zero());
    GameObject* go = MakeBox("Bike", Vector3::zero(), Vector3(0.5f, 1, 2), 200.0f);
    go->transform()->set_rotation(Quaternion::Euler(0, GetParam().heading, 0));
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_constraints(RigidbodyConstraints::FreezeRotationZ);
    const Quaternion start = go->transform()->rotation();
    rb->AddTorque(GetParam().worldTwist, ForceMode::VelocityChange);
    // An off-centre hit on its side would roll it too.
    rb->AddForceAtPosition(go->transform()->right() * 50.0f, go->transform()->position() + Vector3(0, 0.5f, 0), ForceMode::Impulse);
    Run(0.5f);
    const Vector3 forward = go->transform()->forward();
    // Roll is the angle between the body's up and world up laid into the plane square to its
    // forward. Pitch and yaw move forward itself and so do not count. Forward must stay away from
    // vertical for this to work, and a twist of 1 rad/s for 0.5 s pitches it by about 29 degrees
    // at most.
    const float roll = Vector3::Angle(go->transform()->up(), Vector3::ProjectOnPlane(Vector3::up(), forward).normalized());
    EXPECT_LT(roll, 0.5f) << "rolled about its own forward";
    const float turned = Quaternion::Angle(go->transform()->rotation(), start);
    // Left free, the twist turns the body up to about 29 degrees, so 5 leaves room for damping.
    if (GetParam().turns) EXPECT_GT(turned, 5.0f);
    else EXPECT_LT(turned, 0.5f);
}

// In the last case heading 135 points forward along (0.7071, 0, -0.7071), the very axis of the
// twist, so it must be held.
INSTANTIATE_TEST_SUITE_P(Headings, PhysicsOwnAxisLockTest,
                         ::testing::Values(OwnAxisLockCase{0.0f, Vector3(0, 0, 1), false},   // north: twist about its forward
                                           OwnAxisLockCase{90.0f, Vector3(1, 0, 0), false},  // east: world X is its forward
                                           OwnAxisLockCase{90.0f, Vector3(0, 0, 1), true},   // east: world Z pitches it
                                           OwnAxisLockCase{45.0f, Vector3(0, 1, 0), true},   // yaw stays free
                                           OwnAxisLockCase{135.0f, Vector3(0.7071f, 0, -0.7071f), false}));

TEST_F(PhysicsBodyTest, ClearingTheRollLockLetsTheBodyRollAgain) {
    Physics::set_gravity(Vector3::zero());
    GameObject* go = MakeBox("Bike", Vector3::zero(), Vector3(0.5f, 1, 2), 200.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    const Vector3 inertia = rb->inertiaTensor();
    rb->set_constraints(RigidbodyConstraints::FreezeRotationZ);
    EXPECT_EQ(rb->inertiaTensor(), inertia);  // the reported inertia is the body's own
    rb->set_constraints(RigidbodyConstraints::None);
    rb->AddTorque(Vector3(0, 0, 1), ForceMode::VelocityChange);
    Run(0.5f);
    EXPECT_GT(Quaternion::Angle(go->transform()->rotation(), Quaternion::identity()), 5.0f);
}

TEST_F(PhysicsBodyTest, FrozenPositionAxisHoldsAgainstGravity) {
    GameObject* go = MakeBox("Body", Vector3(0, 5, 0), Vector3::one(), 1.0f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_constraints(RigidbodyConstraints::FreezePositionY);
    // The upward 3 m/s has to be held as well as gravity, while 1 m/s along x runs freely: 1 m in
    // 1 s.
    rb->set_velocity(Vector3(1, 3, 0));
    Run(1.0f);
    EXPECT_NEAR(go->transform()->position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(go->transform()->position().x, 1.0f, 0.02f);
}

TEST_F(PhysicsBodyTest, ChildCollidersFormOneCompoundBody) {
    MakeGround();
    GameObject* root = GameObject::Create("Root");
    root->transform()->set_position(Vector3(0, 2, 0));
    for (float x : {-1.0f, 1.0f}) {
        GameObject* part = GameObject::Create("Part");
        part->transform()->SetParent(root->transform(), false);
        part->transform()->set_localPosition(Vector3(x, 0, 0));
        part->AddComponent<BoxCollider>();
    }
    // Added after the colliders, so the new body has to take in the ones already below it.
    auto* rb = root->AddComponent<Rigidbody>();
    auto parts = root->GetComponentsInChildren<BoxCollider>();
    ASSERT_EQ(parts.size(), 2u);
    for (auto* c : parts) EXPECT_EQ(c->attachedRigidbody(), rb);
    EXPECT_NEAR(rb->centerOfMass().x, 0.0f, 1e-4f);
    Run(3.0f);
    EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.03f);
    // Leaving the body, the parts become static colliders again.
    Object::DestroyImmediate(rb);
    // Only the body was destroyed, so the pointers to the parts are still valid.
    for (auto* c : parts) EXPECT_EQ(c->attachedRigidbody(), nullptr);
    EXPECT_TRUE(Physics::Raycast(Vector3(1, 5, 0), Vector3::down()));
}

TEST_F(PhysicsBodyTest, ExplosionPushesAwayWithLinearFalloffAndStopsAtTheRadius) {
    Physics::set_gravity(Vector3::zero());
    GameObject* near = MakeBox("Near", Vector3(2.5f, 0, 0), Vector3::one(), 1.0f);
    GameObject* far = MakeBox("Far", Vector3(0, 0, 12), Vector3::one(), 1.0f);
    near->GetComponent<Rigidbody>()->AddExplosionForce(100, Vector3::zero(), 10, 0, ForceMode::Impulse);
    far->GetComponent<Rigidbody>()->AddExplosionForce(100, Vector3::zero(), 10, 0, ForceMode::Impulse);
    Frame(0.02f);
    // Nearest point of the box is 2 m away: 100 * (1 - 2/10) along +x.
    EXPECT_NEAR(near->GetComponent<Rigidbody>()->velocity().x, 80.0f, 0.5f);
    EXPECT_NEAR(near->GetComponent<Rigidbody>()->velocity().y, 0.0f, 0.5f);
    // Its nearest face is at z = 11.5, past the radius of 10, so the speed is exactly zero, not
    // merely small.
    EXPECT_EQ(far->GetComponent<Rigidbody>()->velocity(), Vector3::zero());
}

TEST_F(PhysicsBodyTest, GravitySettingAndUseGravity) {
    // Other tests set gravity to zero, so this holds only if each test starts with the default
    // again.
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    Physics::set_gravity(Vector3(0, -20, 0));
    GameObject* a = MakeBox("A", Vector3(0, 10, 0), Vector3::one(), 1.0f);
    GameObject* b = MakeBox("B", Vector3(5, 10, 0), Vector3::one(), 1.0f);
    b->GetComponent<Rigidbody>()->set_useGravity(false);
    Run(0.5f);
    // Speed grows by 20 * 0.02 = 0.4 m/s in each step; with drag the body would fall short of this
    // product.
    EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().y, -20.0f * 0.02f * engine().Stats().physicsSteps, 1e-3f);
    EXPECT_EQ(b->transform()->position(), Vector3(5, 10, 0));
}

TEST_F(PhysicsBodyTest, SettingThePositionTeleportsAndInactiveBodiesLeaveTheWorld) {
    GameObject* go = MakeBox("Body", Vector3(0, 10, 0), Vector3::one(), 1.0f);
    Run(0.2f);
    go->transform()->set_position(Vector3(50, 20, 0));
    Frame(0.02f);
    EXPECT_NEAR(go->transform()->position().x, 50.0f, 1e-3f);
    EXPECT_GT(go->transform()->position().y, 19.5f);
    go->SetActive(false);
    // Asked without a step in between: the body leaves the queries as soon as it is inactive, and
    // further down it is back as soon as it is active.
    EXPECT_FALSE(Physics::CheckSphere(Vector3(50, 20, 0), 2.0f));
    Vector3 held = go->transform()->position();
    Run(0.2f);
    EXPECT_EQ(go->transform()->position(), held);
    go->SetActive(true);
    EXPECT_TRUE(Physics::CheckSphere(held, 1.0f));
}

// A collider out of the world keeps its built shape for when it comes back (a pooled copy taken
// again); a change made meanwhile must still reach the world.
struct RejoinCase {
    const char* name;
    bool onBody;
    Vector3 size;   // the box's size set while out of the world
    Vector3 scale;  // its object's scale set while out of the world
    // From the origin to the near face of a box centred at z = 10: 10 - 0.5 = 9.5 unchanged, 10 -
    // 1.5 = 8.5 with size 3 along z, and 10 - 2.5 = 7.5 with scale 5.
    float expectedDistance;
};

class PhysicsRejoinTest : public testing_support::EngineTest, public ::testing::WithParamInterface<RejoinCase> {};

TEST_P(PhysicsRejoinTest, ARejoiningColliderHasItsShapeOfNow) {
    const RejoinCase& c = GetParam();
    Physics::set_gravity(Vector3::zero());
    // Mass 0 gives a box without a Rigidbody, as the check of hit.rigidbody() below expects.
    GameObject* go = MakeBox("Box", Vector3(0, 0, 10), Vector3::one(), c.onBody ? 1.0f : 0.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance(), 9.5f, 1e-3f);
    go->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    go->GetComponent<BoxCollider>()->set_size(c.size);
    go->transform()->set_localScale(c.scale);
    go->SetActive(true);
    // Cast before any step, so activation itself has to bring in the new size and scale.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance(), c.expectedDistance, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), c.onBody ? go->GetComponent<Rigidbody>() : nullptr);
    // And once more, after a step.
    Frame();
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance(), c.expectedDistance, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsRejoinTest,
                         ::testing::Values(RejoinCase{"StaticUnchanged", false, Vector3::one(), Vector3::one(), 9.5f},
                                           RejoinCase{"StaticResized", false, Vector3(1, 1, 3), Vector3::one(), 8.5f},
                                           RejoinCase{"StaticScaled", false, Vector3::one(), Vector3(5, 5, 5), 7.5f},
                                           RejoinCase{"BodyUnchanged", true, Vector3::one(), Vector3::one(), 9.5f},
                                           RejoinCase{"BodyResized", true, Vector3(1, 1, 3), Vector3::one(), 8.5f},
                                           RejoinCase{"BodyScaled", true, Vector3::one(), Vector3(5, 5, 5), 7.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body given back (made inactive) after it fell, slept and was pushed, then taken again, moves
// exactly as a body made new in its place: nothing of its last time in the world is left.
TEST_F(PhysicsBodyTest, ABodyTakenAgainMovesLikeANewOne) {
    MakeGround();
    GameObject* reused = MakeBox("Reused", Vector3(0, 2, 0), Vector3::one(), 1.0f);
    Rigidbody* rb = reused->GetComponent<Rigidbody>();
    Run(3.0f);  // lands and falls asleep
    rb->AddTorque(Vector3(0, 50, 0));
    rb->AddForce(Vector3(0, 0, 200));
    Frame();  // spinning and sliding when given back
    reused->SetActive(false);
    reused->transform()->SetPositionAndRotation(Vector3(-10, 5, 0), Quaternion::Euler(0, 30, 0));
    // Speeds are set while the body is out, and the spin is zeroed because the push left it
    // turning. The new body gets the same turn and speed, 20 m to the east.
    rb->set_velocity(Vector3(1, 0, 0));
    rb->set_angularVelocity(Vector3::zero());
    GameObject* fresh = MakeBox("Fresh", Vector3(10, 5, 0), Vector3::one(), 1.0f);
    fresh->transform()->set_rotation(Quaternion::Euler(0, 30, 0));
    fresh->GetComponent<Rigidbody>()->set_velocity(Vector3(1, 0, 0));
    // Joins after the new body but before the next step, so both start falling in the same one.
    reused->SetActive(true);
    for (int i = 0; i < 60; ++i) {
        Frame();
        Vector3 a = reused->transform()->position(), b = fresh->transform()->position();
        ASSERT_NEAR(a.x + 20.0f, b.x, 1e-4f) << "step " << i;
        ASSERT_NEAR(a.y, b.y, 1e-4f) << "step " << i;
        ASSERT_NEAR(a.z, b.z, 1e-4f) << "step " << i;
        ASSERT_LT(Quaternion::Angle(reused->transform()->rotation(), fresh->transform()->rotation()), 0.01f) << "step " << i;
    }
    // It fell onto the ground meanwhile.
    EXPECT_LT(reused->transform()->position().y, 1.0f);
}

}  // namespace
