#include <cmath>
#include <algorithm>
#include <functional>
#include <string>

#include "tests/HeapCount.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_test;

namespace {

class PhysicsJointTest : public testing_support::EngineTest {};

class Twister : public GameBehaviour {
public:
    float torque = 0;
    void FixedUpdate() override { GetComponent<Rigidbody>()->AddTorque(Vector3(0, torque, 0)); }
};

TEST_F(PhysicsJointTest, HingeStopsAtItsLimits) {
    Physics::set_gravity(Vector3::zero());
    GameObject* door = MakeBox("Door", Vector3(1, 0, 0), Vector3(2, 2, 0.1f), 10.0f);
    auto* hinge = door->AddComponent<HingeJoint>();
    hinge->set_anchor(Vector3(-1, 0, 0));
    hinge->set_axis(Vector3::up());
    hinge->set_useLimits(true);
    hinge->set_limits(JointLimits{-30.0f, 45.0f});
    auto* twister = door->AddComponent<Twister>();
    for (float torque : {200.0f, -200.0f}) {
        twister->torque = torque;
        Run(2.0f);
        float a = hinge->angle();
        float expected = torque > 0 ? 45.0f : -30.0f;
        // The body turned the way it was pushed and stopped at the limit on that side.
        float yaw = Vector3::SignedAngle(Vector3::right(), door->transform()->right(), Vector3::up());
        EXPECT_NEAR(a, expected, 3.0f) << torque;
        EXPECT_NEAR(yaw, torque > 0 ? 45.0f : -30.0f, 3.0f) << torque;
        // The anchor stays put.
        EXPECT_NEAR(door->transform()->TransformPoint(Vector3(-1, 0, 0)).magnitude(), 0.0f, 0.05f);
    }
}

TEST_F(PhysicsJointTest, HingeMotorTurnsAtItsTargetSpeed) {
    Physics::set_gravity(Vector3::zero());
    GameObject* wheel = MakeBox("Wheel", Vector3::zero(), Vector3::one(), 1.0f);
    auto* hinge = wheel->AddComponent<HingeJoint>();
    hinge->set_axis(Vector3::up());
    hinge->set_useMotor(true);
    hinge->set_motor(JointMotor{90.0f, 100.0f, false});
    Run(1.0f);
    EXPECT_NEAR(std::fabs(hinge->velocity()), 90.0f, 5.0f);
}

class BreakListener : public GameBehaviour {
public:
    int breaks = 0;
    float force = 0;
    void OnJointBreak(float breakForce) override {
        ++breaks;
        force = breakForce;
    }
};

TEST_F(PhysicsJointTest, OverloadedJointBreaksOnceAndTellsItsObject) {
    GameObject* anchor = MakeBox("Anchor", Vector3(0, 5, 0), Vector3::one(), 1.0f);
    anchor->GetComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* hanging = MakeBox("Heavy", Vector3(0, 3.5f, 0), Vector3::one(), 500.0f);
    auto* joint = hanging->AddComponent<FixedJoint>();
    joint->set_connectedBody(anchor->GetComponent<Rigidbody>());
    joint->set_breakForce(10.0f);  // far below the weight it holds
    Ref<FixedJoint> link = joint;
    auto* listener = hanging->AddComponent<BreakListener>();
    Run(1.0f);
    EXPECT_EQ(listener->breaks, 1);
    EXPECT_FLOAT_EQ(listener->force, 10.0f);
    EXPECT_FALSE(link);                                     // destroyed after the message
    EXPECT_LT(hanging->transform()->position().y, 3.0f);  // and the body falls
}

TEST_F(PhysicsJointTest, FixedJointHoldsABodyToAnother) {
    GameObject* anchor = MakeBox("Anchor", Vector3(0, 5, 0), Vector3::one(), 1.0f);
    anchor->GetComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* hanging = MakeBox("Hanging", Vector3(0, 3.5f, 0), Vector3::one(), 1.0f);
    hanging->AddComponent<FixedJoint>()->set_connectedBody(anchor->GetComponent<Rigidbody>());
    Run(2.0f);
    EXPECT_NEAR(hanging->transform()->position().y, 3.5f, 0.05f);
}

TEST_F(PhysicsJointTest, CharacterJointKeepsALimbAttached) {
    GameObject* torso = MakeBox("Torso", Vector3(0, 5, 0), Vector3::one(), 1.0f);
    torso->GetComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* arm = MakeBox("Arm", Vector3(1.5f, 5, 0), Vector3(2, 0.3f, 0.3f), 1.0f);
    auto* joint = arm->AddComponent<CharacterJoint>();
    joint->set_anchor(Vector3(-1, 0, 0));
    joint->set_connectedBody(torso->GetComponent<Rigidbody>());
    Run(2.0f);
    Vector3 shoulder = arm->transform()->TransformPoint(Vector3(-1, 0, 0));
    EXPECT_NEAR((shoulder - Vector3(0.5f, 5, 0)).magnitude(), 0.0f, 0.1f);
    // Swing is limited to 40 degrees, so the arm does not hang straight down.
    EXPECT_GT(arm->transform()->position().y, 5.0f - 1.0f * std::sin(50.0f * Maths::Deg2Rad));
}

// A dozen people knocked down at once, each a torso with two arms and two legs of two parts: the
// joints Bullet builds for them, the bodies' lists of their joints and the world's list take memory
// made with the world, not the heap, and every limb hangs on.
TEST_F(PhysicsJointTest, ADozenRagdollsJointedAtOnceTakeNoHeapMemory) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    Physics::set_gravity(Vector3::zero());
    struct Limb {
        GameObject* part;
        Rigidbody* to;
        Vector3 anchor, onOther;  // the joint's place on each, in its own space
    };
    std::vector<Limb> limbs;
    const Vector3 sides[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int person = 0; person < 12; ++person) {
        const Vector3 at(10.0f * static_cast<float>(person), 5, 0);
        auto* torso = MakeBox("Torso", at, Vector3::one(), 1.0f)->GetComponent<Rigidbody>();
        for (const Vector3& side : sides) {
            const Vector3 size = Vector3(0.4f, 0.4f, 0.4f) + Vector3(std::fabs(side.x), 0, std::fabs(side.z)) * 1.6f;
            GameObject* upper = MakeBox("Upper", at + side * 1.5f, size, 1.0f);
            GameObject* lower = MakeBox("Lower", at + side * 3.5f, size, 1.0f);
            limbs.push_back({upper, torso, -side, side * 0.5f});
            limbs.push_back({lower, upper->GetComponent<Rigidbody>(), -side, side});
        }
    }
    Run(0.1f);
    for (Limb& l : limbs) {
        auto* joint = l.part->AddComponent<CharacterJoint>();
        joint->set_anchor(l.anchor);
        joint->set_connectedBody(l.to);
    }
    long taken = 0;
    {
        testing_support::HeapCount heap;
        Frame();
        taken = heap.Count();
    }
    EXPECT_EQ(taken, 0);
    // Pulled apart, every limb stays on its joint.
    for (Limb& l : limbs) l.part->GetComponent<Rigidbody>()->set_velocity(l.anchor * -2.0f);
    Run(0.5f);
    for (Limb& l : limbs) {
        const Vector3 gap = l.part->transform()->TransformPoint(l.anchor) - l.to->transform()->TransformPoint(l.onOther);
        EXPECT_LT(gap.magnitude(), 0.1f) << l.part->name();
    }
}

class PhysicsWheelTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MakeGround();
        car = GameObject::Create("Car");
        car->transform()->set_position(Vector3(0, 1.0f, 0));
        auto* body = car->AddComponent<BoxCollider>();
        body->set_size(Vector3(2, 0.6f, 4));
        body->set_center(Vector3(0, 0.6f, 0));
        rb = car->AddComponent<Rigidbody>();
        rb->set_mass(1500);
        const Vector3 places[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = GameObject::Create("Wheel" + std::to_string(i));
            w->transform()->SetParent(car->transform(), false);
            w->transform()->set_localPosition(places[i]);
            wheels[i] = w->AddComponent<WheelCollider>();
            wheels[i]->set_radius(0.4f);
        }
    }
    void SetAll(float motor, float brake) {
        for (auto* w : wheels) w->set_motorTorque(motor), w->set_brakeTorque(brake);
    }
    float ForwardSpeed() const { return Vector3::Dot(rb->velocity(), car->transform()->forward()); }

    GameObject* car = nullptr;
    Rigidbody* rb = nullptr;
    WheelCollider* wheels[4] = {};
};

TEST_F(PhysicsWheelTest, CarSettlesOnItsSprings) {
    Run(3.0f);
    for (auto* w : wheels) {
        EXPECT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, 1500 * 9.81f / 4, 1500 * 9.81f / 4 * 0.1f);
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, 0.4f, 0.02f);  // the wheel stands on the ground
    }
    // Target position 0.5 of 0.3 m travel: the wheel tops sit 0.15 m above the wheel centres.
    EXPECT_NEAR(car->transform()->position().y, 0.4f + 0.15f, 0.03f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    EXPECT_LT(Quaternion::Angle(car->transform()->rotation(), Quaternion::identity()), 1.0f);
}

