// Pedestrians in the generated city: the traffic spawns them on the sidewalk graph around the hero
// and they walk the pavements from point to point.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/PedestrianHumanoidController.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/physics/Collider.h"
#include "platform/math/Maths.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/npc/PeopleInCity.h"

using namespace platform;

namespace {

class PedestriansInCityTest : public npc_test::PeopleInCityTest {
protected:
    std::vector<BaseNPC*> Walkers() const {
        std::vector<BaseNPC*> all = People();
        std::erase_if(all, [](BaseNPC* n) { return n->CurrentControllerType() != BaseNPC::NPCControllerType::Pedestrian; });
        return all;
    }
};

TEST_F(PedestriansInCityTest, PedestriansWalkTheirBlockOfPavement) {
    Run(6.0f);
    std::vector<BaseNPC*> walkers = Walkers();
    ASSERT_GE(walkers.size(), 5u) << "the traffic spawns pedestrians on the sidewalks around the hero";
    std::map<BaseNPC*, Vector3> start;
    std::map<BaseNPC*, float> walked;
    for (BaseNPC* w : walkers) start[w] = w->transform()->position();
    std::map<BaseNPC*, Vector3> last = start;
    for (int i = 0; i < 40; ++i) {
        Run(0.5f);
        for (BaseNPC* w : walkers) {
            if (!w->gameObject()->activeSelf() || w->CurrentControllerType() != BaseNPC::NPCControllerType::Pedestrian) continue;
            walked[w] += Vector3::Distance(w->transform()->position(), last[w]);
            last[w] = w->transform()->position();
            EXPECT_NEAR(w->transform()->position().y, 0.16f, 0.35f) << w->gameObject()->name() << " on the pavement";
        }
    }
    int longWalks = 0;
    for (auto& [w, d] : walked) longWalks += d > 15.0f ? 1 : 0;
    // Free lanes: hardly anyone stands stuck at a lamp, a bench or a person standing on the pavement.
    EXPECT_GE(longWalks * 4, static_cast<int>(walked.size()) * 3) << "they walk on from point to point";
    // Pavements only: a walker is never in the middle of a road.
    for (BaseNPC* w : walkers) {
        auto* c = dynamic_cast<PedestrianHumanoidController*>(w->CurrentController());
        if (!c) continue;
        EXPECT_NE(c->CurrentFromPoint(), nullptr);
        EXPECT_GE(c->CurrentLine(), 1);
    }
}

// Every walker's lane on the pavements around the hero, a body's width wide from the knee to the
// head, is free of lamp posts, benches, planters and the people standing there.
TEST_F(PedestriansInCityTest, NothingStandsInTheWalkersLanes) {
    // The walkers themselves are in their lanes.
    testing_support::ClearPedestrians();
    auto& traffic = Game::Traffic::TrafficManager::Instance();
    const Vector3 hero = PlayerManager::Instance()->Player->transform()->position();
    const int mask = LayerNames::GetMask({"SimpleStaticObject", "ComplexStaticObject", "SmallDynamic", "Character"});
    int lanes = 0;
    std::map<std::string, int> blockers;
    for (Game::Traffic::RoadPoint* from : traffic.listPointsSidewalk) {
        if (Vector3::Distance(from->Point, hero) > 100.0f) continue;
        for (const auto& link : from->RoadLinks) {
            const Game::Traffic::RoadPoint* to = link ? link->Link.get() : nullptr;
            if (!to) continue;
            for (int line = 1; line <= std::max(1, from->LineCount); ++line) {
                Vector3 a, b;
                traffic.CalcTargetSidewalkPoint(from, to, line, a, b);
                ++lanes;
                for (float y : {0.5f, 1.3f})
                    for (platform::Collider* c :
                         Physics::OverlapCapsule(a + Vector3(0, y, 0), b + Vector3(0, y, 0), 0.3f, mask, QueryTriggerInteraction::Ignore)) {
                        // The city's own furniture and people; not what the game left lying (a rider's board).
                        const std::string root = c->transform()->root()->gameObject()->name();
                        if (root == "City" || root == "Props" || root == "People" || root == "TrafficLights" || root == "MetroStations")
                            ++blockers[root + "/" + c->gameObject()->name()];
                    }
            }
        }
    }
    EXPECT_GT(lanes, 60) << "the pavements around the hero have their lanes";
    std::string found;
    for (const auto& [name, n] : blockers) found += name + " x" + std::to_string(n) + " ";
    EXPECT_TRUE(blockers.empty()) << "in the lanes: " << found;
}

}  // namespace

namespace {

TEST_F(PedestriansInCityTest, RidersRideTheirPropsAlongThePavement) {
    float ahead = 8.0f;
    for (const char* name : {"SkateboardRider", "HoverboardRider", "GyroRider", "SmallBicycleRider"}) {
        SCOPED_TRACE(name);
        Player* hero = PlayerInteractionsManager::Player();
        GameObject* t = platform::SceneFile::FindTemplate(std::string("NPC/") + name);
        ASSERT_NE(t, nullptr);
        // On the middle of the pavement (turning round a metre from the wall it would ride into it),
        // clear of the hero, of anybody else its sensor would stop for whichever way its lane runs, and
        // of the prop the rider before it left lying where it was pooled.
        const Vector3 at = hero->transform()->position() + Vector3(1.0f, 0.1f, ahead);
        ahead += 7.0f;
        testing_support::ClearPeopleNear(at, 10.0f);
        GameObject* go = pool->GetFromPool(t, at, platform::Quaternion::identity());
        auto* npc = go->GetComponent<BaseNPC>();
        BaseControllerNPC* c = nullptr;
        npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian, c);
        auto* rider = dynamic_cast<PedestrianHumanoidController*>(c);
        ASSERT_NE(rider, nullptr);
        ASSERT_NE(rider->behvObject.get(), nullptr);
        EXPECT_TRUE(rider->behvObject->activeInHierarchy()) << "the prop is shown under the rider";
        EXPECT_NE(rider->CurrentFromPoint(), nullptr);
        const Vector3 start = go->transform()->position();
        // Time to turn round first when its lane runs the other way.
        Run(5.0f);
        EXPECT_GT(Vector3::Distance(go->transform()->position(), start), 3.0f) << "it rides on";
        EXPECT_NEAR(go->transform()->position().y, 0.3f, 0.45f) << "on the pavement";
        pool->ReturnToPool(go);
    }
}

}  // namespace

