/*
 * Builds small scenes of boxes and balls, steps the world, and checks which collision and trigger
 * messages reach the behaviours on the objects that touch, how often and in what order. A Recorder
 * or a small counting behaviour is put on the objects of interest, Run or Frame moves the
 * simulation on, and the log is then compared with the expected counts. Counts add up over a whole
 * test, so a later check includes the messages of the phases before it. Other tests watch where a
 * body ends up instead, to show that a contact held it, bounced it or was left out.
 */
#include <vector>

#include "tests/platform/physics/PhysicsTestSupport.h"

#include "platform/scene/Instantiate.h"

using namespace platform;
using namespace physics_test;

namespace {

class PhysicsContactTest : public testing_support::EngineTest {};

// One landing and one take-off, heard from both sides. The ball's log and the ground's log
// describe the same contact, so their colliders, bodies and normals must mirror each other.
TEST_F(PhysicsContactTest, EnterStayExitArriveOnceEachInOrder) {
    GameObject* ground = MakeGround();
    auto* groundLog = ground->AddComponent<Recorder>();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position(Vector3(0, 1.0f, 0));
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    auto* log = ball->AddComponent<Recorder>();
    Run(1.0f);
    ASSERT_EQ(log->Count("CollisionEnter"), 1);
    EXPECT_EQ(groundLog->Count("CollisionEnter"), 1);
    EXPECT_GT(log->Count("CollisionStay"), 5);
    EXPECT_LT(log->FirstStep("CollisionEnter"), log->FirstStep("CollisionStay"));
    EXPECT_EQ(log->Count("CollisionExit"), 0);

    const Collision& c = log->collisions.front();
    EXPECT_EQ(c.collider(), ground->GetComponent<Collider>());
    // The ground has no Rigidbody, so the ball is told of a collider and an object but of no body.
    EXPECT_EQ(c.rigidbody(), nullptr);
    EXPECT_EQ(c.gameObject(), ground);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.GetContact(0).normal().y, 1.0f, 1e-3f);  // towards this body
    EXPECT_EQ(c.GetContact(0).thisCollider(), ball->GetComponent<Collider>());
    // The speed is the other side's as seen from this body, hence positive although the ball moves
    // down. Falling half a metre at 9.81 gives about 3.1 m/s, well above the 2.0 asked for.
    EXPECT_GT(c.relativeVelocity().y, 2.0f);  // the ground comes up at the falling ball
    EXPECT_GT(c.impulse().y, 0.0f);
    // The ground's view of the same contact: the body is the ball's, and the normal turns round to
    // point down, towards the ground.
    const Collision& g = groundLog->collisions.front();
    EXPECT_EQ(g.rigidbody(), rb);
    EXPECT_NEAR(g.GetContact(0).normal().y, -1.0f, 1e-3f);

