// Colliders follow the transforms above them: whatever moves, the next step or query sees it.
#include <functional>
#include <string>

#include "tests/platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_test;

namespace {

class MovedColliderTest : public testing_support::EngineTest {
protected:
    // A static unit box three levels down: grandparent at the origin, the box at z = 10.
    void SetUp() override {
        EngineTest::SetUp();
        grandparent = GameObject::Create("grandparent")->transform();
        parent = GameObject::Create("parent")->transform();
        parent->SetParent(grandparent);
        box = MakeBox("box", Vector3(0, 0, 10), Vector3::one());
        box->transform()->SetParent(parent);
        Frame();
    }
    // Distance along +z from the origin to the box's near face, or -1 without a hit.
    static float HitAlongZ(float x = 0.0f) {
        RaycastHit hit;
        return Physics::Raycast(Vector3(x, 0, 0), Vector3::forward(), hit, 100.0f) ? hit.distance() : -1.0f;
    }

public:
    Transform* grandparent = nullptr;
    Transform* parent = nullptr;
    GameObject* box = nullptr;
};

// Something moves the box from above after a step; the first query after that must see it.
TEST_F(MovedColliderTest, QueryAfterAMoveAboveSeesTheColliderWhereItIsNow) {
    struct Case {
        const char* what;
        std::function<void(MovedColliderTest&)> move;
        float expected;  // distance to the near face along the ray at x = 0
    };
    const Case cases[] = {
        {"grandparent moved", [](MovedColliderTest& t) { t.grandparent->set_position(Vector3(0, 0, 5)); }, 14.5f},
        {"grandparent turned", [](MovedColliderTest& t) { t.grandparent->set_rotation(Quaternion::Euler(0, 90, 0)); }, -1.0f},
        {"grandparent scaled", [](MovedColliderTest& t) { t.grandparent->set_localScale(Vector3(2, 2, 2)); }, 19.0f},
        {"parent moved into a new grandparent that then moves",
         [](MovedColliderTest& t) {
             Transform* other = GameObject::Create("other")->transform();
             t.parent->SetParent(other);
             other->set_position(Vector3(0, 0, -4));
         },
         5.5f},
        {"box taken out of its tree and the old tree moved",
         [](MovedColliderTest& t) {
             t.box->transform()->SetParent(nullptr);
             t.grandparent->set_position(Vector3(0, 0, 30));
         },
         9.5f},
    };
    for (const Case& c : cases) {
        engine().Reset();
        SetUp();
        ASSERT_NEAR(HitAlongZ(), 9.5f, 1e-3f) << c.what;
        Frame();  // the move below comes before the first query after this step
        c.move(*this);
        float d = HitAlongZ();
        if (c.expected < 0)
            EXPECT_LT(d, 0.0f) << c.what;
        else
            EXPECT_NEAR(d, c.expected, 1e-3f) << c.what;
        // And it stays right through the steps that follow.
        Frame();
        d = HitAlongZ();
        if (c.expected < 0)
            EXPECT_LT(d, 0.0f) << c.what;
        else
            EXPECT_NEAR(d, c.expected, 1e-3f) << c.what;
    }
}

TEST_F(MovedColliderTest, MovesBetweenStepsReachTheWorldAtTheNextStep) {
    grandparent->set_position(Vector3(0, 0, 20));
    Frame();
    EXPECT_NEAR(HitAlongZ(), 29.5f, 1e-3f);
    // A body falling onto a moved static box lands on it where it is now.
    Transform* moving = GameObject::Create("moving")->transform();
    GameObject* floor = MakeBox("floor", Vector3(0, -0.5f, 0), Vector3(4, 1, 4));
    floor->transform()->SetParent(moving);
    Frame();
    moving->set_position(Vector3(50, 0, 0));
    GameObject* ball = MakeBox("ball", Vector3(50, 2, 0), Vector3::one(), 1.0f);
    Run(2.0f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(MovedColliderTest, MovedCollidersDestroyedOrDisabledBeforeTheStepAreLeftAlone) {
    GameObject* second = MakeBox("second", Vector3(3, 0, 10), Vector3::one());
    second->transform()->SetParent(parent);
    Frame();
    grandparent->set_position(Vector3(0, 0, 1));  // both on the moved list now
    Object::DestroyImmediate(box);
    second->GetComponent<BoxCollider>()->set_enabled(false);
    EXPECT_LT(HitAlongZ(), 0.0f);
    EXPECT_LT(HitAlongZ(3.0f), 0.0f);
    second->GetComponent<BoxCollider>()->set_enabled(true);
    EXPECT_NEAR(HitAlongZ(3.0f), 10.5f, 1e-3f);
    Frame();
    EXPECT_NEAR(HitAlongZ(3.0f), 10.5f, 1e-3f);
}

// A collider that joined the world on its own and is then put under a body (a pooled copy taken out
// and parented to a car) belongs to that body: it meets other triggers and goes where the body goes.
// Taken out again, it is on its own once more.
TEST_F(MovedColliderTest, ACollidersBodyIsTheOneAboveItAfterAChangeOfParent) {
    GameObject* car = MakeBox("car", Vector3(0, 0.5f, -20), Vector3(2, 1, 4), 1.0f);
    car->GetComponent<Rigidbody>()->set_useGravity(false);
    GameObject* seat = GameObject::Create("seat");
    auto* seatTrigger = seat->AddComponent<SphereCollider>();
    seatTrigger->set_isTrigger(true);
    seatTrigger->set_radius(0.3f);
    GameObject* point = GameObject::Create("point");
    point->transform()->set_position(Vector3(0, 0.5f, 0));
    auto* pointTrigger = point->AddComponent<SphereCollider>();
    pointTrigger->set_isTrigger(true);
    pointTrigger->set_radius(2.0f);
    auto* seen = point->AddComponent<Recorder>();
    Frame();
    ASSERT_EQ(seatTrigger->attachedRigidbody(), nullptr);

    seat->transform()->SetParent(car->transform(), false);
    EXPECT_EQ(seatTrigger->attachedRigidbody(), car->GetComponent<Rigidbody>());
    car->GetComponent<Rigidbody>()->set_velocity(Vector3(0, 0, 20));
    Run(1.5f);
    int entered = 0;
    for (const auto& e : seen->events) entered += e.kind == "TriggerEnter" && e.other == seatTrigger;
    EXPECT_EQ(entered, 1) << "the seat went through the point with its car";

    seat->transform()->SetParent(nullptr);
    EXPECT_EQ(seatTrigger->attachedRigidbody(), nullptr);
}

}  // namespace

namespace {

// A box resized again and again (a sensor that grows with speed) is seen at its new size and centre
// by the next query each time, and the pairs it had are worked out again.
TEST_F(MovedColliderTest, AResizedBoxIsSeenAtItsNewSizeEveryTime) {
    auto* collider = box->GetComponent<BoxCollider>();
    ASSERT_NE(collider, nullptr);
    struct Case {
        Vector3 size, center;
        float expected;  // distance to the near face along the ray at x = 0
    };
    const Case cases[] = {
        {Vector3(1, 1, 5), Vector3::zero(), 7.5f},
        {Vector3(1, 1, 1), Vector3::zero(), 9.5f},
        {Vector3(1, 1, 1), Vector3(0, 0, -3), 6.5f},
        {Vector3(0.2f, 0.2f, 0.2f), Vector3::zero(), 9.9f},
    };
    for (const Case& c : cases) {
        collider->set_size(c.size);
        collider->set_center(c.center);
        EXPECT_NEAR(HitAlongZ(), c.expected, 1e-3f) << c.size.z << " " << c.center.z;
        Frame();
        EXPECT_NEAR(HitAlongZ(), c.expected, 1e-3f) << "after a step";
    }
    // Narrower than the ray's offset: missed.
    collider->set_size(Vector3(0.2f, 0.2f, 0.2f));
    EXPECT_LT(HitAlongZ(0.3f), 0.0f);
    collider->set_size(Vector3(1, 1, 1));
    EXPECT_NEAR(HitAlongZ(0.3f), 9.5f, 1e-3f);
}

// A capsule on a moving body whose centre moves (a rider getting off his board) is found at its new
// place, and one that grows with it at its new size, by the next query and after a step.
TEST_F(MovedColliderTest, ABodysCapsuleIsFoundWhereItsCentreAndSizeNowPutIt) {
    GameObject* person = GameObject::Create("person");
    person->transform()->set_position(Vector3(0, 0, 20));
    auto* capsule = person->AddComponent<CapsuleCollider>();
    capsule->set_radius(0.5f);
    capsule->set_height(2.0f);
    auto* body = person->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    Frame();
    box->SetActive(false);
    ASSERT_NEAR(HitAlongZ(), 19.5f, 1e-3f);
    struct Case {
        Vector3 center;
        float radius;
        float expected;
    };
    const Case cases[] = {
        {Vector3(0, 0, -4), 0.5f, 15.5f},
        {Vector3(0, 0, -4), 0.5f, 15.5f},  // set again unchanged
        {Vector3(0, 0, 2), 0.5f, 21.5f},
        {Vector3(0, 0, 2), 0.8f, 21.2f},
        {Vector3::zero(), 0.5f, 19.5f},
    };
    for (const Case& c : cases) {
        capsule->set_center(c.center);
        capsule->set_radius(c.radius);
        // A ray meets a round shape within Bullet's convex-cast tolerance (a few millimetres).
        EXPECT_NEAR(HitAlongZ(), c.expected, 5e-3f) << c.center.z << " " << c.radius;
        Frame();
        EXPECT_NEAR(HitAlongZ(), c.expected, 5e-3f) << "after a step";
    }
}

// A body's trigger box that grows and shrinks is found where it reaches each time.
TEST_F(MovedColliderTest, ABodysTriggerBoxIsFoundWhereItReachesAfterEachResize) {
    GameObject* sensor = GameObject::Create("sensor");
    sensor->transform()->set_position(Vector3(0, 0, 5));
    auto* volume = sensor->AddComponent<BoxCollider>();
    volume->set_isTrigger(true);
    volume->set_size(Vector3(1, 1, 1));
    auto* body = sensor->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    Frame();
    volume->set_size(Vector3(1, 1, 9));  // reaches z = 9.5, inside the box at 10
    Frame();
    EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0, 8.0f), 0.1f, Physics::AllLayers, QueryTriggerInteraction::Collide));
    volume->set_size(Vector3(1, 1, 1));
    Frame();
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 0, 8.0f), 0.1f, Physics::AllLayers, QueryTriggerInteraction::Collide));
    EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0, 5.2f), 0.1f, Physics::AllLayers, QueryTriggerInteraction::Collide));
}

}  // namespace

