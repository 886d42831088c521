/*
 * Exercises the traffic manager's spawning decisions by calling its methods directly, mostly while
 * its object is switched off so that its own updates do not disturb the counts. Road points are
 * built by hand around the viewer's grid, and police spawning is driven through the player's
 * standing with the police faction. One test does switch the manager on, to check that parenting
 * riders and spawned objects afterwards needs no heap allocation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "foundation/SectorManager.h"
#include "npc/FactionsManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/render/DebugLines.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "tests/HeapCount.h"
#include "tests/TestSupport.h"
#include "foundation/PoolManager.h"

using namespace platform;
using namespace Game::Traffic;

namespace {

// The camera is made before the sector grid, and one frame runs so the grid has its viewer; tests
// that read the grid's centre depend on that. The graph owns the road points, and the raw pointers
// handed to the tests stay valid until TearDown releases it.
class TrafficSpawnTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->set_tag("MainCamera");
        cam->transform()->set_position({50, 0, 50});
        GameObject::Create("SectorManager")->AddComponent<SectorManager>();
        GameObject* go = GameObject::Create("Traffic");
        go->SetActive(false);
        traffic = go->AddComponent<TrafficManager>();
        Frame();  // the grid finds its viewer
    }
    void TearDown() override {
        // Points can link to each other in a ring, as two do in the lane test, so the graph is
        // released by an explicit call before the scene is torn down.
        ReleaseGraph(graph);
        EngineTest::TearDown();
    }
    // Points keep the order they were made in, so graph[0] is the first one. Tests use that to get
    // the shared pointer a link needs from the raw pointer returned here.
    RoadPoint* Point(Vector3 at) {
        auto p = std::make_shared<RoadPoint>();
        p->Point = at;
        graph.push_back(p);
        return p.get();
    }
    TrafficManager* traffic = nullptr;
    RoadGraph graph;
};

TEST_F(TrafficSpawnTest, PoliceCarsComeFromTwoPointsBelowZeroOneStarPerTwoPoints) {
    auto* factions = GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
    Run(1.5f);  // past the police cool-down since the start of the clock
    // One star per two full points below zero: -3.9 holds one full pair and gives 1, -5.0 holds
    // two and gives 2. The limit itself counts, so -2.0 already spawns.
    struct Case {
        float standing;
        bool spawns;
        int stars;
    } cases[] = {{-1.9f, false, 0}, {-2.0f, true, 1}, {-3.9f, true, 1}, {-5.0f, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standing);
        // The call takes a change, not a target, so the current value is subtracted first. Going
        // from -2.0 to -3.9 passes -1.9.
        factions->ChangePlayerRelations(::Faction::Police, c.standing - factions->GetPlayerRelationsValue(::Faction::Police));
        EXPECT_EQ(traffic->CheckCopsSpawn(), c.spawns);
        EXPECT_EQ(traffic->currStarsCount, c.stars);
        EXPECT_EQ(traffic->maxCopsVehicle, c.stars);
    }
    // At -5 (two stars): a full quota, a fresh cool-down or three transformer cars each hold police back.
    traffic->currentCopsVehicleCount = 2;
    EXPECT_FALSE(traffic->CheckCopsSpawn());
    // One car against a quota of two leaves room again, which shows that the count alone was
    // holding police back.
    traffic->currentCopsVehicleCount = 1;
    EXPECT_TRUE(traffic->CheckCopsSpawn());
    traffic->lastCopsSpawnTime = Time::time() - 0.5f;
    EXPECT_FALSE(traffic->CheckCopsSpawn());
    // The cool-down is put back in the past, so the transformer count is the one thing left that
    // can refuse the spawn.
    traffic->lastCopsSpawnTime = 0.0f;
    traffic->currentTransformersCount = 3;
    EXPECT_FALSE(traffic->CheckCopsSpawn());
}

// Child lists must get their room up front: once the manager has started, attaching kRidersKept
// riders to a pooled car, or twice kSpawnedKept objects to the manager, may not allocate.
// Everything is created before the counter starts, so it sees the parenting alone.
TEST_F(TrafficSpawnTest, ItsCarsHaveRoomForTheirDriversAndTheManagerForAllItSpawns) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    auto* pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
    GameObject* car = SceneFile::FindTemplate("Car");
    GameObject* police = SceneFile::FindTemplate("PoliceCar");
    ASSERT_TRUE(car && police);
    traffic->m_CitizenSpawnVehicles.m_VehicleList.Items().emplace_back(car->GetComponent<DrivableVehicle>());
    traffic->m_CopsSpawnList.m_Details.emplace_back();
    traffic->m_CopsSpawnList.m_Details.back().m_VehicleList.Items().emplace_back(police->GetComponent<DrivableVehicle>());
    pools->GetFromPool(police);  // a pool made before the traffic starts gets room in its copies too
    traffic->gameObject()->SetActive(true);
    Frame();
    std::vector<GameObject*> cars, riders, spawned;
    for (GameObject* t : {car, police, car, police}) cars.push_back(pools->GetFromPool(t));
    for (size_t i = 0; i < cars.size() * TrafficManager::kRidersKept; ++i) riders.push_back(GameObject::Create("Driver"));
    for (size_t i = 0; i < 2 * TrafficManager::kSpawnedKept; ++i) spawned.push_back(GameObject::Create("Spawned"));
    // A car already has children of its own, so the later check counts riders on top of these.
    const int parts = cars[0]->transform()->childCount();
    testing_support::HeapCount heap;
    // Integer division fills the cars in turn: the first kRidersKept riders go to car 0, the next
    // to car 1.
    for (size_t i = 0; i < riders.size(); ++i) riders[i]->transform()->SetParent(cars[i / TrafficManager::kRidersKept]->transform(), true);
    for (GameObject* s : spawned) s->transform()->SetParent(traffic->transform(), true);
    EXPECT_EQ(heap.Count(), 0);
    EXPECT_EQ(cars[0]->transform()->childCount(), parts + static_cast<int>(TrafficManager::kRidersKept));
    EXPECT_EQ(traffic->transform()->childCount(), static_cast<int>(spawned.size()));
}

TEST_F(TrafficSpawnTest, OnlyPointsStrictlyInsideTheRingAroundTheViewerAreTried) {
    std::map<int, std::vector<RoadPoint*>> buckets;
    SectorManager* grid = SectorManager::Instance();
    const Vector3 c = grid->DynamicWorldCenter();
    // The ring runs from 45 to 120 with both edges left out: 10 is too near, 45 and 120 lie
    // exactly on the edges, and 140 is too far.
    for (float d : {10.0f, 45.0f, 45.5f, 80.0f, 119.5f, 120.0f, 140.0f}) {
        RoadPoint* p = Point(c + Vector3(d, 0, 0));
        buckets[grid->GetSector(p->Point)].push_back(p);
    }
    std::set<float> tried;
    int got = traffic->SpawnTraffic(100, buckets, [&](RoadPoint* p) {
        // Distances are rounded to tenths, because subtracting the centre can leave a small float
        // error that would break the exact set comparison.
        tried.insert(std::round((p->Point.x - c.x) * 10.0f) / 10.0f);
        return true;
    });
    EXPECT_EQ(tried, (std::set<float>{45.5f, 80.0f, 119.5f}));
    EXPECT_EQ(got, 3);
    // Asking for one stops at the first success; failures are not counted.
    int calls = 0;
    // The first call fails and the second succeeds, so one spawn is reported after two tries and
    // the third point in the ring is left alone.
    EXPECT_EQ(traffic->SpawnTraffic(1, buckets, [&](RoadPoint*) { return ++calls == 2; }), 1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(traffic->SpawnTraffic(0, buckets, [&](RoadPoint*) { return true; }), 0);
}

TEST_F(TrafficSpawnTest, TheDensitySliderSetsBothLimitsAndSlotsCount) {
    // The slider value is cut to a whole number, not rounded: 7.9 gives 7.
    traffic->ChangeTrafficDensity(7.9f);
    EXPECT_EQ(traffic->MaxCountVehicles, 7);
    EXPECT_EQ(traffic->MaxCountPedestrians, 7);
    traffic->TakeCopVehicleSlot();
    traffic->TakeTransformerVehicleSlot();
    traffic->TakePedestrianSlot(nullptr);
    EXPECT_EQ(traffic->currentCopsVehicleCount, 1);
    EXPECT_EQ(traffic->currentTransformersCount, 1);
    EXPECT_EQ(traffic->currentPedestrianCount, 1);
    traffic->FreeCopVehicleSlot();
    traffic->FreeTransformerVehicleSlot();
    traffic->FreePedestrianSlot();
    EXPECT_EQ(traffic->currentCopsVehicleCount + traffic->currentTransformersCount + traffic->currentPedestrianCount, 0);
}

// A lane belongs to the sector of the point it starts from. The far point links to an active one
// and still adds no line, which leaves two lanes from a to b and two back, four in all.
TEST_F(TrafficSpawnTest, TheLaneViewDrawsEveryLaneOfTheActiveSectorsOnly) {
    SectorManager* grid = SectorManager::Instance();
    const Vector3 c = grid->DynamicWorldCenter();
    RoadPoint* a = Point(c + Vector3(10, 0, 0));
    RoadPoint* b = Point(c + Vector3(40, 0, 0));
    RoadPoint* far = Point(c + Vector3(5000, 0, 5000));
    a->LineCount = b->LineCount = 2;
    auto link = [](RoadPoint* from, const std::shared_ptr<RoadPoint>& to) {
        auto l = std::make_shared<RoadLink>();
        l->Link = to;
        from->RoadLinks.push_back(l);
    };
    link(a, graph[1]);
    link(b, graph[0]);
    link(far, graph[0]);
    // Fills both the sector map and the flat list, so the points are registered with the manager
    // before it draws.
    traffic->AddPoints({graph[0], graph[1], graph[2]}, traffic->sectorToRoadPoints, traffic->listRoadPoints);
    // The debug lines are shared by the whole program, so they are emptied before the count and
    // again at the end.
    platform::DebugLines::Clear();
    traffic->DrawLanes();
    const auto& lines = platform::DebugLines::Lines();
    ASSERT_EQ(lines.size(), 4u) << "two lanes each way; the far point's sector is not active";
    Vector3 start, end;
    // Recomputes the second lane from a to b with the manager's own method, so the drawn line can
    // be compared exactly.
    traffic->CalcTargetPoint(a, b, 2, start, end);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.from == start && l.to == end; }));
    platform::DebugLines::Clear();
}

TEST_F(TrafficSpawnTest, APointWithoutLinksOrWithoutCarsSpawnsNothing) {
    RoadPoint* lone = Point({100, 0, 100});
    EXPECT_FALSE(traffic->SpawnVehicleAtPoint(lone));
    EXPECT_FALSE(traffic->SpawnPedestrtianAtPoint(lone));
    RoadPoint* other = Point({150, 0, 100});
    auto l = std::make_shared<RoadLink>();
    l->Link = graph.back();
    // From here the point has a link, so the refusals below come from the empty vehicle and
    // pedestrian lists and not from a missing road.
    lone->RoadLinks.push_back(l);
    // No car list and no pedestrian mix: failed spawns that change no count.
    EXPECT_FALSE(traffic->SpawnVehicleAtPoint(lone));
    EXPECT_FALSE(traffic->SpawnPedestrtianAtPoint(lone));
    EXPECT_EQ(traffic->currentVehicleCount, 0);
    EXPECT_EQ(traffic->currentPedestrianCount, 0);
    EXPECT_TRUE(traffic->spawnedVehicle.empty());
    (void)other;
}

}  // namespace