    // Thrown up at 8 m/s, the ball is about 4 - 1.2 = 2.8 m higher after half a second and still
    // rising. It cannot land again within this Run, so the Enter count has to stay at 1.
    rb->set_velocity(Vector3(0, 8, 0));
    Run(0.5f);
    EXPECT_EQ(log->Count("CollisionExit"), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
    EXPECT_EQ(log->Count("CollisionEnter"), 1);
}

// The collider sits on a child and the Rigidbody on its parent. The landing must be told both to
// the object holding the body and to the one holding the collider, once each.
TEST_F(PhysicsContactTest, MessagesReachTheBodyObjectForChildColliders) {
    MakeGround();
    GameObject* root = GameObject::Create("Root");
    root->transform()->set_position(Vector3(0, 1, 0));
    GameObject* part = GameObject::Create("Part");
    part->transform()->SetParent(root->transform(), false);
    part->AddComponent<BoxCollider>();
    root->AddComponent<Rigidbody>();
    auto* rootLog = root->AddComponent<Recorder>();
    auto* partLog = part->AddComponent<Recorder>();
    partLog->set_enabled(false);  // disabled behaviours hear physics messages too
    Run(1.0f);
    EXPECT_EQ(rootLog->Count("CollisionEnter"), 1);
    EXPECT_EQ(partLog->Count("CollisionEnter"), 1);
}

TEST_F(PhysicsContactTest, BodyMovedBySettingPositionStillReportsContacts) {
    // The wall is 1 thick around x = 5, so its near face is at x = 4.5. The unit body reaches half
    // a metre ahead of its position: put at 4.2 it ends at 4.7 and overlaps the wall by 0.2.
    GameObject* wall = MakeBox("Wall", Vector3(5, 0, 0), Vector3(1, 4, 4));
    auto* wallLog = wall->AddComponent<Recorder>();
    GameObject* body = MakeBox("Body", Vector3(0, 0, 0), Vector3::one(), 1.0f);
    body->GetComponent<Rigidbody>()->set_isKinematic(true);
    Run(0.1f);
    body->transform()->set_position(Vector3(4.2f, 0, 0));
    Run(0.1f);
    // A kinematic body and a static one do not report; a dynamic one does.
    EXPECT_EQ(wallLog->Count("CollisionEnter"), 0);
    // The body still overlaps the wall here. It is moved back to the origin before the next step
    // runs, so the pair is never stepped as a dynamic contact at this place and the one Enter
    // below comes from the second move.
    body->GetComponent<Rigidbody>()->set_isKinematic(false);
    // Without this the body would fall during the steps at the origin and might no longer be level
    // with the wall.
    body->GetComponent<Rigidbody>()->set_useGravity(false);
    body->transform()->set_position(Vector3(0, 0, 0));
    Run(0.1f);
    // Reaches to 4.95, which is 0.45 into the wall.
    body->transform()->set_position(Vector3(4.45f, 0, 0));
    Run(0.06f);
    EXPECT_EQ(wallLog->Count("CollisionEnter"), 1);
}

// Walks one pair through overlap, disabling, enabling and parting. The body starts inside the zone
// and has no gravity, so the changes made here are what start and end the overlap.
TEST_F(PhysicsContactTest, TriggerEnterStayExitAndEnablingWhileOverlapping) {
    GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(4, 4, 4));
    auto* zoneCollider = zone->GetComponent<Collider>();
    zoneCollider->set_isTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* body = MakeBox("Body", Vector3::zero(), Vector3::one(), 1.0f);
    body->GetComponent<Rigidbody>()->set_useGravity(false);
    auto* bodyLog = body->AddComponent<Recorder>();

    Run(0.1f);
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(bodyLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(zoneLog->FirstStep("TriggerEnter"), 1);  // the first step already sees the overlap
    // The first step sends the Enter and no Stay: with 5 steps run, that makes 1 Enter and 4
    // Stays.
    EXPECT_EQ(zoneLog->Count("TriggerStay"), engine().Stats().physicsSteps - 1);  // every step after the enter
    EXPECT_EQ(zoneLog->events.front().other, body->GetComponent<Collider>());
    EXPECT_EQ(bodyLog->events.front().other, zoneCollider);

    // Disabled: no exit. Enabled again while overlapping: a new enter.
    zoneCollider->set_enabled(false);
    Run(0.1f);
    EXPECT_EQ(zoneLog->Count("TriggerExit"), 0);
    zoneCollider->set_enabled(true);
    Run(0.04f);
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 2);

    // The zone reaches to x = 2 and the body now begins at 9.5, so they are clearly apart. The
    // single Exit counted below belongs to this move, as disabling sent none.
    body->transform()->set_position(Vector3(10, 0, 0));
    Run(0.04f);
    EXPECT_EQ(zoneLog->Count("TriggerExit"), 1);
    EXPECT_EQ(bodyLog->Count("TriggerExit"), 1);
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 2);
}

