// The pedestrian controller on a small sidewalk graph: it walks to its lane's end, takes the next
// segment on arrival, turns back after standing blocked for four seconds, stays put where the
// graph leads nowhere, and a simple NPC stays at its spot.
#include <gtest/gtest.h>

#include <array>

#include "npc/PedestrianHumanoidController.h"
#include "npc/traffic/RoadPoint.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/scene/Instantiate.h"
#include "tests/npc/NpcScene.h"

using namespace platform;
using Game::Traffic::RoadGraph;
using Game::Traffic::RoadLink;
using Game::Traffic::RoadPoint;
using Game::Traffic::TrafficManager;

namespace {

class PedestrianTest : public npc_test::NpcScene {
protected:
    void SetUp() override {
        NpcScene::SetUp();
        traffic = GameObject::Create("Traffic")->AddComponent<TrafficManager>();
        GameObject* t = GameObject::CreateTemplate("PedestrianController");
        walker = t->AddComponent<PedestrianHumanoidController>();
        sensorTemplate = t->AddComponent<DummyNPCSensor>();
        walker->ObstacleSensor = sensorTemplate;
        npcTemplate->GetComponent<HumanoidNPC>()->Controllers.push_back({BaseNPC::NPCControllerType::Pedestrian, walker});
    }
    void TearDown() override {
        Game::Traffic::ReleaseGraph(graph);
        NpcScene::TearDown();
    }
    RoadPoint* At(Vector3 p) {
        auto point = std::make_shared<RoadPoint>();
        point->Point = p;
        point->LineCount = 1;
        graph.push_back(point);
        return point.get();
    }
    void TwoWay(RoadPoint* a, RoadPoint* b) {
        auto shared = [this](RoadPoint* p) {
            for (auto& s : graph)
                if (s.get() == p) return s;
            return std::shared_ptr<RoadPoint>();
        };
        auto ab = std::make_shared<RoadLink>();
        ab->Link = shared(b);
        a->RoadLinks.push_back(ab);
        auto ba = std::make_shared<RoadLink>();
        ba->Link = shared(a);
        b->RoadLinks.push_back(ba);
    }
    void File() { traffic->AddPoints(graph, traffic->sectorToSidewalkPoints, traffic->listPointsSidewalk); }
    // A filed walk 20 m up from the origin, then 20 m east: its three points.
    std::array<RoadPoint*, 3> Corner() {
        RoadPoint* a = At({0, 0, 0});
        RoadPoint* b = At({0, 0, 20});
        RoadPoint* c = At({20, 0, 20});
        TwoWay(a, b);
        TwoWay(b, c);
        File();
        return {a, b, c};
    }
    // A filed walk 30 m up from the origin.
    std::array<RoadPoint*, 2> Street() {
        RoadPoint* a = At({0, 0, 0});
        RoadPoint* b = At({0, 0, 30});
        TwoWay(a, b);
        File();
        return {a, b};
    }
    PedestrianHumanoidController* Walker(const Vector3& at) {
        HumanoidNPC* npc = Take(at);
        BaseControllerNPC* c = nullptr;
        npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian, c);
        return dynamic_cast<PedestrianHumanoidController*>(c);
    }
    TrafficManager* traffic = nullptr;
    PedestrianHumanoidController* walker = nullptr;
    DummyNPCSensor* sensorTemplate = nullptr;
    RoadGraph graph;
};

TEST_F(PedestrianTest, AWalkerStartsOnTheNearestPointsLaneAndTakesTheNextSegmentOnArrival) {
    const auto [a, b, c] = Corner();
    PedestrianHumanoidController* p = Walker({0.5f, 0.1f, 1.0f});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CurrentFromPoint(), a);
    EXPECT_EQ(p->CurrentToPoint(), b);
    EXPECT_EQ(p->CurrentLine(), 1);
    EXPECT_GT(p->MovePoint.z, 15.0f) << "the end of its lane, by the next point";
    // Arrived (standing at its move point, the way clear): the next tick routes on from there.
    p->CurrentControlledNpc->transform()->set_position(p->MovePoint);
    Run(1.1f);
    EXPECT_EQ(p->CurrentFromPoint(), b);
    EXPECT_NE(p->CurrentToPoint(), b);
}

// Standing still short of its point is no arrival: neither before it has set off nor while held up.
TEST_F(PedestrianTest, AWalkerShortOfItsPointKeepsItsSegment) {
    const auto [a, b, c] = Corner();
    PedestrianHumanoidController* p = Walker({0.5f, 0.1f, 1.0f});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->CurrentToPoint(), b);
    const Vector3 target = p->MovePoint;
    Frame();  // its first routing tick comes before its first walk
    EXPECT_EQ(p->CurrentFromPoint(), a);
    EXPECT_EQ(p->CurrentToPoint(), b);
    DummyNPCSensor* sensor = p->ObstacleSensor.get();
    ASSERT_NE(sensor, nullptr);
    for (int i = 0; i < 75; ++i) {
        sensor->counter = 1.0f;  // held up for a second and a half
        Frame();
    }
    EXPECT_FALSE(p->IsMoving());
    Run(2.5f);  // the way clear again: a second's wait, then on along the same lane
    EXPECT_EQ(p->CurrentFromPoint(), a);
    EXPECT_EQ(p->CurrentToPoint(), b);
    EXPECT_LT(Vector3::Distance(p->MovePoint, target), 0.01f);
    EXPECT_TRUE(p->IsMoving()) << "it walks on towards its point";
}