namespace {

// Distance from `p` to the segment a-b, on the ground plane.
float FlatDistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a, ap = p - a;
    ab.y = ap.y = 0.0f;
    const float t = ab.sqrMagnitude() > 1e-6f ? std::clamp(Vector3::Dot(ap, ab) / ab.sqrMagnitude(), 0.0f, 1.0f) : 0.0f;
    Vector3 d = ap - ab * t;
    d.y = 0.0f;
    return d.magnitude();
}

// Open ground on the mesh near the hero from which a building stands between a walker and its
// nearest sidewalk point: the yards and alleys between a block's buildings.
std::vector<Vector3> YardsNearTheHero() {
    auto& traffic = Game::Traffic::TrafficManager::Instance();
    const Vector3 hero = PlayerManager::Instance()->Player->transform()->position();
    const int buildings = LayerNames::GetMask({"ComplexStaticObject", "SimpleStaticObject"});
    std::vector<Vector3> yards;
    for (float x = -60.0f; x <= 60.0f; x += 2.0f)
        for (float z = -60.0f; z <= 60.0f; z += 2.0f) {
            RaycastHit ground;
            const Vector3 p = hero + Vector3(x, 0.0f, z);
            if (!Physics::Raycast(p + Vector3::up() * 3.0f, Vector3::down(), ground, 4.0f)) continue;
            if (Physics::CheckSphere(ground.point() + Vector3::up(), 0.6f)) continue;
            NavigationHit onMesh;
            if (!NavigationMesh::NearestPoint(ground.point(), 0.3f, NavigationMesh::kAllAreas, onMesh)) continue;
            Game::Traffic::RoadPoint* nearest = traffic.FindClosestPedestrianPoint(ground.point());
            if (!nearest || Vector3::Distance(nearest->Point, ground.point()) < 8.0f) continue;
            if (Physics::Linecast(ground.point() + Vector3::up(), nearest->Point + Vector3::up(), buildings)) yards.push_back(ground.point());
        }
    return yards;
}

// A walker off its lane in a yard finds its way out round the buildings to its lane and walks on
// along the pavement, instead of standing against the wall between it and its lane's end: handed
// back to walking where a fight left it, or sent straight into the wall and turning back after
// standing there 4 s.
class YardWalkerTable : public PedestriansInCityTest, public ::testing::WithParamInterface<bool> {};

TEST_P(YardWalkerTable, WalksRoundTheBuildingsToItsLane) {
    const bool sentIntoTheWall = GetParam();
    auto& traffic = Game::Traffic::TrafficManager::Instance();
    const std::vector<Vector3> yards = YardsNearTheHero();
    ASSERT_GE(yards.size(), 20u) << "the blocks round the start have yards and alleys";
    GameObject* civilian = SceneFile::FindTemplate("NPC/Civilian1");
    ASSERT_NE(civilian, nullptr);
    for (size_t k = 0; k < yards.size(); k += yards.size() / 4) {
        const Vector3 at = yards[k] + Vector3::up() * 0.05f;
        SCOPED_TRACE(testing::Message() << "in the yard at " << at.x << ", " << at.z);
        GameObject* go = pool->GetFromPool(civilian, at, Quaternion::identity());
        auto* npc = go->GetComponent<BaseNPC>();
        BaseControllerNPC* c = nullptr;
        // What the combat controller's hand-back does once the fight is over.
        npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian, c);
        auto* walker = dynamic_cast<PedestrianHumanoidController*>(c);
        ASSERT_NE(walker, nullptr);
        ASSERT_NE(walker->CurrentFromPoint(), nullptr);
        // The same lane given as traffic gives a new walker's: its end lies straight through the wall.
        if (sentIntoTheWall) walker->InitPedestrianPath(walker->CurrentFromPoint(), walker->CurrentToPoint(), walker->CurrentLine());
        // Round a block takes up to about a minute's walk.
        float farthest = 0.0f, offLane = Maths::Infinity;
        for (int i = 0; i < 70 && !(farthest > 10.0f && offLane < 1.0f); ++i) {
            Run(1.0f);
            const Vector3 now = go->transform()->position();
            farthest = std::max(farthest, Vector3::Distance(now, at));
            Vector3 a, b;
            traffic.CalcTargetSidewalkPoint(walker->CurrentFromPoint(), walker->CurrentToPoint(), walker->CurrentLine(), a, b);
            offLane = FlatDistanceToSegment(now, a, b);
        }
        EXPECT_GT(farthest, 10.0f) << "it walks away from the wall";
        EXPECT_LT(offLane, 1.0f) << "to its lane on the pavement";
        pool->ReturnToPool(go);
    }
}

INSTANTIATE_TEST_SUITE_P(HandedBackOrStuck, YardWalkerTable, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "SentIntoTheWall" : "HandedBack"; });

}  // namespace