// A slab turned into a trigger lets what rests on it fall through and is heard as a trigger; turned
// back, it holds what falls on it again.
TEST_F(PhysicsContactTest, ASlabTurnedIntoATriggerAndBackIsFallenThroughThenStoodOn) {
    // The slab's top is at 0.5, so a unit box resting on it has its centre at 1.0.
    GameObject* slab = MakeBox("Slab", Vector3::zero(), Vector3(4, 1, 4));
    auto* slabCollider = slab->GetComponent<Collider>();
    auto* slabLog = slab->AddComponent<Recorder>();
    GameObject* body = MakeBox("Body", Vector3(0, 2, 0), Vector3::one(), 1.0f);
    Run(1.0f);
    EXPECT_NEAR(body->transform()->position().y, 1.0f, 0.05f);
    EXPECT_EQ(slabLog->Count("TriggerEnter"), 0);
    slabCollider->set_isTrigger(true);
    Run(1.0f);
    // One second of free fall from 1.0 covers about 4.9 m and ends near -3.9. That is well past
    // the slab's underside at -0.5, so the Exit has come too. A box left lying still at 1.0 after
    // the change would fail here.
    EXPECT_LT(body->transform()->position().y, -2.0f);
    EXPECT_EQ(slabLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(slabLog->Count("TriggerExit"), 1);
    slabCollider->set_isTrigger(false);
    body->transform()->set_position(Vector3(0, 2, 0));
    // The fall has built up nearly 10 m/s. Cleared, the second drop starts from rest like the
    // first one.
    body->GetComponent<Rigidbody>()->set_velocity(Vector3::zero());
    Run(1.0f);
    EXPECT_NEAR(body->transform()->position().y, 1.0f, 0.05f);
    // Still the one from the fall through: landing on the solid slab adds no trigger message.
    EXPECT_EQ(slabLog->Count("TriggerEnter"), 1);
}

// Bodies entering a zone in the same step are told to it in the order they were made, not in the
// order of their addresses: the later ones are made in the places of colliders destroyed before, so
// they lie lower in memory.
TEST_F(PhysicsContactTest, PairsOfOneStepReachTheScriptsInTheOrderTheirCollidersWereMade) {
    // Spans x from -10 to 10. The fillers start at x = 100 and so leave nothing in the zone's log.
    GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(20, 4, 20));
    zone->GetComponent<Collider>()->set_isTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    std::vector<GameObject*> fillers;
    for (int i = 0; i < 8; ++i) fillers.push_back(MakeBox("Filler", Vector3(100.0f + 3.0f * i, 0, 0), Vector3::one(), 1.0f));
    for (GameObject* go : fillers) Object::DestroyImmediate(go);
    Frame();  // their memory is given back at the end of the frame
    std::vector<Collider*> made;
    for (int i = 0; i < 8; ++i) {
        // Centres run from -7 to 7 in steps of 2, so the unit boxes lie within the zone with a gap
        // of 1 between neighbours and do not touch each other.
        GameObject* body = MakeBox("Body", Vector3(-7.0f + 2.0f * i, 0, 0), Vector3::one(), 1.0f);
        body->GetComponent<Rigidbody>()->set_useGravity(false);
        made.push_back(body->GetComponent<Collider>());
    }
    // Short enough that the Enters come from a single step; spread over several steps, their order
    // would say nothing about the sorting within one.
    Run(0.02f);
    std::vector<Collider*> told;
    for (const Recorder::Event& e : zoneLog->events)
        if (e.kind == "TriggerEnter") told.push_back(e.other);
    // Comparing the whole lists catches a missing, doubled or swapped message alike.
    EXPECT_EQ(told, made);
}

// Two overlapping colliders without a Rigidbody on either side send no trigger message.
TEST_F(PhysicsContactTest, TriggersNeedABodyOnOneSide) {
    GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(4, 4, 4));
    zone->GetComponent<Collider>()->set_isTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    MakeBox("Static", Vector3::zero(), Vector3::one());
    Run(0.1f);
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 0);
}

// Two rules on one zone: a partner that is destroyed inside it sends no Exit, and a partner on an
// ignored layer sends no Enter.
TEST_F(PhysicsContactTest, DestroyedPartnerGivesNoExitAndLayerRulesSeparate) {
    GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(4, 4, 4));
    zone->GetComponent<Collider>()->set_isTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* body = MakeBox("Body", Vector3::zero(), Vector3::one(), 1.0f);
    body->GetComponent<Rigidbody>()->set_useGravity(false);
    Run(0.06f);
    ASSERT_EQ(zoneLog->Count("TriggerEnter"), 1);
    Object::Destroy(body);
    Run(0.1f);
    EXPECT_EQ(zoneLog->Count("TriggerExit"), 0);

    GameObject* other = MakeBox("Other", Vector3::zero(), Vector3::one(), 1.0f);
    other->GetComponent<Rigidbody>()->set_useGravity(false);
    // The layer and the rule are both in place before the next step. Were a step run first, the
    // overlap would already have sent a second Enter.
    other->set_layer(9);
    Physics::IgnoreLayerCollision(0, 9);
    // Asked with the layers the other way round, since the rule holds for the pair and not for a
    // direction.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 0));
    Run(0.06f);
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 1);
}

