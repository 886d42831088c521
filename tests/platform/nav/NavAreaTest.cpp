// Area volumes at the bake, and agents that pay their own price for an area: a car that keeps to
// the road while there is one.
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/Rigidbody.h"
#include "tests/platform/nav/NavTestSupport.h"

using namespace platform;
using namespace nav_test;

namespace {

class NavAreaTest : public NavTest {};

constexpr int kRoadOnly = 1 << NavigationMesh::kRoadArea;
constexpr int kLand = (1 << NavigationMesh::kGroundArea) | kRoadOnly;

NavigationSource Road(const Vector3& centre, const Vector3& size, float yaw = 0.0f) {
    return NavigationBake::AreaVolume(centre, size, Quaternion::Euler(0, yaw, 0), NavigationMesh::kRoadArea);
}

// An L of road 6 wide: west to east along z = -20, then north along x = 20.
const std::string& CornerBytes() {
    static const std::string bytes = Bake({Ground(), Road(Vector3(0, 0, -20), Vector3(46, 2, 6)), Road(Vector3(20, 0, 0), Vector3(6, 2, 46))});
    return bytes;
}

int AreaAt(const Vector3& p, int mask = NavigationMesh::kAllAreas) {
    NavigationHit hit;
    return NavigationMesh::NearestPoint(p, 0.3f, mask, hit) ? hit.area : -1;
}

bool OnRoad(const Vector3& p) { return (std::fabs(p.z + 20.0f) <= 3.05f && p.x <= 23.05f) || (std::fabs(p.x - 20.0f) <= 3.05f && p.z >= -23.05f); }

TEST_F(NavAreaTest, AVolumeGivesTheGroundInsideItsAreaAndAddsNothingToStandOn) {
    EXPECT_EQ(NavigationMesh::AreaNumber("Road"), NavigationMesh::kRoadArea);
    EXPECT_EQ(NavigationMesh::AreaName(NavigationMesh::kRoadArea), "Road");
    // A volume above the ground, out of the ground's reach, marks nothing and stands for nothing.
    Load(Bake({Ground(), Road(Vector3(0, 0, 0), Vector3(10, 2, 10)), Road(Vector3(20, 8, 20), Vector3(6, 2, 6))}));
    EXPECT_EQ(AreaAt(Vector3(0, 0, 0)), NavigationMesh::kRoadArea);
    EXPECT_EQ(AreaAt(Vector3(4.5f, 0, -4.5f)), NavigationMesh::kRoadArea);
    EXPECT_EQ(AreaAt(Vector3(6, 0, 0)), NavigationMesh::kGroundArea);
    EXPECT_EQ(AreaAt(Vector3(0, 0, 6), kRoadOnly), -1);
    EXPECT_EQ(AreaAt(Vector3(20, 0, 20)), NavigationMesh::kGroundArea);
    EXPECT_EQ(AreaAt(Vector3(20, 8, 20)), -1);
    // Volumes alone are nothing to stand on.
    NavigationBakeResult r = NavigationBake::Bake({Road(Vector3(0, 0, 0), Vector3(10, 2, 10))}, SmallTiles());
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_FALSE(r.error.empty());
}

TEST_F(NavAreaTest, ATurnedVolumeMarksItsOwnFootprintNotTheBoxAroundIt) {
    // 4 wide and 20 long, turned 45 degrees: its long axis runs north-east.
    Load(Bake({Ground(), Road(Vector3(0, 0, 0), Vector3(4, 2, 20), 45.0f)}));
    EXPECT_EQ(AreaAt(Vector3(5.6f, 0, 5.6f)), NavigationMesh::kRoadArea);
    EXPECT_EQ(AreaAt(Vector3(-5.6f, 0, -5.6f)), NavigationMesh::kRoadArea);
    // Inside the upright box around it, outside the turned one.
    EXPECT_EQ(AreaAt(Vector3(5.0f, 0, -5.0f)), NavigationMesh::kGroundArea);
}

TEST_F(NavAreaTest, TheBakeCollectsVolumesFromTheSceneScaledAndByName) {
    GameObject* road = GameObject::Create("Road");
    road->transform()->set_position(Vector3(4, 0, 6));
    road->transform()->set_localScale(Vector3(3, 1, 5));
    auto* area = road->AddComponent<NavigationArea>();
    area->set_area("Road");
    area->set_size(Vector3(2, 2, 2));
    GameObject* unknown = GameObject::Create("Lava");
    unknown->AddComponent<NavigationArea>()->set_area("Lava");
    // A moving body's volume would mark ground it leaves.
    GameObject* moving = GameObject::Create("Moving");
    moving->AddComponent<Rigidbody>();
    moving->AddComponent<NavigationArea>()->set_area("Road");
    std::vector<NavigationSource> sources = NavigationBake::Collect({road, unknown, moving});
    ASSERT_EQ(sources.size(), 1u);
    const NavigationSource& s = sources[0];
    EXPECT_TRUE(s.marksArea);
    EXPECT_TRUE(s.solidBox);
    EXPECT_EQ(s.area, NavigationMesh::kRoadArea);
    EXPECT_EQ(s.centre, Vector3(4, 0, 6));
    EXPECT_EQ(s.halfSize, Vector3(3, 1, 5));
    // A volume changes what a bake records, so a changed road bakes again.
    const std::vector<NavigationSource> without = {Ground()};
    std::vector<NavigationSource> with = without;
    with.push_back(s);
    EXPECT_NE(NavigationBake::SourceHash(without, SmallTiles()), NavigationBake::SourceHash(with, SmallTiles()));
}

TEST_F(NavAreaTest, AnAgentsOwnCostTakesThePlaceOfTheWorldsOnlyWhereItHasOne) {
    NavigationAgent* a = MakeAgent("Car", Vector3::zero());
    a->set_areaCosts({10.0f, 0.0f, std::nanf("")});
    EXPECT_FLOAT_EQ(a->AreaCost(NavigationMesh::kGroundArea), 10.0f);
    EXPECT_FLOAT_EQ(a->AreaCost(NavigationMesh::kWaterArea), NavigationMesh::AreaCost(NavigationMesh::kWaterArea));
    EXPECT_FLOAT_EQ(a->AreaCost(NavigationMesh::kRoadArea), NavigationMesh::AreaCost(NavigationMesh::kRoadArea));
    EXPECT_FLOAT_EQ(a->AreaCost(3), NavigationMesh::AreaCost(3));
    EXPECT_FLOAT_EQ(a->AreaCost(-1), 0.0f);
    a->set_areaCosts(std::vector<float>(40, 3.0f));
    EXPECT_EQ(a->areaCosts().size(), 16u);
}

// Where the two agents' ways run: one that pays more for ground keeps to the L of road round the
// corner, one that pays the world's cuts across.
TEST_F(NavAreaTest, AnAgentThatPaysMoreForGroundKeepsToTheRoadRoundTheCorner) {
    Load(CornerBytes());
    const Vector3 from(-20, 0, -20), to(20, 0, 20);
    NavigationAgent* car = MakeAgent("Car", from, 1.0f);
    car->set_areaMask(kLand);
    car->set_areaCosts({10.0f});
    car->set_movesObject(false);
    NavigationAgent* walker = MakeAgent("Walker", from + Vector3(0, 0, 1.5f));
    walker->set_movesObject(false);
    ASSERT_TRUE(car->SetDestination(to));
    ASSERT_TRUE(walker->SetDestination(to));
    ASSERT_TRUE(RunUntil(2.0f, [&] { return !car->pathPending() && !walker->pathPending(); }));
    Frame();
    const std::vector<Vector3> carWay = car->PathCorners(), walkerWay = walker->PathCorners();
    ASSERT_GE(carWay.size(), 3u);
    for (const Vector3& c : carWay) EXPECT_TRUE(OnRoad(c)) << c.x << " " << c.z;
    EXPECT_NEAR(carWay.back().x, 20.0f, 0.1f);
    EXPECT_NEAR(carWay.back().z, 20.0f, 0.1f);
    EXPECT_GT(car->desiredVelocity().x, 0.5f) << "east along the road first";
    // The walker's way is the straight one, over the ground.
    ASSERT_EQ(walkerWay.size(), 2u);
    EXPECT_GT(car->remainingDistance(), walker->remainingDistance() + 10.0f);
}

TEST_F(NavAreaTest, OffTheRoadTheCarStillHasAWayAndItRejoinsTheRoad) {
    Load(CornerBytes());
    // On the ground 7 m north of the road's first leg, heading for the road's far end.
    NavigationAgent* car = MakeAgent("Car", Vector3(-10, 0, -10), 1.0f);
    car->set_areaMask(kLand);
    car->set_areaCosts({10.0f});
    car->set_movesObject(false);
    ASSERT_TRUE(car->SetDestination(Vector3(20, 0, 20)));
    ASSERT_TRUE(RunUntil(2.0f, [&] { return !car->pathPending(); }));
    Frame();
    const std::vector<Vector3> way = car->PathCorners();
    ASSERT_GE(way.size(), 3u);
    for (size_t i = 1; i < way.size(); ++i) EXPECT_TRUE(OnRoad(way[i])) << way[i].x << " " << way[i].z;
    EXPECT_LT(car->desiredVelocity().z, -0.1f) << "towards the road";
}

TEST_F(NavAreaTest, AgentsThatDifferOnlyInTheirCostsGetTheirOwnWays) {
    Load(CornerBytes());
    NavigationAgent* cheap = MakeAgent("Cheap", Vector3(-20, 0, -20), 1.0f);
    NavigationAgent* dear = MakeAgent("Dear", Vector3(-20, 0, -18), 1.0f);
    for (NavigationAgent* a : {cheap, dear}) {
        a->set_areaMask(kLand);
        a->set_movesObject(false);
    }
    dear->set_areaCosts({10.0f});
    ASSERT_TRUE(cheap->SetDestination(Vector3(20, 0, 20)));
    ASSERT_TRUE(dear->SetDestination(Vector3(20, 0, 20)));
    ASSERT_TRUE(RunUntil(2.0f, [&] { return !cheap->pathPending() && !dear->pathPending(); }));
    EXPECT_GE(dear->PathCorners().size(), 3u);
    EXPECT_GT(dear->remainingDistance(), cheap->remainingDistance() + 10.0f);
    // A change of the world's cost reaches the filter of an agent that has its own for another area.
    NavigationMesh::SetAreaCost(NavigationMesh::kRoadArea, 50.0f);
    ASSERT_TRUE(dear->SetDestination(Vector3(20, 0, 19)));
    ASSERT_TRUE(RunUntil(2.0f, [&] { return !dear->pathPending(); }));
    EXPECT_LT(dear->remainingDistance(), cheap->remainingDistance() + 3.0f) << "the road now dearer than the ground";
}

TEST_F(NavAreaTest, MoreThanSixteenDifferentWalksShareTheFirstFilterAndSaySoOnce) {
    Load(CornerBytes());
    std::vector<NavigationAgent*> agents;
    for (int i = 0; i < 18; ++i) {
        NavigationAgent* a = MakeAgent("Car" + std::to_string(i), Vector3(-20.0f + 2.0f * static_cast<float>(i), 0, -20), 0.4f);
        a->set_areaMask(kLand);
        a->set_areaCosts({2.0f + static_cast<float>(i)});
        a->set_movesObject(false);
        agents.push_back(a);
    }
    Frame();
    for (NavigationAgent* a : agents) ASSERT_TRUE(a->SetDestination(Vector3(20, 0, 20)));
    ASSERT_TRUE(RunUntil(2.0f, [&] {
        for (NavigationAgent* a : agents)
            if (a->pathPending() || !a->hasPath()) return false;
        return true;
    }));
    size_t said = 0;
    for (const std::string& m : log.Messages(LogType::Error)) said += m.find("more than 16") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

}  // namespace
