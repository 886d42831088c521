// Triggers of boxes, spheres and capsules tell touching from a near miss exactly, whatever the two
// shapes and their turns, and name the very collider of a body they touch.
#include "tests/platform/physics/PhysicsTestSupport.h"

#include <cmath>
#include <functional>
#include <ostream>

using namespace platform;
using namespace physics_test;

namespace {

class PhysicsTriggerShapeTest : public testing_support::EngineTest {};

// One collider on an object, set up by `make`.
using Maker = std::function<void(GameObject*)>;

Maker Box(Vector3 size) {
    return [size](GameObject* go) { go->AddComponent<BoxCollider>()->set_size(size); };
}
Maker Sphere(float radius) {
    return [radius](GameObject* go) { go->AddComponent<SphereCollider>()->set_radius(radius); };
}
Maker Capsule(float radius, float height, int direction) {
    return [=](GameObject* go) {
        auto* c = go->AddComponent<CapsuleCollider>();
        c->set_radius(radius);
        c->set_height(height);
        c->set_direction(direction);
    };
}

struct ShapeCase {
    const char* name;
    Maker trigger;
    Vector3 triggerEuler;
    Maker body;
    Vector3 bodyEuler;
    Vector3 direction;  // the body is placed along it, at `reach` (where the two just touch) and a little off
    float reach;
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

const float kDiagonal = std::sqrt(0.5f);  // a unit box turned 45 degrees reaches this far

class TriggerShapes : public PhysicsTriggerShapeTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(TriggerShapes, TouchingEntersAndANearMissDoesNot) {
    const ShapeCase& c = GetParam();
    for (float off : {-0.01f, 0.01f}) {
        engine().Reset();
        GameObject* zone = GameObject::Create("Zone");
        zone->transform()->set_eulerAngles(c.triggerEuler);
        c.trigger(zone);
        zone->GetComponent<Collider>()->set_isTrigger(true);
        auto* zoneLog = zone->AddComponent<Recorder>();
        GameObject* body = GameObject::Create("Body");
        body->transform()->set_position(c.direction * (c.reach + off));
        body->transform()->set_eulerAngles(c.bodyEuler);
        c.body(body);
        auto* rb = body->AddComponent<Rigidbody>();
        rb->set_useGravity(false);
        Run(0.06f);
        EXPECT_EQ(zoneLog->Count("TriggerEnter"), off < 0 ? 1 : 0) << c.name << " at " << off;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerShapes,
    ::testing::Values(
        ShapeCase{"SphereAtATurnedBoxCorner", Box(Vector3::one()), Vector3(0, 45, 0), Sphere(0.5f), Vector3::zero(), Vector3::right(),
                  kDiagonal + 0.5f},
        ShapeCase{"TurnedBoxAtABoxFace", Box(Vector3::one()), Vector3::zero(), Box(Vector3::one()), Vector3(0, 45, 0), Vector3::right(),
                  0.5f + kDiagonal},
        // Two edges crossing at right angles: only the axis across both edges separates them.
        ShapeCase{"BoxEdgeAcrossBoxEdge", Box(Vector3::one()), Vector3(0, 0, 45), Box(Vector3::one()), Vector3(45, 0, 0), Vector3::up(),
                  2.0f * kDiagonal},
        ShapeCase{"UprightCapsuleBesideABox", Box(Vector3::one()), Vector3::zero(), Capsule(0.3f, 1.8f, 1), Vector3::zero(),
                  Vector3::right(), 0.8f},
        ShapeCase{"LyingCapsuleOnABox", Box(Vector3::one()), Vector3::zero(), Capsule(0.3f, 1.8f, 2), Vector3::zero(), Vector3::up(),
                  0.8f},
        // The capsule's end cap reaches the turned box's corner along the diagonal.
        ShapeCase{"CapsuleEndAtATurnedBoxCorner", Box(Vector3::one()), Vector3(0, 45, 0), Capsule(0.25f, 1.5f, 0), Vector3::zero(),
                  Vector3::right(), kDiagonal + 0.75f},
        ShapeCase{"SphereOnACapsuleSide", Capsule(0.3f, 2.0f, 1), Vector3::zero(), Sphere(0.4f), Vector3::zero(), Vector3::forward(),
                  0.7f},
        ShapeCase{"CrossedCapsules", Capsule(0.3f, 2.0f, 0), Vector3::zero(), Capsule(0.2f, 2.0f, 2), Vector3::zero(), Vector3::up(),
                  0.5f},
        ShapeCase{"TwoSpheres", Sphere(1.0f), Vector3::zero(), Sphere(0.5f), Vector3::zero(), Vector3(0.6f, 0.0f, 0.8f), 1.5f}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTriggerShapeTest, ABodyOfSeveralShapesIsTouchedOnlyWhereItTouches) {
    GameObject* zone = GameObject::Create("Zone");
    zone->transform()->set_position(Vector3(2.0f, 0.0f, 0.0f));
    auto* sphere = zone->AddComponent<SphereCollider>();
    sphere->set_radius(0.5f);
    sphere->set_isTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();

    GameObject* body = GameObject::Create("Body");
    body->AddComponent<Rigidbody>()->set_useGravity(false);
    body->AddComponent<BoxCollider>()->set_size(Vector3::one());
    GameObject* arm = GameObject::Create("Arm");
    arm->transform()->SetParent(body->transform(), false);
    arm->transform()->set_localPosition(Vector3(1.2f, 0.0f, 0.0f));
    auto* armBox = arm->AddComponent<BoxCollider>();
    armBox->set_size(Vector3(0.8f, 0.2f, 0.2f));
    auto* bodyLog = body->AddComponent<Recorder>();

    Run(0.06f);
    // The arm reaches to 1.6, the sphere from 1.5: the arm only.
    ASSERT_EQ(zoneLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(zoneLog->events.front().other, armBox);
    EXPECT_EQ(bodyLog->Count("TriggerEnter"), 1);  // the body's object hears for its child collider

    // Moved off: the exit, for the same collider.
    body->transform()->set_position(Vector3(-0.2f, 0.0f, 0.0f));
    Run(0.06f);
    ASSERT_EQ(zoneLog->Count("TriggerExit"), 1);
    EXPECT_EQ(zoneLog->events.back().other, armBox);
}

TEST_F(PhysicsTriggerShapeTest, TwoTriggersOnBodiesHearEachOther) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* sensorA = GameObject::Create("SensorA");
    sensorA->transform()->SetParent(a->transform(), false);
    auto* boxA = sensorA->AddComponent<BoxCollider>();
    boxA->set_isTrigger(true);
    auto* logA = sensorA->AddComponent<Recorder>();

    GameObject* b = GameObject::Create("B");
    b->transform()->set_position(Vector3(0.9f, 0.0f, 0.0f));
    b->AddComponent<Rigidbody>()->set_isKinematic(true);
    auto* capsule = b->AddComponent<CapsuleCollider>();
    capsule->set_radius(0.5f);
    capsule->set_isTrigger(true);

    Run(0.06f);
    ASSERT_EQ(logA->Count("TriggerEnter"), 1);
    EXPECT_EQ(logA->events.front().other, capsule);
    EXPECT_EQ(logA->Count("TriggerStay"), engine().Stats().physicsSteps - 1);

    // The parent moves the sensor away with it.
    a->transform()->set_position(Vector3(-0.2f, 0.0f, 0.0f));
    Run(0.06f);
    EXPECT_EQ(logA->Count("TriggerExit"), 1);
}

}  // namespace