TEST_F(PhysicsContactTest, IgnoreCollisionBetweenTwoColliders) {
    GameObject* ground = MakeGround();
    GameObject* box = MakeBox("Box", Vector3(0, 2, 0), Vector3::one(), 1.0f);
    Physics::IgnoreCollision(box->GetComponent<Collider>(), ground->GetComponent<Collider>());
    // The pair is asked for in the opposite order to the one it was set in. Both orders must name
    // the same pair.
    EXPECT_TRUE(Physics::GetIgnoreCollision(ground->GetComponent<Collider>(), box->GetComponent<Collider>()));
    Run(1.0f);
    EXPECT_LT(box->transform()->position().y, -1.0f);  // fell through
}

TEST_F(PhysicsContactTest, BouncyMaterialBouncesAndCombineModesApply) {
    MakeGround();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position(Vector3(0, 3, 0));
    auto* sc = ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
    auto bouncy = std::make_shared<PhysicMaterial>("Bouncy");
    bouncy->set_bounciness(1.0f);
    // Maximum takes the larger of the two bounciness values, so the ball's 1.0 wins whatever the
    // ground has. Averaged with a ground of 0 it would be 0.5, and a drop of 2.5 m would come back
    // only about a quarter as high, short of the 2.0 checked below.
    bouncy->set_bounceCombine(PhysicMaterialCombine::Maximum);
    sc->set_sharedMaterial(bouncy);
    float highest = 0.0f;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
        Frame();
        float y = ball->transform()->position().y;
        if (y < 0.6f) landed = true;
        // Heights count only once the ball has been near the ground, otherwise its starting height
        // of 3 would pass the check without a bounce.
        if (landed) highest = std::max(highest, y);
    }
    EXPECT_TRUE(landed);
    EXPECT_GT(highest, 2.0f);
}

// Counts what a resting contact tells it.
class ContactCounter : public GameBehaviour {
public:
    // The last one counts Stays that arrive with no contact points, which is how points that were
    // not kept would show.
    int enters = 0, stays = 0, staysWithoutPoints = 0;
    void OnCollisionEnter(const Collision&) override { ++enters; }
    void OnCollisionStay(const Collision& c) override {
        ++stays;
        if (c.contactCount() == 0) ++staysWithoutPoints;
    }
};

// Contacts of objects without behaviours are tracked but their points are not kept; a behaviour
// added later hears the contact go on (no second Enter) with its points, and one of two removed
// leaves the other hearing it.
TEST_F(PhysicsContactTest, ABehaviourAddedToAnUntoldContactHearsItGoOnWithItsPoints) {
    MakeGround();
    GameObject* box = MakeBox("Box", Vector3(0, 0.6f, 0), Vector3::one(), 1.0f);
    // Keeps the resting box awake, so that the contact goes on being stepped and Stays can be
    // expected throughout.
    box->GetComponent<Rigidbody>()->set_sleepThreshold(0);
    Run(1.0f);
    // Added after the box has landed and rested, so the contact began while nobody was there to be
    // told.
    auto* first = box->AddComponent<ContactCounter>();
    auto* second = box->AddComponent<ContactCounter>();
    Run(0.2f);
    EXPECT_EQ(first->enters, 0);
    EXPECT_GE(first->stays, 9);
    EXPECT_EQ(first->staysWithoutPoints, 0);
    Object::Destroy(first);
    Frame();
    // Taken after the frame that removes the first behaviour, so that only Stays from the time
    // alone are counted.
    int before = second->stays;
    Run(0.2f);
    EXPECT_GE(second->stays - before, 9);
    EXPECT_EQ(second->staysWithoutPoints, 0);
    EXPECT_EQ(second->enters, 0);
}

