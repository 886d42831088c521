// Copies of physical objects take over every setting and none of the simulation state.
#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Instantiate.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace {

using namespace platform;
using namespace physics_test;

class PhysicsCopyTest : public testing_support::EngineTest {};

// Sets each value on a template and reads it back from the copy. No step is run, so the values can
// only have come across by copying. A new setting is covered once it has a line in both halves.
TEST_F(PhysicsCopyTest, CopyTakesOverEveryRigidBodyAndColliderSetting) {
    GameObject* tpl = GameObject::CreateTemplate("Crate");
    auto* rb = tpl->AddComponent<Rigidbody>();
    rb->set_mass(12.0f);
    rb->set_drag(0.3f);
    rb->set_angularDrag(0.7f);
    rb->set_useGravity(false);
    rb->set_isKinematic(true);
    rb->set_detectCollisions(false);
    rb->set_constraints(RigidbodyConstraints::FreezeRotationX);
    rb->set_collisionDetectionMode(CollisionDetectionMode::Continuous);
    rb->set_interpolation(RigidbodyInterpolation::Interpolate);
    rb->set_maxAngularVelocity(3.0f);
    rb->set_sleepThreshold(0.2f);
    // This and the inertia below are set by hand before the collider exists, and must survive both
    // its arrival and the copying. Worked out from the box, a mass of 12 and a size of 2 x 1 x 3
    // would give an inertia of (10, 13, 5), not (2, 3, 4).
    rb->set_centerOfMass(Vector3(0, -0.5f, 0));
    rb->set_inertiaTensor(Vector3(2, 3, 4));
    auto* box = tpl->AddComponent<BoxCollider>();
    box->set_size(Vector3(2, 1, 3));
    box->set_center(Vector3(0, 0.5f, 0));
    box->set_isTrigger(true);
    box->set_contactOffset(0.05f);
    auto ice = std::make_shared<PhysicMaterial>("Ice");
    box->set_sharedMaterial(ice);

    GameObject* copy = Instantiate(tpl);
    auto* crb = copy->GetComponent<Rigidbody>();
    auto* cbox = copy->GetComponent<BoxCollider>();
    // Stops the test here when a component was not copied, before the pointer is used.
    ASSERT_NE(crb, nullptr);
    ASSERT_NE(cbox, nullptr);
    EXPECT_FLOAT_EQ(crb->mass(), 12.0f);
    EXPECT_FLOAT_EQ(crb->drag(), 0.3f);
    EXPECT_FLOAT_EQ(crb->angularDrag(), 0.7f);
    EXPECT_FALSE(crb->useGravity());
    EXPECT_TRUE(crb->isKinematic());
    EXPECT_FALSE(crb->detectCollisions());
    EXPECT_EQ(crb->constraints(), RigidbodyConstraints::FreezeRotationX);
    EXPECT_EQ(crb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
    EXPECT_EQ(crb->interpolation(), RigidbodyInterpolation::Interpolate);
    EXPECT_FLOAT_EQ(crb->maxAngularVelocity(), 3.0f);
    EXPECT_FLOAT_EQ(crb->sleepThreshold(), 0.2f);
    EXPECT_EQ(crb->centerOfMass(), Vector3(0, -0.5f, 0));
    EXPECT_EQ(crb->inertiaTensor(), Vector3(2, 3, 4));
    EXPECT_EQ(cbox->size(), Vector3(2, 1, 3));
    EXPECT_EQ(cbox->center(), Vector3(0, 0.5f, 0));
    EXPECT_TRUE(cbox->isTrigger());
    EXPECT_FLOAT_EQ(cbox->contactOffset(), 0.05f);
    // The same material object, not a copy of it: both colliders share it.
    EXPECT_EQ(cbox->sharedMaterial(), ice);
}

// The anchor is not part of what is copied, so the copied joint must stay linked to the original
// anchor body.
TEST_F(PhysicsCopyTest, CopyOfAJointKeepsItsSettingsAndLinkToAnOutsideBody) {
    GameObject* anchor = MakeBox("Anchor", Vector3(0, 5, 0), Vector3::one(), 1.0f);
    GameObject* door = MakeBox("Door", Vector3(1, 5, 0), Vector3::one(), 1.0f);
    auto* hinge = door->AddComponent<HingeJoint>();
    hinge->set_connectedBody(anchor->GetComponent<Rigidbody>());
    // Half a metre to the left of the door's centre at x = 1 is x = 0.5, the face where door and
    // anchor box meet.
    hinge->set_anchor(Vector3(-0.5f, 0, 0));
    hinge->set_axis(Vector3::up());
    hinge->set_breakForce(500.0f);
    hinge->set_breakTorque(250.0f);
    hinge->set_enableCollision(true);
    hinge->set_useLimits(true);
    hinge->set_limits(JointLimits{-30.0f, 60.0f});
    // Lets the original joint take part in a step first, so that it has simulation state which the
    // copy must not take over.
    Frame();

    // Copying from the component gives back the matching component on the new object, so the
    // settings can be read from it directly.
    auto* copy = Instantiate(hinge);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->connectedBody(), anchor->GetComponent<Rigidbody>());
    EXPECT_EQ(copy->anchor(), Vector3(-0.5f, 0, 0));
    EXPECT_EQ(copy->axis(), Vector3::up());
    EXPECT_FLOAT_EQ(copy->breakForce(), 500.0f);
    EXPECT_FLOAT_EQ(copy->breakTorque(), 250.0f);
    EXPECT_TRUE(copy->enableCollision());
    EXPECT_TRUE(copy->useLimits());
    EXPECT_FLOAT_EQ(copy->limits().max, 60.0f);
    EXPECT_FLOAT_EQ(copy->angle(), 0.0f);  // no constraint of its own before it joins a step
}