TEST_F(PhysicsWheelTest, AcceleratesBrakesAndTurns) {
    Run(2.0f);
    SetAll(400, 0);
    Run(3.0f);
    float speed = ForwardSpeed();
    EXPECT_GT(speed, 5.0f);
    EXPECT_GT(wheels[0]->rpm(), 50.0f);
    EXPECT_GT(car->transform()->position().z, 5.0f);

    SetAll(0, 3000);
    Run(3.0f);
    EXPECT_NEAR(ForwardSpeed(), 0.0f, 0.1f);

    SetAll(400, 0);
    wheels[0]->set_steerAngle(25);
    wheels[1]->set_steerAngle(25);
    Run(4.0f);
    float yaw = car->transform()->eulerAngles().y;
    EXPECT_GT(yaw, 20.0f);  // a positive steer angle turns right (clockwise from above)
    EXPECT_LT(yaw, 300.0f);
}

// A car at rest on its wheels falls asleep like any other body, its wheels still on the ground.
// A motor wakes it; so do losing a wheel and losing the ground under its wheels.
TEST_F(PhysicsWheelTest, ACarAtRestSleepsOnItsWheelsUntilSomethingChanges) {
    struct Case {
        const char* what;
        std::function<void(GameObject* deck)> change;
        std::function<bool()> followed;  // the car did what the change asks
    };
    const Case cases[] = {
        {"a motor drives the wheels", [this](GameObject*) { SetAll(400, 0); },
         [this] { return car->transform()->position().z > 1.0f; }},
        {"a wheel is taken off", [this](GameObject*) { Object::DestroyImmediate(wheels[0]->gameObject()); },
         [this] { return Quaternion::Angle(car->transform()->rotation(), Quaternion::identity()) > 2.0f; }},
        {"the deck under the wheels goes", [](GameObject* deck) { Object::DestroyImmediate(deck); },
         [this] { return car->transform()->position().y < 1.0f; }},
    };
    for (const Case& c : cases) {
        engine().Reset();
        SetUp();
        // The car stands on a deck 3 m above the ground.
        GameObject* deck = MakeBox("Deck", Vector3(0, 2.5f, 0), Vector3(6, 1, 8));
        car->transform()->set_position(Vector3(0, 4.0f, 0));
        Run(5.0f);
        ASSERT_TRUE(rb->IsSleeping()) << c.what;
        for (auto* w : wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit)) << c.what << ": asleep, still on the ground";
            EXPECT_EQ(hit.collider, deck->GetComponent<BoxCollider>()) << c.what;
        }
        const Vector3 before = car->transform()->position();
        Run(1.0f);
        EXPECT_EQ(car->transform()->position(), before) << c.what << ": asleep, it stays put";
        c.change(deck);
        Run(2.0f);
        EXPECT_TRUE(c.followed()) << c.what;
    }
}

