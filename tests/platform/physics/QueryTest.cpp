/*
 * Checks rays, line, sphere and capsule casts, overlaps and collider geometry against scenes small
 * enough to work out by hand. The fixture tests share three boxes on the z axis and add or alter
 * objects as they need; several query at once, without running a frame first. Answers are compared
 * by collider pointer and distance, or with a second query that should agree, such as the nearest
 * of all hits. The last three tests don't use the fixture, so they reset the engine themselves at
 * both ends and step it before or between queries.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "tests/platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_test;

namespace {

// Each test gets fresh boxes, so it may move, disable or re-layer them. They have no mass and so
// no Rigidbody. Their near faces are at z = 4.5, 9.5 and 14.5, the numbers the expected distances
// below come from.
class PhysicsQueryTest : public testing_support::EngineTest {
protected:
    // Three unit boxes along +z at 5, 10 and 15.
    void SetUp() override {
        EngineTest::SetUp();
        for (int i = 0; i < 3; ++i) boxes[i] = MakeBox("Box" + std::to_string(i), Vector3(0, 0, 5.0f * (i + 1)), Vector3::one());
    }
    GameObject* boxes[3];
};

TEST_F(PhysicsQueryTest, RaycastHitsTheNearestOfThreeBoxes) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.collider(), boxes[0]->GetComponent<Collider>());
    EXPECT_EQ(hit.transform(), boxes[0]->transform());
    // The boxes were made with mass 0, so there is no body for the hit to name.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // The box centred at 5 is 1 deep, so its near face is at 5 - 0.5 = 4.5. The normal points back
    // at the ray, along -z.
    EXPECT_NEAR(hit.distance(), 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point().z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal().z, -1.0f, 1e-3f);
    // A reach of 4.4 ends 0.1 short of the face at 4.5.
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), 4.4f));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::back()));
}

TEST_F(PhysicsQueryTest, RaycastAllAndNonAllocReportEachColliderOnce) {
    auto all = Physics::RaycastAll(Vector3::zero(), Vector3::forward());
    ASSERT_EQ(all.size(), 3u);
    // Sorted here so that the test doesn't depend on the order in which the hits come back.
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.distance() < b.distance(); });
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(all[i].distance(), 5.0f * (i + 1) - 0.5f, 1e-3f);

    std::vector<RaycastHit> buffer(2);
    // Three boxes lie on the ray, but the buffer's size is the limit: two slots, so 2 is returned.
    EXPECT_EQ(Physics::RaycastNonAlloc(Vector3::zero(), Vector3::forward(), buffer), 2);
    std::vector<RaycastHit> roomy(8);
    // Here the reach is the limit, not the eight slots: 11 takes in the faces at 4.5 and 9.5 but
    // not the one at 14.5.
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray(Vector3::zero(), Vector3::forward()), roomy, 11.0f), 2);

    // Into a kept list: emptied first, then the same hits as a fresh list gets.
    std::vector<RaycastHit> kept(5);
    Physics::RaycastAll(Ray(Vector3::zero(), Vector3::forward()), kept, 11.0f);
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.distance() < b.distance(); });
    EXPECT_EQ(kept[0].collider(), boxes[0]->GetComponent<Collider>());
    EXPECT_EQ(kept[1].collider(), boxes[1]->GetComponent<Collider>());
    // A query that finds nothing must clear the list too, or the two hits of the call before would
    // pass for its result.
    Physics::RaycastAll(Ray(Vector3::zero(), Vector3::back()), kept);
    EXPECT_TRUE(kept.empty());
}

// How the nearest box is set up and how the ray asks for it. expectedBox is an index into the
// fixture's boxes, so 1 means that the nearest box was passed over and the ray went on to the
// next.
struct SkipCase {
    const char* name;
    bool firstIsTrigger;
    int firstLayer;
    QueryTriggerInteraction q;
    int mask;
    int expectedBox;  // -1: nothing
};

// Takes the three boxes from the fixture and the case from the parameter, so each case starts with
// an unchanged row of boxes.
class PhysicsRaycastFilterTest : public PhysicsQueryTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(PhysicsRaycastFilterTest, HonoursTriggersAndLayers) {
    const SkipCase& c = GetParam();
    boxes[0]->GetComponent<Collider>()->set_isTrigger(c.firstIsTrigger);
    boxes[0]->set_layer(c.firstLayer);
    RaycastHit hit;
    bool any = Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, 100.0f, c.mask, c.q);
    // Leaves before -1 could be used as an index into boxes.
    if (c.expectedBox < 0) {
        EXPECT_FALSE(any);
        return;
    }
    ASSERT_TRUE(any);
    EXPECT_EQ(hit.collider(), boxes[c.expectedBox]->GetComponent<Collider>());
}

// Only box 0 changes layer or becomes a trigger. With box 0 on layer 8, the mask ~(1 << 8) has
// every bit but that one, so the ray finds box 1; the mask 1 << 8 has that bit alone and finds box
// 0. A mask of 0 selects no layer, so nothing is hit. The last argument names each case after its
// text, which must therefore be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRaycastFilterTest,
    ::testing::Values(SkipCase{"TriggerHitByDefault", true, 0, QueryTriggerInteraction::UseGlobal, Physics::DefaultRaycastLayers, 0},
                      SkipCase{"TriggerSkippedWhenAsked", true, 0, QueryTriggerInteraction::Ignore, Physics::DefaultRaycastLayers, 1},
                      SkipCase{"LayerOutsideMask", false, 8, QueryTriggerInteraction::UseGlobal, ~(1 << 8), 1},
                      SkipCase{"IgnoreRaycastLayerByDefault", false, 2, QueryTriggerInteraction::UseGlobal,
                               Physics::DefaultRaycastLayers, 1},
                      SkipCase{"OnlyThatLayer", false, 8, QueryTriggerInteraction::UseGlobal, 1 << 8, 0},
                      SkipCase{"EmptyMask", false, 0, QueryTriggerInteraction::UseGlobal, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueryTest, GlobalTriggerSettingAppliesToUseGlobal) {
    boxes[0]->GetComponent<Collider>()->set_isTrigger(true);
    // The first ray names no trigger setting and so follows this switch past box 0 to box 1. The
    // second asks for Collide, which overrides the switch, and gets box 0 again.
    Physics::set_queriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.collider(), boxes[1]->GetComponent<Collider>());
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, 100, Physics::AllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider(), boxes[0]->GetComponent<Collider>());
}

TEST_F(PhysicsQueryTest, RayStartingInsideAColliderDoesNotReportIt) {
    RaycastHit hit;
    // The ray starts at the centre of box 0. The distance counts from there to the face of box 1:
    // 9.5 - 5 = 4.5.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 5), Vector3::forward(), hit));
    EXPECT_EQ(hit.collider(), boxes[1]->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance(), 4.5f, 1e-3f);
    // The form that returns every hit leaves out the box it starts in as well, so two of the three
    // remain.
    EXPECT_EQ(Physics::RaycastAll(Vector3(0, 0, 5), Vector3::forward()).size(), 2u);
}

TEST_F(PhysicsQueryTest, DegenerateRaysFindNothing) {
    RaycastHit hit;
    // Filled with an ordinary number first, so a NaN found afterwards can only have been written
    // by the failed call, for example by normalising a direction of zero length.
    hit.set_distance(-1);
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::zero(), hit));
    EXPECT_FALSE(std::isnan(hit.distance()));
    EXPECT_TRUE(Physics::RaycastAll(Vector3::zero(), Vector3::zero()).empty());
    EXPECT_FALSE(Physics::Raycast(Vector3(NAN, 0, 0), Vector3::forward()));
    EXPECT_FALSE(Physics::SphereCast(Vector3::zero(), 0.5f, Vector3::zero(), hit));
    // Start and end are the same point, so the line has neither length nor direction, like the
    // zero vectors above.
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 0, 2), Vector3(0, 0, 2)));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), 0.0f));
}

TEST_F(PhysicsQueryTest, LinecastStopsAtItsEnd) {
    // The line ends at z = 4, half a metre before the first face.
    EXPECT_FALSE(Physics::Linecast(Vector3::zero(), Vector3(0, 0, 4)));
    RaycastHit hit;
    // Run from the far end, the line meets box 2 first, at z = 15.5. The nearest hit is counted
    // from the start point, not from the origin.
    ASSERT_TRUE(Physics::Linecast(Vector3(0, 0, 20), Vector3(0, 0, 0), hit));
    EXPECT_EQ(hit.collider(), boxes[2]->GetComponent<Collider>());
}

TEST_F(PhysicsQueryTest, QueriesSeeObjectsMovedInTheSameFrame) {
    Frame();
    boxes[0]->transform()->set_position(Vector3(0, 0, 2));
    // Hands the new position to the physics world without running a step. The box now centred at 2
    // has its face at 1.5.
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance(), 1.5f, 1e-3f);
}

TEST_F(PhysicsQueryTest, SphereCastFindsTheNearestAndSkipsWhatItStartsIn) {
    RaycastHit hit;
    // Passes beside the boxes' centres: a ray would miss, the sphere touches.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0.8f, 0, 0), 0.5f, Vector3::forward(), hit));
    // The sphere's centre travels at x = 0.8 and the boxes reach x = 0.5. The gap of 0.3 is less
    // than the radius of 0.5, so the sphere touches where the thin ray passes by.
    EXPECT_EQ(hit.collider(), boxes[0]->GetComponent<Collider>());
    EXPECT_FALSE(Physics::Raycast(Vector3(0.8f, 0, 0), Vector3::forward()));
    EXPECT_NEAR(hit.point().z, 4.5f, 0.05f);
    // Starts inside box 0, which the nearest-hit form skips. The distance is how far the centre
    // travels until the surface touches box 1: 9.5 - 5 - 0.3 = 4.2.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 5), 0.3f, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider(), boxes[1]->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance(), 4.2f, 0.05f);
    auto all = Physics::SphereCastAll(Vector3(0, 0, 5), 0.3f, Vector3::forward(), 20.0f);
    // Unlike the single cast, this form keeps the box the sphere starts in, so there are three
    // hits. The starting overlap is marked by distance 0 and a point of zero, so that point must
    // not be read as a place of contact.
    EXPECT_EQ(all.size(), 3u);
    bool startOverlapAtZero = std::any_of(all.begin(), all.end(), [&](auto& h) {
        return h.collider() == boxes[0]->GetComponent<Collider>() && h.distance() == 0.0f && h.point() == Vector3::zero();
    });
    EXPECT_TRUE(startOverlapAtZero);
    // The capsule lies across the path, from x = -2 to x = 0. Its right end is on the axis of the
    // boxes and runs into box 0.
    EXPECT_TRUE(Physics::CapsuleCast(Vector3(-2, 0, 0), Vector3(0, 0, 0), 0.4f, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider(), boxes[0]->GetComponent<Collider>());
}

// Drops order and repeats: comparing two such sets tells which colliders were found, not how often
// or in what order.
std::set<Collider*> AsSet(const std::vector<Collider*>& v) { return {v.begin(), v.end()}; }

// Each case: a shape on its own, a sphere round a point near it, and whether they meet. The
// distances keep a centimetre or more from touching, except where the case is about touching.
TEST_F(PhysicsQueryTest, ASphereMeetsABoxASphereOrACapsuleExactlyWhereBulletsRoundedShapesSayItDoes) {
    enum Kind { Box, Ball, Pill };
    struct Case {
        const char* what;
        Kind kind;
        Vector3 offset;  // the sphere's centre from the shape's centre
        float radius;
        bool meets;
    };
    // The limits follow from the sizes set below. A box face is at 1, so a sphere of 0.5 touches
    // at 1.5. At the corner, an offset of 1.28 is 0.28 * sqrt(3) = 0.485 from a sharp tip, within
    // 0.5, yet a miss is expected because the corner counts as rounded. The capsule's core line
    // ends at 2 / 2 - 0.3 = 0.7, so its side touches at 0.3 + 0.5 = 0.8 and its cap at 0.7 + 0.8 =
    // 1.5. The rim case is 0.849 from the core's end, beyond 0.3 + 0.3.
    const Case cases[] = {
        {"box face, inside", Box, Vector3(1.4f, 0, 0), 0.5f, true},
        {"box face, 10 cm off", Box, Vector3(1.6f, 0, 0), 0.5f, false},
        {"box face, just touching", Box, Vector3(1.5f, 0.3f, 0), 0.5f, true},
        {"box face, half a millimetre off", Box, Vector3(1.5005f, 0.3f, 0), 0.5f, false},
        {"centre inside the box", Box, Vector3(0.2f, 0.1f, 0), 0.05f, true},
        {"box corner, sharp would meet", Box, Vector3(1.28f, 1.28f, 1.28f), 0.5f, false},
        {"box corner, rounded meets", Box, Vector3(1.2f, 1.2f, 1.2f), 0.5f, true},
        {"turned box's edge, meets", Box, Vector3(1.8f, 0, 0), 0.5f, true},
        {"turned box's edge, misses", Box, Vector3(1.95f, 0, 0), 0.5f, false},
        {"ball, overlapping", Ball, Vector3(0, 0, 1.45f), 0.5f, true},
        {"ball, 5 cm off", Ball, Vector3(0, 0, 1.55f), 0.5f, false},
        {"capsule side", Pill, Vector3(0.75f, 0.4f, 0), 0.5f, true},
        {"capsule side, 5 cm off", Pill, Vector3(0.85f, -0.4f, 0), 0.5f, false},
        {"capsule cap", Pill, Vector3(0, 1.45f, 0), 0.5f, true},
        {"capsule cap, 5 cm off", Pill, Vector3(0, 1.55f, 0), 0.5f, false},
        {"capsule cap's rim, off", Pill, Vector3(0.6f, 1.3f, 0), 0.3f, false},
        {"a wide sphere round the capsule", Pill, Vector3(10, 3, 0), 11.0f, true},
        {"a wide sphere just short of it", Pill, Vector3(10, 0, 0), 9.65f, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The shapes stay in the world while the loop runs, so they stand 40 m apart. The widest
        // sphere reaches 10 + 11 = 21 m from its shape. CheckSphere answers for anything in reach,
        // so a neighbour inside the sphere would spoil an expected miss.
        const Vector3 at(40.0f * static_cast<float>(index++), 0, 0);
        GameObject* go = GameObject::Create(c.what);
        go->transform()->set_position(at);
        if (c.kind == Box) {
            // The edge cases turn the box 45 degrees, so its edge reaches 1.41 m along x.
            if (std::string(c.what).find("turned") != std::string::npos) go->transform()->set_rotation(Quaternion::Euler(0, 45, 0));
            go->AddComponent<BoxCollider>()->set_size(Vector3(2, 2, 2));
        } else if (c.kind == Ball) {
            go->AddComponent<SphereCollider>()->set_radius(1.0f);
        } else {
            auto* capsule = go->AddComponent<CapsuleCollider>();
            capsule->set_radius(0.3f);
            capsule->set_height(2.0f);
        }
        Collider* shape = go->GetComponent<Collider>();
        const std::vector<Collider*> found = Physics::OverlapSphere(at + c.offset, c.radius);
        // Counts instead of searching, so a shape listed twice fails too.
        EXPECT_EQ(std::count(found.begin(), found.end(), shape), c.meets ? 1 : 0) << c.what;
        EXPECT_EQ(Physics::CheckSphere(at + c.offset, c.radius), c.meets) << c.what;
        // Has one slot more than needed: a result of 1 then comes from the query and not from a
        // full buffer.
        Collider* buffer[2] = {nullptr, nullptr};
        EXPECT_EQ(Physics::OverlapSphereNonAlloc(at + c.offset, c.radius, buffer), c.meets ? 1 : 0) << c.what;
    }
}

TEST_F(PhysicsQueryTest, ASphereOverlapListsShapesInTheSameOrderAsAnOverlapOfAnotherShape) {
    // A box query goes through Bullet's own test: both walk the same tree the same way.
    for (int i = 0; i < 12; ++i) MakeBox("Row" + std::to_string(i), Vector3(1.5f * static_cast<float>(i) - 8.0f, 0, 30), Vector3::one());
    // The centres run from x = -8 to 1.5 * 11 - 8 = 8.5, and both queries reach 9 to either side,
    // so all twelve are met. The fixture's boxes end at z = 15.5, well short of the sphere's edge
    // at z = 21.
    std::vector<Collider*> bySphere = Physics::OverlapSphere(Vector3(0, 0, 30), 9.0f);
    std::vector<Collider*> byBox = Physics::OverlapBox(Vector3(0, 0, 30), Vector3(9.0f, 0.2f, 0.2f));
    ASSERT_EQ(bySphere.size(), 12u);
    // Compares the lists themselves, not sets, because the order is what is being tested.
    EXPECT_EQ(bySphere, byBox);
}

TEST_F(PhysicsQueryTest, OverlapsFindExactlyTheOverlappingSet) {
    Collider* c0 = boxes[0]->GetComponent<Collider>();
    Collider* c1 = boxes[1]->GetComponent<Collider>();
    Collider* c2 = boxes[2]->GetComponent<Collider>();
    // Between box 0, which ends at 5.5, and box 1, which starts at 9.5, the middle is 2 m from
    // both faces. A radius of 2.1 therefore reaches both and 1.9 reaches neither.
    EXPECT_EQ(AsSet(Physics::OverlapSphere(Vector3(0, 0, 7.5f), 2.1f)), (std::set<Collider*>{c0, c1}));
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(0, 0, 7.5f), 1.9f).empty());
    EXPECT_EQ(AsSet(Physics::OverlapSphere(Vector3(0, 0, 10), 100.0f)), (std::set<Collider*>{c0, c1, c2}));
    // The mask works out to ~(1 << 8). No box is on layer 8 yet, so all three are found; the same
    // mask loses box 2 once it has moved to that layer.
    EXPECT_EQ(AsSet(Physics::OverlapSphere(Vector3(0, 0, 10), 100.0f, ~(1 << 8) & ~0)), (std::set<Collider*>{c0, c1, c2}));
    boxes[2]->set_layer(8);
    EXPECT_EQ(AsSet(Physics::OverlapSphere(Vector3(0, 0, 10), 100.0f, ~(1 << 8))), (std::set<Collider*>{c0, c1}));

    // A thin box along z reaches both neighbours only when turned onto the axis.
    Vector3 half(0.1f, 0.1f, 3.0f);
    // These are half sizes: 3 along z covers 4.5 to 10.5 and meets both boxes. Turned by 90
    // degrees about y, the long side lies along x and only 7.4 to 7.6 is left on the axis, inside
    // the gap.
    EXPECT_EQ(AsSet(Physics::OverlapBox(Vector3(0, 0, 7.5f), half)), (std::set<Collider*>{c0, c1}));
    EXPECT_TRUE(Physics::OverlapBox(Vector3(0, 0, 7.5f), half, Quaternion::Euler(0, 90, 0)).empty());
    // With its round ends the capsule covers z from 3.8 to 11.2, and box 2 starts at 14.5.
    EXPECT_EQ(AsSet(Physics::OverlapCapsule(Vector3(0, 0, 4), Vector3(0, 0, 11), 0.2f)), (std::set<Collider*>{c0, c1}));
    // The box's top is at y = 0.5. The sphere's lowest point is at 0.4 in the first check and at
    // 0.6 in the second.
    EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0.9f, 5), 0.5f));
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 1.1f, 5), 0.5f));

    Collider* buffer[1] = {nullptr};
    // Three colliders overlap, but the result is the number written, which the single slot limits
    // to 1.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0, 0, 10), 100.0f, buffer), 1);
    EXPECT_NE(buffer[0], nullptr);
}

TEST_F(PhysicsQueryTest, NestedQueriesKeepTheirOwnResults) {
    // This result is still being walked while more queries run. If queries shared one result list,
    // the inner calls would overwrite it. Each inner sphere sits at a box's centre and finds just
    // that box, so the sum is 3.
    auto outer = Physics::OverlapSphere(Vector3(0, 0, 10), 100.0f);
    size_t inner = 0;
    for (Collider* c : outer) inner += Physics::OverlapSphere(c->transform()->position(), 0.1f).size();
    EXPECT_EQ(outer.size(), 3u);
    EXPECT_EQ(inner, 3u);
}

TEST_F(PhysicsQueryTest, ColliderGeometryQueries) {
    Collider* c = boxes[0]->GetComponent<Collider>();
    Bounds b = c->bounds();
    EXPECT_NEAR(b.center.z, 5.0f, 1e-4f);
    EXPECT_NEAR(b.size().x, 1.0f, 1e-3f);
    // A point already inside the collider comes back unchanged.
    EXPECT_EQ(c->ClosestPoint(Vector3(0, 0, 5.2f)), Vector3(0, 0, 5.2f));
    // From the side, the nearest point is on the face at x = 0.5.
    Vector3 p = c->ClosestPoint(Vector3(3, 0, 5));
    EXPECT_NEAR(p.x, 0.5f, 1e-3f);
    EXPECT_NEAR(c->ClosestPointOnBounds(Vector3(0, 4, 0)).y, 0.5f, 1e-3f);
    // This sphere stays at the origin, so the rays from there further down start inside it and
    // don't report it.
    auto* sphere = GameObject::Create("S")->AddComponent<SphereCollider>();
    sphere->set_radius(2.0f);
    Vector3 q = sphere->ClosestPoint(Vector3(0, 10, 0));
    EXPECT_NEAR(q.y, 2.0f, 1e-3f);
    EXPECT_NEAR(q.x, 0.0f, 1e-3f);
    // Size changes at run time reach the world.
    static_cast<BoxCollider*>(c)->set_size(Vector3(1, 1, 3));
    RaycastHit hit;
    // Made 3 deep about the same centre, the box now has its face at 5 - 1.5 = 3.5.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance(), 3.5f, 1e-3f);
    // A disabled collider drops out of queries, so the same ray goes on to box 1.
    c->set_enabled(false);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.collider(), boxes[1]->GetComponent<Collider>());
}

// A sensor that grows and shrinks with speed keeps its shape and takes each new size and centre:
// rays see exactly the latest box or sphere, however often it changed.
TEST_F(PhysicsQueryTest, ResizedTriggersAreQueriedAtTheirLatestSize) {
    auto* sensorGo = GameObject::Create("Sensor");
    sensorGo->transform()->set_position(Vector3(10, 0, 0));
    auto* box = sensorGo->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    auto* ballGo = GameObject::Create("Ball");
    ballGo->transform()->set_position(Vector3(-10, 0, 0));
    auto* ball = ballGo->AddComponent<SphereCollider>();
    ball->set_isTrigger(true);
    struct Step {
        float length, radius;
    };
    // The box reaches `length` ahead of its object along +x (its centre moves with it).
    for (Step s : {Step{4.0f, 2.0f}, Step{1.0f, 0.5f}, Step{0.01f, 3.0f}, Step{6.0f, 0.25f}}) {
        SCOPED_TRACE(s.length);
        box->set_size(Vector3(s.length, 1.0f, 1.0f));
        // Moving the centre by half the length keeps the near face at the object's x = 10 and lets
        // only the far face move: a length of 4 spans 10 to 14. Size and centre must both arrive
        // for the checks below to hold.
        box->set_center(Vector3(s.length * 0.5f, 0.0f, 0.0f));
        ball->set_radius(s.radius);
        RaycastHit hit;
        // Comes from beyond the far end, so the first thing it meets is the face that moves.
        // Collide is passed because both sensors are triggers.
        ASSERT_TRUE(Physics::Raycast(Vector3(30, 0, 0), Vector3::left(), hit, 100.0f, Physics::DefaultRaycastLayers,
                                     QueryTriggerInteraction::Collide));
        EXPECT_EQ(hit.collider(), box);
        EXPECT_NEAR(hit.point().x, 10.0f + s.length, 2e-3f) << "the far face is where the new size puts it";
        // Drops over the middle of the current length, onto the top at half the height of 1. It
        // holds even for the box only 0.01 long.
        ASSERT_TRUE(Physics::Raycast(Vector3(10.0f + s.length * 0.5f, 5, 0), Vector3::down(), hit, 100.0f, Physics::DefaultRaycastLayers,
                                     QueryTriggerInteraction::Collide));
        EXPECT_NEAR(hit.point().y, 0.5f, 2e-3f) << "the box keeps its height";
        // Meets the ball's outer side: at radius 2 that is x = -12.
        ASSERT_TRUE(Physics::Raycast(Vector3(-30, 0, 0), Vector3::right(), hit, 100.0f, Physics::DefaultRaycastLayers,
                                     QueryTriggerInteraction::Collide));
        EXPECT_EQ(hit.collider(), ball);
        EXPECT_NEAR(hit.point().x, -10.0f - s.radius, 2e-3f);
        // Drops 5 cm outside the ball's inner side. After the change from radius 2 to 0.5 it runs
        // at x = -9.45, which the old ball, reaching to x = -8, would still have blocked.
        EXPECT_FALSE(Physics::Raycast(Vector3(-10.0f + s.radius + 0.05f, 5, 0), Vector3::down(), 100.0f, Physics::DefaultRaycastLayers,
                                      QueryTriggerInteraction::Collide))
            << "nothing is left beyond the new radius";
    }
}

// The nearest-hit walk skips boxes beyond the nearest hit so far; it must still find what the
// every-hit query finds nearest, among boxes (turned too), spheres, a body of two boxes and
// triggers, with and without a layer mask, for rays in any direction and along the axes.
TEST_F(PhysicsQueryTest, NearestHitOfARayIsTheNearestOfAllItsHits) {
    // The fixed seed repeats the same scene and rays on each run of a build, so the ray number in
    // a failure message can be found again.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z) {
            // The grid has cells 3 m apart, from -12 to 9 on both axes, with heights varying by up
            // to 2 m either way.
            Vector3 at(x * 3.0f - 12.0f, u(rng) * 2.0f, z * 3.0f - 12.0f);
            GameObject* go;
            // Neighbours along x and z differ in kind, so a ray passes boxes, turned boxes,
            // spheres and triggers in mixed order.
            switch ((x + z) % 4) {
                case 0: go = MakeBox("Box", at, Vector3(1.0f + u(rng) * 0.5f, 2.0f, 1.5f)); break;
                case 1:
                    go = MakeBox("Turned", at, Vector3(2.0f, 1.0f, 0.5f));
                    go->transform()->set_rotation(Quaternion::Euler(u(rng) * 90.0f, u(rng) * 90.0f, 0.0f));
                    break;
                case 2:
                    go = GameObject::Create("Sphere");
                    go->transform()->set_position(at);
                    go->AddComponent<SphereCollider>()->set_radius(0.8f);
                    break;
                default:
                    go = MakeBox("Trigger", at, Vector3(1.2f, 1.2f, 1.2f));
                    go->GetComponent<Collider>()->set_isTrigger(true);
                    break;
            }
            // Layers 0 to 2 follow a different pattern from the kinds, so each mask below leaves
            // out some shapes of every kind.
            go->set_layer((x * 8 + z) % 3);
        }
    GameObject* body = MakeBox("Body", Vector3(0.5f, 6.0f, 0.5f), Vector3(1, 1, 1), 1.0f);
    GameObject* part = MakeBox("Part", Vector3(0.5f, 6.0f, 2.5f), Vector3(1, 1, 1));
    // The part keeps its place in the world and becomes a second box of the body above it.
    part->transform()->SetParent(body->transform(), true);
    // A frame of zero length runs the engine once after the scene is built, without giving the
    // body time to fall.
    Engine::Instance().StepFrame(0.0f);

    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
    };
    const Case cases[] = {{Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide},
                          {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore},
                          {1 << 1, QueryTriggerInteraction::Collide},
                          {(1 << 0) | (1 << 2), QueryTriggerInteraction::Ignore}};
    int compared = 0;
    for (const Case& c : cases)
        for (int i = 0; i < 400; ++i) {
            Vector3 origin(u(rng) * 14.0f, u(rng) * 2.0f, u(rng) * 14.0f);
            Vector3 direction(u(rng), u(rng) * 0.2f, u(rng));
            // Every fifth ray runs along an axis, either way: the walk's slabs then have directions of
            // zero and of either sign, as a ground check's straight drop has.
            const Vector3 axes[] = {Vector3::right(), Vector3::left(), Vector3::up(), Vector3::down(), Vector3::forward(), Vector3::back()};
            // Ray 0 takes the first axis, ray 5 the second, and ray 30 the first again, so each
            // set of 400 has 80 axis rays.
            if (i % 5 == 0) direction = axes[static_cast<size_t>(i / 5) % 6];
            // Leaves out directions too short to mean much, since a ray without direction finds
            // nothing in either form.
            if (direction.magnitude() < 0.1f) continue;
            float reach = 5.0f + 30.0f * std::fabs(u(rng));
            auto all = Physics::RaycastAll(origin, direction, reach, c.mask, c.triggers);
            RaycastHit nearest;
            bool found = Physics::Raycast(origin, direction, nearest, reach, c.mask, c.triggers);
            // Both forms must first agree on whether anything was hit. After this and the next
            // line the list holds at least one hit, so the smallest element can be dereferenced.
            ASSERT_EQ(found, !all.empty()) << "ray " << i << " mask " << c.mask;
            if (!found) continue;
            auto best = std::min_element(all.begin(), all.end(), [](auto& a, auto& b) { return a.distance() < b.distance(); });
            EXPECT_EQ(nearest.collider(), best->collider()) << "ray " << i << " mask " << c.mask;
            // The distances are compared as well as the colliders: the right collider at a wrong
            // distance would still be an error.
            EXPECT_NEAR(nearest.distance(), best->distance(), 1e-3f) << "ray " << i << " mask " << c.mask;
            ++compared;
        }
    // Enough rays hit something for the comparison to cover the walk's pruning.
    EXPECT_GT(compared, 200);
}


// The city's ground is one large box: rays cast down from just above it hit it in both forms,
// whether the box stands alone or is one of several boxes of a body.
TEST(PhysicsLargeBoxQueryTest, DownwardRaysFromJustAboveALargeBoxHitItInBothForms) {
    Engine::Instance().Reset();
    // Centred at -5 and 10 high, so its top is at y = 0. It ends at x = 2000, before the deck's
    // edge at 2250, so each ray has only one of the two under it.
    GameObject* ground = MakeBox("Ground", Vector3(0.0f, -5.0f, 0.0f), Vector3(4000.0f, 10.0f, 4000.0f));
    GameObject* body = MakeBox("Deck", Vector3(3000.0f, -5.0f, 0.0f), Vector3(1500.0f, 10.0f, 1500.0f), 50.0f);
    // Makes the deck a body of two boxes. At z = 1000 it stays out of the way of the rays, which
    // keep within 600 of the axis.
    GameObject* part = MakeBox("Ramp", Vector3(3000.0f, 0.0f, 1000.0f), Vector3(10.0f, 1.0f, 10.0f));
    part->transform()->SetParent(body->transform(), true);
    // Kinematic, so that its mass doesn't make the deck fall away from y = 0 in the frame below.
    body->GetComponent<Rigidbody>()->set_isKinematic(true);
    Engine::Instance().StepFrame(0.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int missedAll = 0, missedNearest = 0;
    for (int i = 0; i < 400; ++i) {
        const bool onBody = i % 2 == 1;
        // Odd rays start over the deck and even ones over the ground, 5 to 50 cm above the
        // surface.
        const Vector3 origin(onBody ? 2800.0f + 300.0f * u(rng) : -1500.0f + 3000.0f * u(rng), 0.05f + 0.45f * u(rng),
                             -600.0f + 1200.0f * u(rng));
        auto all = Physics::RaycastAll(origin, Vector3::down(), 100.0f);
        const bool hitAll = std::any_of(all.begin(), all.end(), [&](const RaycastHit& h) {
            // The hit must lie on the top face and belong to the right object: the deck itself,
            // not the ramp joined to it.
            return std::fabs(h.point().y) < 1e-3f && h.collider()->gameObject() == (onBody ? body : ground);
        });
        missedAll += hitAll ? 0 : 1;
        RaycastHit nearest;
        // The condition covers the whole && expression, so a ray that hits nothing and one that
        // hits at the wrong height both count as a miss.
        missedNearest += Physics::Raycast(origin, Vector3::down(), nearest, 100.0f) && std::fabs(nearest.point().y) < 1e-3f ? 0 : 1;
    }
    EXPECT_EQ(missedAll, 0);
    EXPECT_EQ(missedNearest, 0);
    Engine::Instance().Reset();
}

// A block of static boxes joined at once (a city loaded) is found box by box, before and after the
// world has settled and put them in its static tree, and after part of it went and more came.
TEST(PhysicsStaticTreeTest, AStreetOfStaticBoxesIsFoundBoxByBoxAsItComesAndGoes) {
    Engine::Instance().Reset();
    std::vector<GameObject*> boxes;
    auto place = [&](int i, float x0) {
        // Twenty to a row, 3 m apart: box 25 stands in column 5 of row 1, at x0 + 15 and z = 3.
        // The boxes are 2 m wide, which leaves gaps of 1 m.
        GameObject* b = MakeBox("Box" + std::to_string(i), Vector3(x0 + 3.0f * static_cast<float>(i % 20), 0.5f, 3.0f * static_cast<float>(i / 20)),
                                Vector3(2.0f, 1.0f, 2.0f));
        boxes.push_back(b);
    };
    for (int i = 0; i < 400; ++i) place(i, 0.0f);
    // The box straight under a short ray cast down over each box's middle, or null for none.
    auto below = [](const Vector3& at) -> GameObject* {
        // Starts 1 m above the given point. Over a box's middle that is y = 1.5, so the top at y =
        // 1 is met after half of the 1 m reach.
        RaycastHit hit;
        return Physics::Raycast(at + Vector3(0.0f, 1.0f, 0.0f), Vector3::down(), hit, 1.0f) ? hit.collider()->gameObject() : nullptr;
    };
    auto check = [&](const char* when) {
        int wrong = 0, gapsHit = 0;
        for (GameObject* b : boxes) {
            if (!b) continue;
            const Vector3 at = b->transform()->position();
            wrong += below(at) == b ? 0 : 1;
            // Half a spacing along both axes lands in the crossing of two gaps, 0.5 m from the
            // nearest faces. A hit there would mean a box is reported larger than it is or in the
            // wrong place.
            gapsHit += below(at + Vector3(1.5f, 0.0f, 1.5f)) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << when;
        EXPECT_EQ(gapsHit, 0) << when;
    };
    // Runs before any frame, so the boxes must be found as soon as they are made.
    check("just joined");
    Engine::Instance().Run(0.2f, 0.02f);
    check("settled");
    for (size_t i = 0; i < boxes.size(); i += 2) {
        Object::DestroyImmediate(boxes[i]);
        // Keeps the slot but clears the pointer, so check skips it instead of reading a destroyed
        // object.
        boxes[i] = nullptr;
    }
    // The first block ends at x = 58, so the second, starting near x = 100, doesn't fill the gaps
    // left by the destroyed boxes.
    for (int i = 0; i < 200; ++i) place(i, 100.0f);
    check("half gone, more come");
    Engine::Instance().Run(0.2f, 0.02f);
    check("settled again");
    // A body dropped on a box of the second block lands on it.
    GameObject* ball = MakeBox("Ball", Vector3(100.0f, 3.0f, 0.0f), Vector3(0.5f, 0.5f, 0.5f), 1.0f);
    Engine::Instance().Run(1.5f, 0.02f);
    // It rests on a top at y = 1 with half its own height of 0.5 below its centre: 1 + 0.25 =
    // 1.25.
    EXPECT_NEAR(ball->transform()->position().y, 1.25f, 0.05f);
    Engine::Instance().Reset();
}

// A collider on an object below a moving, turning body (a car's part) is found where the body
// carries it, far from the origin too, and where it is after it moves on the body; only that move
// rebuilds the body (rounding far out is no move).
TEST(PhysicsBodyPartQueryTest, APartOfABodyFarFromTheOriginIsFoundWhereItIs) {
    Engine::Instance().Reset();
    // Without gravity the car keeps its height, so its motion is only the velocity and spin given
    // below.
    Physics::set_gravity(Vector3::zero());
    GameObject* car = MakeBox("Car", Vector3(2000.0f, 1.0f, 800.0f), Vector3(2.0f, 1.0f, 2.0f), 100.0f);
    GameObject* part = MakeBox("Part", Vector3::zero(), Vector3(1.0f, 1.0f, 1.0f));
    part->transform()->SetParent(car->transform(), false);
    // In the car's own space, so it turns with the car. The part covers z from 2.5 to 3.5 while
    // the car's box ends at 1, and a ray down on one can't hit the other.
    part->transform()->set_localPosition(Vector3(0.0f, 0.0f, 3.0f));
    auto* body = car->GetComponent<Rigidbody>();
    body->set_velocity(Vector3(7.0f, 0.0f, 3.0f));
    body->set_angularVelocity(Vector3(0.0f, 0.3f, 0.0f));
    auto hitAt = [](const Vector3& at) -> GameObject* {
        RaycastHit hit;
        return Physics::Raycast(at + Vector3(0.0f, 5.0f, 0.0f), Vector3::down(), hit, 10.0f) ? hit.collider()->gameObject() : nullptr;
    };
    for (int round = 0; round < 3; ++round) {
        Engine::Instance().Run(0.5f, 0.02f);
        // Worked out from the car's current pose, so it follows both travel and turn. The part
        // changes ends at the close of round 1, so only round 2 looks for it at -3.
        const Vector3 expected = car->transform()->TransformPoint(Vector3(0.0f, 0.0f, round == 2 ? -3.0f : 3.0f));
        EXPECT_EQ(hitAt(expected), part) << "round " << round;
        EXPECT_EQ(hitAt(car->transform()->position()), car) << "round " << round;
        // Moves the part only after this round's checks at the old place are done.
        if (round == 1) part->transform()->set_localPosition(Vector3(0.0f, 0.0f, -3.0f));
        if (round == 1) {
            // One frame is enough for the move to count: the part is found at its new place and
            // nothing is left at the old one.
            Engine::Instance().StepFrame(0.02f);
            EXPECT_EQ(hitAt(car->transform()->TransformPoint(Vector3(0.0f, 0.0f, -3.0f))), part);
            EXPECT_EQ(hitAt(car->transform()->TransformPoint(Vector3(0.0f, 0.0f, 3.0f))), nullptr);
        }
    }
    // Three runs of half a second at 7 m/s make about 10.5 m, which shows that the rounds tested a
    // body that really moved.
    EXPECT_GT(car->transform()->position().x, 2010.0f);
    // Only the move of the part rebuilt the body; the body's own travel far out never did.
    const long before = Physics::Counts().bodyRebuilds;
    Engine::Instance().Run(1.0f, 0.02f);
    EXPECT_EQ(Physics::Counts().bodyRebuilds, before);
    Engine::Instance().Reset();
}

}  // namespace