TEST_F(PedestrianTest, AWalkerBlockedForMoreThanFourSecondsTurnsBack) {
    const auto [a, b] = Street();
    PedestrianHumanoidController* p = Walker({0.5f, 0.1f, 1.0f});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->CurrentToPoint(), b);
    DummyNPCSensor* sensor = p->ObstacleSensor.get();
    ASSERT_NE(sensor, nullptr);
    float turned = 0.0f;
    for (int i = 0; i < 400 && turned == 0.0f; ++i) {
        sensor->counter = 1.0f;  // something solid stands in front all the while
        Frame();
        if (p->CurrentToPoint() == a) turned = platform::Time::time();
    }
    ASSERT_GT(turned, 0.0f) << "it turned back";
    EXPECT_EQ(p->CurrentFromPoint(), b);
    // Standing counts in half-second ticks; the turn comes at the first tick past four seconds.
    EXPECT_GT(turned, 4.0f);
    EXPECT_LT(turned, 5.6f);
    EXPECT_LT(p->MovePoint.z, 10.0f) << "its new lane ends back at the first point";
}

TEST_F(PedestrianTest, WhereTheGraphLeadsNowhereTheWalkerStaysPut) {
    At({0, 0, 0});  // a point without links
    File();
    PedestrianHumanoidController* p = Walker({1.0f, 0.1f, 1.0f});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CurrentFromPoint(), nullptr);
    const Vector3 start = p->CurrentControlledNpc->transform()->position();
    Run(3.0f);
    EXPECT_FALSE(p->IsMoving());
    EXPECT_LT(Vector3::Distance(p->CurrentControlledNpc->transform()->position(), start), 0.1f);
    EXPECT_LT(Vector3::Distance(p->MovePoint, start), 0.1f) << "its move point is where it stands";
}

TEST_F(PedestrianTest, ASimpleNpcStaysAtItsSpotAndTurnsBackTowardsIt) {
    HumanoidNPC* npc = Take({5, 0.1f, 5});
    auto* s = dynamic_cast<SimpleHumanoidController*>(npc->CurrentController());
    ASSERT_NE(s, nullptr);
    EXPECT_LT(Vector3::Distance(s->MovePoint, Vector3(5, 0.1f, 5)), 1e-3f);
    // Pushed 3 units away, facing away from the spot: it turns towards it and wants to walk back.
    npc->transform()->set_position({8, 0.1f, 5});
    npc->transform()->set_rotation(Quaternion::LookRotation(Vector3(1, 0, 0)));
    Run(1.0f);
    EXPECT_TRUE(s->IsMoving());
    EXPECT_GT(Vector3::Dot(npc->transform()->forward(), Vector3(-1, 0, 0)), 0.0f) << "turning towards its spot";
    // On its spot (within the stopping distance) it stands.
    npc->transform()->set_position({5.5f, 0.1f, 5});
    Run(0.2f);
    EXPECT_FALSE(s->IsMoving());
}

// A standing body creeps by a fraction of a millimetre as it settles. That leaves its spot just
// behind it: the NPC must not turn round towards it, and its body must fall asleep.
TEST_F(PedestrianTest, ASimpleNpcCreptOffItsSpotByAHairKeepsItsHeadingAndItsBodySleeps) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->set_position({5, -0.5f, 5});
    ground->AddComponent<BoxCollider>()->set_size({20, 1, 20});
    struct Case {
        float behind;  // how far forward of its spot the NPC stands
        bool turns;
    };
    const Case cases[] = {{0.0001f, false}, {0.0005f, false}, {0.005f, false}, {0.3f, true}};
    for (const Case& c : cases) {
        HumanoidNPC* npc = Take({5, 1.0f, 5});
        auto* body = npc->gameObject()->AddComponent<Rigidbody>();
        body->set_constraints(RigidbodyConstraints::FreezeRotation);
        Run(2.5f);  // it lands and settles on its spot
        ASSERT_TRUE(body->IsSleeping()) << c.behind;
        npc->transform()->set_position(npc->transform()->position() + Vector3(0, 0, c.behind));
        Run(2.6f);
        const float facing = Vector3::Dot(npc->transform()->forward(), Vector3::forward());
        if (c.turns) {
            EXPECT_LT(facing, 0.0f) << c.behind << ": it faces its spot behind it";
        } else {
            EXPECT_GT(facing, 0.999f) << c.behind << ": it keeps its heading";
            EXPECT_TRUE(body->IsSleeping()) << c.behind;
        }
        Object::DestroyImmediate(body);
        pool->ReturnToPool(npc->gameObject());
    }
}

TEST_F(PedestrianTest, APedestrianHitTurnsToFightAndItsPropIsLeftBehind) {
    Street();
    GameObject* board = GameObject::CreateTemplate("Skateboard");
    board->AddComponent<BoxCollider>()->set_size({0.25f, 0.1f, 0.8f});
    walker->dummyPropObject = board;
    walker->behaiviour = HumanoidBehaiviour::SkateBoard;
    PedestrianHumanoidController* p = Walker({0.5f, 0.1f, 1.0f});
    ASSERT_NE(p, nullptr);
    BaseNPC* npc = p->CurrentControlledNpc.get();
    auto* thug = Make<HitEntity>("Thug");
    thug->Faction = Faction::Gang;
    const size_t before = platform::FindObjectsOfType<BoxCollider>().size();
    Status(npc)->OnHit(DamageType::MeleeHit, thug, 5.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_EQ(npc->CurrentControllerType(), BaseNPC::NPCControllerType::Smart);
    EXPECT_EQ(p->CurrentFromPoint(), nullptr) << "its segment cleared";
    EXPECT_EQ(platform::FindObjectsOfType<BoxCollider>().size(), before + 1) << "a board left lying";
}

}  // namespace