// Wheels carry the body they are under now: moved to another car they lift it and share its weight;
// when that car's body goes, they carry nothing.
TEST_F(PhysicsWheelTest, WheelsCarryTheBodyTheyAreUnderNow) {
    GameObject* other = MakeBox("Other", Vector3(10.0f, 1.0f, 0.0f), Vector3(2.0f, 0.6f, 4.0f), 1000.0f);
    Run(2.0f);
    EXPECT_NEAR(car->transform()->position().y, 0.55f, 0.03f);
    const Vector3 places[4] = {{-0.9f, -0.6f, 1.4f}, {0.9f, -0.6f, 1.4f}, {-0.9f, -0.6f, -1.4f}, {0.9f, -0.6f, -1.4f}};
    other->transform()->set_position(Vector3(10.0f, 1.3f, 0.0f));
    for (int i = 0; i < 4; ++i) {
        wheels[i]->transform()->SetParent(other->transform(), false);
        wheels[i]->transform()->set_localPosition(places[i]);
    }
    Run(3.0f);
    // The wheel tops sit 0.15 m above the wheel centres, 0.6 m below the box's centre.
    EXPECT_NEAR(other->transform()->position().y, 0.4f + 0.15f + 0.6f, 0.03f);
    EXPECT_LT(car->transform()->position().y, 0.0f) << "the first car rests on its box";
    for (auto* w : wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 1000 * 9.81f / 4 * 0.1f);
    }
    Object::DestroyImmediate(other->GetComponent<Rigidbody>());
    Run(0.5f);
    for (auto* w : wheels) EXPECT_FALSE(w->isGrounded());
}

