// A capsule and a box meet on the surfaces the player sees: a person stands on the ground on the
// round end of its capsule, a fallen limb lies along it, and neither sinks in nor slides away.
#include <cmath>
#include <string>

#include "tests/platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_test;

namespace {

class CapsuleBoxContactTest : public testing_support::EngineTest {
protected:
    static GameObject* MakeCapsule(const Vector3& at, const Vector3& euler, float mass) {
        GameObject* go = GameObject::Create("Capsule");
        go->transform()->set_position(at);
        go->transform()->set_eulerAngles(euler);
        auto* c = go->AddComponent<CapsuleCollider>();
        c->set_radius(0.3f);
        c->set_height(1.8f);
        if (mass > 0) go->AddComponent<Rigidbody>()->set_mass(mass);
        return go;
    }
};

struct RestCase {
    const char* name;
    Vector3 groundEuler;    // the ground box turned about the vertical
    Vector3 capsuleEuler;   // the capsule's axis is its local up
    Vector3 start;
    float restHeight;       // of the capsule's centre above the ground's top at y = 0
};

class CapsuleRestsOnABox : public CapsuleBoxContactTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(CapsuleRestsOnABox, AtItsRoundedSurfaceWithoutSinkingOrSliding) {
    const RestCase& c = GetParam();
    GameObject* ground = MakeGround();
    ground->transform()->set_eulerAngles(c.groundEuler);
    GameObject* capsule = MakeCapsule(c.start, c.capsuleEuler, 1.0f);
    Run(3.0f);
    const Vector3 p = capsule->transform()->position();
    EXPECT_NEAR(p.y, c.restHeight, 0.03f) << c.name;
    EXPECT_LT(Vector3::Distance(Vector3(p.x, 0, p.z), Vector3(c.start.x, 0, c.start.z)), 0.05f) << c.name;
    EXPECT_LT(capsule->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f) << c.name;
    EXPECT_LT(capsule->GetComponent<Rigidbody>()->angularVelocity().magnitude(), 0.1f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CapsuleRestsOnABox,
    ::testing::Values(RestCase{"Upright", Vector3::zero(), Vector3::zero(), Vector3(0, 1.3f, 0), 0.9f},
                      RestCase{"LyingAlongX", Vector3::zero(), Vector3(0, 0, 90), Vector3(1, 0.5f, 2), 0.3f},
                      RestCase{"LyingOnATurnedBox", Vector3(0, 30, 0), Vector3(90, 0, 0), Vector3(-2, 0.5f, 1), 0.3f},
                      // Started with its lower half in the ground: pushed out upwards, not sideways.
                      RestCase{"LyingHalfInTheGround", Vector3::zero(), Vector3(0, 0, 90), Vector3(0, 0.1f, 0), 0.3f}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

// Where a capsule first touches a fixed unit box: the place on its segment nearest the box's core
// may be either end or a point between them passing an edge, and a segment reaching into
// the core is pushed out through the nearest face. The capsule's segment runs from its local -y end.
struct TouchCase {
    const char* name;
    Vector3 at, euler;
    Vector3 point, normal;  // of the first contact; the normal points towards the capsule
    float separation;
};

class CapsuleTouchesABox : public CapsuleBoxContactTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(CapsuleTouchesABox, WhereItsSegmentComesNearest) {
    const TouchCase& c = GetParam();
    MakeBox("Block", Vector3::zero(), Vector3::one());
    GameObject* go = GameObject::Create("Capsule");
    go->transform()->set_position(c.at);
    go->transform()->set_eulerAngles(c.euler);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->set_radius(0.3f);
    capsule->set_height(1.6f);
    go->AddComponent<Rigidbody>()->set_useGravity(false);
    auto* log = go->AddComponent<Recorder>();
    Frame(0.02f);
    ASSERT_FALSE(log->collisions.empty()) << c.name;
    ASSERT_GT(log->collisions.front().contactCount(), 0) << c.name;
    const ContactPoint contact = log->collisions.front().GetContact(0);
    EXPECT_LT(Vector3::Distance(contact.point(), c.point), 0.01f) << c.name << " at " << contact.point().x << ", " << contact.point().y;
    EXPECT_GT(Vector3::Dot(contact.normal(), c.normal.normalized()), 0.999f) << c.name;
    EXPECT_NEAR(contact.separation(), c.separation, 0.01f) << c.name;
}

// The box's inner core reaches 0.46 from its centre, rounded by a margin of 0.04; the capsule's
// segment is 1 long and it reaches 0.34 from the core.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapsuleTouchesABox,
    ::testing::Values(TouchCase{"NearEndOnTop", Vector3(0, 1.295f, 0), Vector3::zero(), Vector3(0, 0.5f, 0), Vector3::up(), -0.005f},
                      TouchCase{"FarEndUnderneath", Vector3(0, -1.295f, 0), Vector3::zero(), Vector3(0, -0.5f, 0), Vector3::down(), -0.005f},
                      // Turned across the box's edge: a point between its end and its middle passes nearest,
                      // off both faces.
                      TouchCase{"AcrossAnEdge", Vector3(0.4525f, 0.9475f, 0), Vector3(0, 0, 45), Vector3(0.488f, 0.488f, 0), Vector3(1, 1, 0),
                                -0.0006f},
                      // Pushed out up through the top, from the capsule's deepest point.
                      TouchCase{"EndReachingIntoTheTop", Vector3(0, 0.9f, 0), Vector3::zero(), Vector3(0, 0.1f, 0), Vector3::up(), -0.4f}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return std::string(info.param.name); });

// The other way round: a box body falling on a capsule lying fixed on the ground stays on top of it.
TEST_F(CapsuleBoxContactTest, ABoxFallingOnAFixedCapsuleStaysOnIt) {
    MakeGround();
    MakeCapsule(Vector3(0, 0.3f, 0), Vector3(0, 0, 90), 0.0f);
    GameObject* box = MakeBox("Box", Vector3(0, 1.5f, 0), Vector3(1, 0.2f, 0.4f), 1.0f);
    Run(3.0f);
    const Vector3 p = box->transform()->position();
    EXPECT_NEAR(p.y, 0.7f, 0.03f);  // the capsule's top at 0.6, half the box's height above it
    EXPECT_LT(std::fabs(p.x) + std::fabs(p.z), 0.05f);
}

// Walking into a wall: the capsule is stopped at its radius from the wall's face.
TEST_F(CapsuleBoxContactTest, AnUprightCapsulePushedIntoAWallStopsAtItsRadius) {
    MakeGround();
    MakeBox("Wall", Vector3(2, 2, 0), Vector3(1, 4, 4));  // its face at x = 1.5
    GameObject* capsule = MakeCapsule(Vector3(0, 0.9f, 0), Vector3::zero(), 1.0f);
    auto* rb = capsule->GetComponent<Rigidbody>();
    rb->set_freezeRotation(true);
    for (int i = 0; i < 150; ++i) {
        rb->AddForce(Vector3(20, 0, 0));
        Frame(0.02f);
    }
    EXPECT_NEAR(capsule->transform()->position().x, 1.2f, 0.03f);
    EXPECT_NEAR(capsule->transform()->position().y, 0.9f, 0.03f);
}

}  // namespace