TEST_F(PhysicsCopyTest, CopyOfAWheelTakesItsSettingsButNotItsGroundContact) {
    MakeGround();
    // The wheel sits at the car's origin, 0.6 up, and reaches down 0.2 of suspension plus 0.3 of
    // radius, to 0.1 above the ground. Falling that far takes about 0.14 s, within the 0.2 s run
    // below.
    GameObject* car = MakeBox("Car", Vector3(0, 0.6f, 0), Vector3(1, 0.2f, 2), 100.0f);
    GameObject* wheelObject = GameObject::Create("Wheel");
    wheelObject->transform()->SetParent(car->transform(), false);
    auto* wheel = wheelObject->AddComponent<WheelCollider>();
    wheel->set_radius(0.3f);
    wheel->set_suspensionDistance(0.2f);
    wheel->set_mass(15.0f);
    wheel->set_wheelDampingRate(0.5f);
    wheel->set_suspensionSpring(JointSpring{20000.0f, 3000.0f, 0.4f});
    // The two curves differ in each field, so a copy that swapped them would show: stiffness is
    // 2.0 here and 0.5 sideways, the extremum value 1.5 here and 1.2 sideways.
    wheel->set_forwardFriction(WheelFrictionCurve{0.3f, 1.5f, 0.7f, 0.6f, 2.0f});
    wheel->set_sidewaysFriction(WheelFrictionCurve{0.1f, 1.2f, 0.4f, 0.7f, 0.5f});
    wheel->set_brakeTorque(10.0f);
    wheel->set_steerAngle(15.0f);
    Run(0.2f);
    // The original has to touch the ground, or a copy without contact would prove nothing.
    ASSERT_TRUE(wheel->isGrounded());

    GameObject* carCopy = Instantiate(car, Vector3(50, 30, 0), Quaternion::identity());
    // The wheel is on a child of the car, so it is looked for below the copied root.
    auto* copy = carCopy->GetComponentInChildren<WheelCollider>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isGrounded());  // in the air, and not yet stepped
    WheelHit hit;
    // Must agree with isGrounded: a hit here would be the original wheel's contact carried over.
    EXPECT_FALSE(copy->GetGroundHit(hit));
    EXPECT_FLOAT_EQ(copy->radius(), 0.3f);
    EXPECT_FLOAT_EQ(copy->suspensionDistance(), 0.2f);
    EXPECT_FLOAT_EQ(copy->mass(), 15.0f);
    EXPECT_FLOAT_EQ(copy->wheelDampingRate(), 0.5f);
    EXPECT_FLOAT_EQ(copy->suspensionSpring().spring, 20000.0f);
    EXPECT_FLOAT_EQ(copy->forwardFriction().stiffness, 2.0f);
    EXPECT_FLOAT_EQ(copy->sidewaysFriction().extremumValue, 1.2f);
    EXPECT_FLOAT_EQ(copy->brakeTorque(), 10.0f);
    EXPECT_FLOAT_EQ(copy->steerAngle(), 15.0f);
}

}  // namespace