// Each wheel stands on what lies under it alone: a pad, a crate that is a body of its own, or the
// ground through a trigger volume; a second car beside the first stands on its own pads.
TEST_F(PhysicsWheelTest, EachWheelStandsOnWhatLiesUnderItself) {
    const Vector3 places[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
    GameObject* pad = MakeBox("Pad", Vector3(places[0].x, 0.1f, places[0].z), Vector3(1, 0.2f, 1));
    GameObject* mist = MakeBox("Mist", Vector3(places[1].x, 0.5f, places[1].z), Vector3(1, 1, 1));
    mist->GetComponent<BoxCollider>()->set_isTrigger(true);
    GameObject* crate = MakeBox("Crate", Vector3(places[2].x, 0.15f, places[2].z), Vector3(1, 0.3f, 1), 400.0f);
    GameObject* ground = GameObject::Find("Ground");
    ASSERT_NE(ground, nullptr);
    // The second car, 3 m to the side, on a raised deck.
    GameObject* deck = MakeBox("Deck", Vector3(3.0f, 0.25f, 0.0f), Vector3(2.6f, 0.5f, 4.6f));
    GameObject* second = GameObject::Create("Second");
    second->transform()->set_position(Vector3(3.0f, 1.5f, 0));
    auto* secondBox = second->AddComponent<BoxCollider>();
    secondBox->set_size(Vector3(2, 0.6f, 4));
    secondBox->set_center(Vector3(0, 0.6f, 0));
    second->AddComponent<Rigidbody>()->set_mass(1500);
    WheelCollider* secondWheels[4] = {};
    for (int i = 0; i < 4; ++i) {
        GameObject* w = GameObject::Create("SecondWheel" + std::to_string(i));
        w->transform()->SetParent(second->transform(), false);
        w->transform()->set_localPosition(places[i]);
        secondWheels[i] = w->AddComponent<WheelCollider>();
        secondWheels[i]->set_radius(0.4f);
    }
    Run(3.0f);
    struct Expect {
        WheelCollider* wheel;
        GameObject* under;
        float top;
    };
    const Expect expected[] = {{wheels[0], pad, 0.2f},         {wheels[1], ground, 0.0f},       {wheels[2], crate, 0.3f},
                               {wheels[3], ground, 0.0f},      {secondWheels[0], deck, 0.5f},  {secondWheels[1], deck, 0.5f},
                               {secondWheels[2], deck, 0.5f},  {secondWheels[3], deck, 0.5f}};
    for (const Expect& e : expected) {
        WheelHit hit;
        ASSERT_TRUE(e.wheel->GetGroundHit(hit)) << e.wheel->gameObject()->name();
        EXPECT_EQ(hit.collider, e.under->GetComponent<BoxCollider>()) << e.wheel->gameObject()->name();
        EXPECT_NEAR(hit.point.y, e.top, 0.02f) << e.wheel->gameObject()->name();
        // The same place a ray down from the wheel's top finds.
        RaycastHit ray;
        const Vector3 top = e.wheel->transform()->TransformPoint(e.wheel->center());
        ASSERT_TRUE(Physics::Raycast(top, -e.wheel->transform()->up(), ray, e.wheel->suspensionDistance() + e.wheel->radius(),
                                     Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
            << e.wheel->gameObject()->name();
        EXPECT_NEAR(ray.distance(), Vector3::Distance(top, hit.point), 0.01f) << e.wheel->gameObject()->name();
    }
}

// Wheels of one car on layers that see different things each find what their own layer sees: a
// pad on a layer the first front wheel ignores is under both front wheels.
TEST_F(PhysicsWheelTest, EachWheelSeesWhatItsOwnLayerSees) {
    Physics::IgnoreLayerCollision(9, 10);
    wheels[0]->gameObject()->set_layer(9);
    GameObject* pad = MakeBox("Pad", Vector3(0, 0.1f, 1.4f), Vector3(3, 0.2f, 1));
    pad->set_layer(10);
    Run(3.0f);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, GameObject::Find("Ground")->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, 0.0f, 0.02f);
    ASSERT_TRUE(wheels[1]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, pad->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, 0.2f, 0.02f);
}

// A wheel's centre (what the roll stabilisation reads) is its world pose's position to the bit after
// every change above or below the car's body, each read once before the change.
TEST_F(PhysicsWheelTest, AWheelsCentreIsItsPosesPositionAfterEveryMove) {
    GameObject* axle = GameObject::Create("Axle");
    axle->transform()->SetParent(car->transform(), false);
    axle->transform()->set_localPosition(Vector3(0.0f, 0.1f, 1.4f));
    WheelCollider* w = wheels[0];
    w->transform()->SetParent(axle->transform(), false);
    w->transform()->set_localPosition(Vector3(-0.9f, -0.1f, 0.0f));
    w->set_center(Vector3(0.03f, 0.05f, -0.02f));
    GameObject* other = MakeBox("Other", Vector3(8.0f, 1.0f, 0.0f), Vector3(2.0f, 0.6f, 4.0f), 1000.0f);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"the car steps on its springs", [this] { Run(0.2f); }},
        {"the car is put elsewhere", [this] { car->transform()->SetPositionAndRotation(Vector3(3.0f, 1.2f, -2.0f), Quaternion::Euler(2.0f, 40.0f, -3.0f)); }},
        {"the axle turns on the car", [axle] { axle->transform()->set_localRotation(Quaternion::Euler(0.0f, 12.0f, 0.0f)); }},
        {"the wheel moves on the axle", [w] { w->transform()->set_localPosition(Vector3(-0.95f, -0.12f, 0.05f)); }},
        {"the centre changes", [w] { w->set_center(Vector3(-0.01f, 0.08f, 0.0f)); }},
        {"the axle is scaled", [axle] { axle->transform()->set_localScale(Vector3(1.0f, 1.3f, 0.9f)); }},
        {"the car steps on again", [this] { Run(0.2f); }},
        {"the wheel goes under another body", [w, other] { w->transform()->SetParent(other->transform(), false); }},
        {"that body steps on", [this] { Run(0.2f); }},
        {"that body goes", [other] { Object::DestroyImmediate(other->GetComponent<Rigidbody>()); }},
    };
    Run(0.5f);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        (void)w->WorldCentre();
        c.make();
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        const Vector3 centre = w->WorldCentre();
        EXPECT_EQ(centre.x, pos.x);
        EXPECT_EQ(centre.y, pos.y);
        EXPECT_EQ(centre.z, pos.z);
    }
}

// A body hinged to the body it sits under (a turret on its hull) keeps its place on it while the
// outer one moves, whichever of the two joined the world first.
TEST_F(PhysicsJointTest, ABodyHingedUnderAMovingBodyStaysOnIt) {
    Physics::set_gravity(Vector3::zero());
    for (bool innerFirst : {true, false}) {
        SCOPED_TRACE(innerFirst ? "inner body joined first" : "outer body joined first");
        GameObject* hull = MakeBox("Hull", Vector3(0, 0, 0), Vector3(3, 1, 6));
        GameObject* turret = MakeBox("Turret", Vector3::zero(), Vector3(2, 0.8f, 2));
        turret->transform()->SetParent(hull->transform(), false);
        turret->transform()->set_localPosition(Vector3(0, 1.0f, -0.3f));
        Rigidbody* inner = nullptr;
        if (innerFirst) inner = turret->AddComponent<Rigidbody>();
        Frame();
        auto* outer = hull->AddComponent<Rigidbody>();
        outer->set_mass(10000.0f);
        if (!innerFirst) {
            Frame();
            inner = turret->AddComponent<Rigidbody>();
        }
        inner->set_mass(500.0f);
        auto* hinge = turret->AddComponent<HingeJoint>();
        hinge->set_connectedBody(outer);
        hinge->set_axis(Vector3::up());
        Frame();
        outer->set_velocity(Vector3(0, 0, 10.0f));
        Run(2.0f);
        EXPECT_GT(hull->transform()->position().z, 15.0f);
        EXPECT_LT((turret->transform()->localPosition() - Vector3(0, 1.0f, -0.3f)).magnitude(), 0.02f);
        Object::DestroyImmediate(hull);
    }
}