namespace {

// A body's child collider moved and then its body moved, both before the next step: the body's
// move gives the child the body's change number, so only the transforms between the two tell
// that the child moved on the body. A child moved on a body that stays where it is is found too.
class ChildColliderOfAMovedBodyTest : public testing_support::EngineTest {};

TEST_F(ChildColliderOfAMovedBodyTest, TheCompoundTakesTheChildsNewPlaceAsWellAsTheBodys) {
    struct Case {
        const char* what;
        bool kinematic;
        bool throughMiddle;  // the transform between child and body moves, not the child itself
        bool bodyFirst;
        bool bodyMoves = true;
    };
    const Case cases[] = {
        {"kinematic body: child, then body", true, false, false},
        {"dynamic body: child, then body", false, false, false},
        {"kinematic body: the transform between, then body", true, true, false},
        {"dynamic body: the transform between, then body", false, true, false},
        {"kinematic body: body, then child", true, false, true},
        {"kinematic body standing: child", true, false, false, false},
        {"dynamic body standing: child", false, false, false, false},
        {"dynamic body standing: the transform between", false, true, false, false},
    };
    for (const Case& c : cases) {
        engine().Reset();
        Physics::set_gravity(Vector3::zero());
        GameObject* body = GameObject::Create("body");
        body->AddComponent<BoxCollider>()->set_size(Vector3(0.5f, 0.5f, 0.5f));
        Transform* middle = GameObject::Create("middle")->transform();
        middle->SetParent(body->transform(), false);
        GameObject* part = GameObject::Create("part");
        part->transform()->SetParent(middle, false);
        part->transform()->set_localPosition(Vector3(0, 0, 2));
        part->AddComponent<BoxCollider>();
        body->AddComponent<Rigidbody>()->set_isKinematic(c.kinematic);
        Frame();
        // The body moves alone once, so at this sync the child's number is the body's.
        body->transform()->set_position(Vector3(10, 0, 0));
        Frame();

        auto moveChild = [&] {
            if (c.throughMiddle)
                middle->set_localPosition(Vector3(0, 0, 4));
            else
                part->transform()->set_localPosition(Vector3(0, 0, 6));
        };
        if (!c.bodyFirst) moveChild();
        const float x = c.bodyMoves ? 20.0f : 10.0f;
        if (c.bodyMoves) body->transform()->set_position(Vector3(x, 0, 0));
        if (c.bodyFirst) moveChild();

        for (const char* when : {"first query", "after a step"}) {
            RaycastHit hit;
            EXPECT_TRUE(Physics::Raycast(Vector3(x, 5, 6), Vector3::down(), hit, 10.0f)) << c.what << ", " << when;
            EXPECT_EQ(hit.collider(), part->GetComponent<BoxCollider>()) << c.what << ", " << when;
            EXPECT_NEAR(hit.distance(), 4.5f, 1e-3f) << c.what << ", " << when;
            EXPECT_FALSE(Physics::Raycast(Vector3(x, 5, 2), Vector3::down(), 10.0f)) << c.what << ", " << when << ": the old place";
            Frame();
        }
    }
}

}  // namespace