// Behaviours that hear one physics message each, and one that hears none.
class EnterOnly : public GameBehaviour {
public:
    int enters = 0;
    void OnTriggerEnter(Collider*) override { ++enters; }
};
class StayBase : public GameBehaviour {
public:
    int stays = 0;
    void OnTriggerStay(Collider*) override { ++stays; }
};
// Overrides nothing itself. The Stay it inherits must still count as a message its type hears.
class StayFromBase : public StayBase {};
class HearsNothing : public GameBehaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

// First the messages are worked out from the types alone, then from objects carrying several
// behaviours, and last after behaviours are removed. An object hears a message as long as one of
// its behaviours does.
TEST_F(PhysicsContactTest, BehavioursHearThePhysicsMessagesTheirTypesDefine) {
    using B = GameBehaviour;
    EXPECT_EQ(B::PhysicsMessagesDefinedBy<HearsNothing>(), 0);
    EXPECT_EQ(B::PhysicsMessagesDefinedBy<EnterOnly>(), B::Bit(PhysicsMessage::TriggerEnter));
    EXPECT_EQ(B::PhysicsMessagesDefinedBy<StayFromBase>(), B::Bit(PhysicsMessage::TriggerStay));
    EXPECT_EQ(B::PhysicsMessagesDefinedBy<Recorder>(), kAllPhysicsMessages);

    // A zone and its copy, each with a behaviour that hears nothing before those that hear.
    GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(4, 4, 4));
    zone->GetComponent<Collider>()->set_isTrigger(true);
    zone->AddComponent<HearsNothing>();
    zone->AddComponent<EnterOnly>();
    zone->AddComponent<StayFromBase>();
    // The copy stands 20 away while each zone reaches 2 from its centre, so each body below meets
    // one zone only. What the copy hears must come along with its copied behaviours.
    GameObject* copy = Instantiate(zone, Vector3(20, 0, 0), Quaternion::identity());
    GameObject* quiet = MakeBox("Quiet", Vector3(40, 0, 0), Vector3(4, 4, 4));
    quiet->GetComponent<Collider>()->set_isTrigger(true);
    quiet->AddComponent<HearsNothing>();
    EXPECT_TRUE(zone->HearsPhysics());
    EXPECT_TRUE(copy->HearsPhysics());
    EXPECT_FALSE(quiet->HearsPhysics());
    for (float x : {0.0f, 20.0f, 40.0f}) {
        GameObject* body = MakeBox("Body", Vector3(x, 0, 0), Vector3::one(), 1.0f);
        body->GetComponent<Rigidbody>()->set_useGravity(false);
    }
    Run(0.2f);
    for (GameObject* z : {zone, copy}) {
        EXPECT_EQ(z->GetComponent<EnterOnly>()->enters, 1) << z->name();
        // The bodies are there before the first step, which gives the Enter; each later step gives
        // one Stay.
        EXPECT_EQ(z->GetComponent<StayFromBase>()->stays, engine().Stats().physicsSteps - 1) << z->name();
    }

    EXPECT_TRUE(zone->Hears(PhysicsMessage::TriggerEnter));
    EXPECT_FALSE(zone->Hears(PhysicsMessage::TriggerExit));
    EXPECT_FALSE(copy->Hears(PhysicsMessage::CollisionStay));

    // Without its hearers the zone has nobody to tell.
    Object::Destroy(zone->GetComponent<EnterOnly>());
    Frame();
    // StayFromBase is still there, so the zone goes on hearing Stay while Enter has gone.
    EXPECT_TRUE(zone->HearsPhysics());
    EXPECT_FALSE(zone->Hears(PhysicsMessage::TriggerEnter));
    EXPECT_TRUE(zone->Hears(PhysicsMessage::TriggerStay));
    Object::Destroy(zone->GetComponent<StayFromBase>());
    Frame();
    EXPECT_FALSE(zone->HearsPhysics());
    // Hearing no physics message does not keep a behaviour from its Update.
    EXPECT_GT(zone->GetComponent<HearsNothing>()->updates, 0);
}

}  // namespace