// A limb of three parts nested like a ragdoll's bones (hips, thigh, shin), each jointed to the part
// above it, falls onto the ground: every part's transform stays on its own body at every step, whichever
// order the bodies joined the world in, and the limb comes to rest on the ground, not in it.
struct LimbCase {
    const char* what;
    bool innerFirst;
    bool hinges;
};
class NestedLimbTable : public PhysicsJointTest, public ::testing::WithParamInterface<LimbCase> {};

TEST_P(NestedLimbTable, EachPartStaysOnItsBodyAndTheLimbRestsOnTheGround) {
    MakeGround();
    GameObject* parts[3];
    const Vector3 sizes[3] = {{0.4f, 0.3f, 0.3f}, {0.15f, 0.5f, 0.15f}, {0.12f, 0.5f, 0.12f}};
    const float masses[3] = {14.0f, 7.0f, 6.0f};
    for (int i = 0; i < 3; ++i) {
        parts[i] = GameObject::Create(std::string("Part") + std::to_string(i));
        if (i > 0) {
            parts[i]->transform()->SetParent(parts[i - 1]->transform(), false);
            parts[i]->transform()->set_localPosition(Vector3(0, i == 1 ? -0.15f : -0.5f, 0));
        } else {
            parts[i]->transform()->set_position(Vector3(0, 3, 0));
            parts[i]->transform()->set_rotation(Quaternion::Euler(0, 0, 30));  // so it falls over
        }
        auto* box = parts[i]->AddComponent<BoxCollider>();
        box->set_size(sizes[i]);
        box->set_center(Vector3(0, i == 0 ? 0.0f : -sizes[i].y * 0.5f, 0));
    }
    Rigidbody* bodies[3] = {};
    for (int k = 0; k < 3; ++k) {
        const int i = GetParam().innerFirst ? 2 - k : k;
        bodies[i] = parts[i]->AddComponent<Rigidbody>();
        bodies[i]->set_mass(masses[i]);
        Frame();
    }
    for (int i = 1; i < 3; ++i) {
        Joint* joint = GetParam().hinges ? static_cast<Joint*>(parts[i]->AddComponent<HingeJoint>())
                                         : static_cast<Joint*>(parts[i]->AddComponent<CharacterJoint>());
        joint->set_connectedBody(bodies[i - 1]);
    }
    float worstGap = 0.0f;
    for (int step = 0; step < 400; ++step) {
        Frame();
        for (int i = 0; i < 3; ++i) worstGap = std::max(worstGap, (parts[i]->transform()->position() - bodies[i]->position()).magnitude());
    }
    EXPECT_LT(worstGap, 1e-4f) << "a part's transform left its body";
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(parts[i]->transform()->TransformPoint(Vector3(0, i == 0 ? 0.0f : -sizes[i].y * 0.5f, 0)).y, 0.0f) << parts[i]->name() << " lies on the ground";
        EXPECT_LT(bodies[i]->velocity().magnitude(), 0.1f) << parts[i]->name() << " is at rest, at " << parts[i]->transform()->position().y;
    }
}
INSTANTIATE_TEST_SUITE_P(Orders, NestedLimbTable,
                         ::testing::Values(LimbCase{"CharacterInnerFirst", true, false}, LimbCase{"CharacterOuterFirst", false, false},
                                           LimbCase{"HingeInnerFirst", true, true}),
                         [](const ::testing::TestParamInfo<LimbCase>& i) { return std::string(i.param.what); });

}  // namespace
