/*
 * Builds small road graphs by hand and checks what the traffic code makes of them: where lanes
 * run, which way a route goes on, which point is nearest, and how a graph is read back from text.
 * The fixture's graph vector owns the handmade points and the tests pass them around as raw
 * pointers, so a point has to be made before it is linked. Geometry and sector lookups go through
 * a TrafficManager made on demand, while routing, normals and divider widths are static and need
 * none. The last two tests load the generated city's own graphs, first into a bare manager and
 * then with the whole game scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "foundation/SectorManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "tests/GamePlaySupport.h"
#include "tests/TestSupport.h"

using namespace platform;
using Game::Traffic::RoadGraph;
using Game::Traffic::RoadLink;
using Game::Traffic::RoadPoint;
using Game::Traffic::TrafficManager;

namespace {

constexpr float kEps = 1e-4f;

// Points made by hand and linked as the city tool links them.
class RoadGraphTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        // Links own the points they lead to, so a two-way road is an ownership cycle that would
        // outlive the vector. The graph is therefore released explicitly.
        Game::Traffic::ReleaseGraph(graph);
        EngineTest::TearDown();
    }
    // The returned pointer stays valid as the graph grows: the vector moves its shared pointers,
    // not the points.
    RoadPoint* At(Vector3 p, int lines = 1) {
        auto point = std::make_shared<RoadPoint>();
        point->Point = p;
        point->LineCount = lines;
        graph.push_back(point);
        return point.get();
    }
    // Finds the existing owner by address, because a second shared_ptr made from the raw pointer
    // would delete the point twice. A point that is not in the graph gives null.
    std::shared_ptr<RoadPoint> Shared(RoadPoint* p) {
        for (auto& s : graph)
            if (s.get() == p) return s;
        return nullptr;
    }
    // Adds one direction only, with the divider width kept on that link, so the two ways of a road
    // may carry different widths.
    void Link(RoadPoint* a, RoadPoint* b, float spacer = 1.0f) {
        auto l = std::make_shared<RoadLink>();
        l->Link = Shared(b);
        l->SpacerLineWidth = spacer;
        a->RoadLinks.push_back(l);
    }
    void TwoWay(RoadPoint* a, RoadPoint* b, float spacer = 1.0f) {
        Link(a, b, spacer);
        Link(b, a, spacer);
    }
    // Made at the first call and reused afterwards; a test that never calls this runs without a
    // manager.
    TrafficManager* Manager() {
        if (!manager) manager = GameObject::Create("Traffic")->AddComponent<TrafficManager>();
        return manager;
    }
    RoadGraph graph;
    TrafficManager* manager = nullptr;
};

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}

TEST_F(RoadGraphTest, LaneOneOfAStraightRoadLiesRightOfTheCentreLineAndRaised) {
    // West to east along x: the right-hand side of travel is -z.
    RoadPoint* a = At({0, 0, 0}, 2);
    RoadPoint* b = At({50, 0, 0}, 2);
    RoadPoint* c = At({100, 0, 0}, 2);
    RoadPoint* d = At({150, 0, 0}, 2);
    TwoWay(a, b, 0.5f);
    TwoWay(b, c, 0.5f);
    TwoWay(c, d, 0.5f);
    TrafficManager* t = Manager();
    // The segment under test is the middle one, b to c, so both its ends are straight points and
    // neither a crossing nor a dead end shifts the lane.
    const float w = t->RoadLineSize, sp = 0.5f;
    for (int line : {1, 2}) {
        SCOPED_TRACE(line);
        Vector3 start, end;
        t->CalcTargetPoint(b, c, line, start, end);
        float side = sp + w * (static_cast<float>(line) - 0.5f);
        ExpectNear(start, Vector3(50, 0.5f, -side));
        ExpectNear(end, Vector3(100, 0.5f, -side));
        // The way back drives on the other side.
        t->CalcTargetPoint(c, b, line, start, end);
        ExpectNear(start, Vector3(100, 0.5f, side));
        ExpectNear(end, Vector3(50, 0.5f, side));
    }
    // Sidewalk lanes: their own width and no raise.
    Vector3 start, end;
    t->CalcTargetSidewalkPoint(b, c, 1, start, end);
    ExpectNear(start, Vector3(50, 0, -(sp + t->SideWalkLineSize * 0.5f)));
}

TEST_F(RoadGraphTest, LanesStopShortOfACrossingByItsLanesTimesTheSetBack) {
    RoadPoint* from = At({0, 0, -60}, 2);
    RoadPoint* cross = At({0, 0, 0}, 2);
    RoadPoint* east = At({60, 0, 0}, 2);
    RoadPoint* west = At({-60, 0, 0}, 2);
    RoadPoint* north = At({0, 0, 60}, 2);
    for (RoadPoint* p : {from, east, west, north}) TwoWay(cross, p, 0.5f);
    TrafficManager* t = Manager();
    // Set here so that the expected distances below do not hang on the manager's default.
    t->OffsetFromCrossRoadPoint = 1.5f;
    Vector3 start, end;
    t->CalcTargetPoint(from, cross, 1, start, end);
    // Northwards: the crossing's two lanes hold the lane back 2 x (W + offset) along z.
    EXPECT_NEAR(end.z, -2.0f * (t->RoadLineSize + 1.5f), kEps);
    // The dead end the segment starts from shifts nothing.
    EXPECT_NEAR(start.z, -60.0f, kEps);
    // Leaving the crossing, the lane starts beyond it by the same amount.
    t->CalcTargetPoint(cross, north, 1, start, end);
    EXPECT_NEAR(start.z, 2.0f * (t->RoadLineSize + 1.5f), kEps);
}

TEST_F(RoadGraphTest, ABendMitresItsLanesAlongTheBisector) {
    RoadPoint* a = At({0, 0, 0});
    RoadPoint* bend = At({50, 0, 0});
    RoadPoint* b = At({50, 0, 50});
    TwoWay(a, bend);
    TwoWay(bend, b);
    float r = 0.0f;
    Vector3 n = TrafficManager::LineNormal(bend, a, r);
    // The factor lengthens the offset so that a lane keeps its distance from both legs of the
    // bend. For an offset of 1, √2 along the bisector leads from (50, 0, 0) to (49, 0, 1), which
    // is 1 away from either leg.
    EXPECT_NEAR(r, std::sqrt(2.0f), kEps);
    // Arriving eastwards and leaving northwards: the normal points along the bisector (-1, 0, 1)/√2.
    ExpectNear(n, Vector3(-1, 0, 1) * (1.0f / std::sqrt(2.0f)));
    // A dead end or a straight point gives factor 1.
    TrafficManager::LineNormal(a, bend, r);
    EXPECT_FLOAT_EQ(r, 1.0f);
}

TEST_F(RoadGraphTest, TheDividerIsTheMeanOfBothWaysOrTheOneWayThereIs) {
    RoadPoint* a = At({0, 0, 0});
    RoadPoint* b = At({10, 0, 0});
    RoadPoint* c = At({20, 0, 0});
    Link(a, b, 1.0f);
    Link(b, a, 3.0f);
    Link(b, c, 0.7f);
    // Both ways exist, with 1 and 3, so the mean is 2. Below, c has no link to b and the 0.7 of
    // the opposite link counts alone; a and c are not linked at all, which gives 0.
    EXPECT_FLOAT_EQ(TrafficManager::CalculateSpacerLineWidth(a, b), 2.0f);
    EXPECT_FLOAT_EQ(TrafficManager::CalculateSpacerLineWidth(c, b), 0.7f);
    EXPECT_FLOAT_EQ(TrafficManager::CalculateSpacerLineWidth(a, c), 0.0f);
    // Unlike the mean above, this reads only the point's own link: 1, not 2.
    EXPECT_FLOAT_EQ(a->GetSpaceLineWidthToNode(b), 1.0f);
    EXPECT_FLOAT_EQ(a->GetSpaceLineWidthToNode(c), 0.0f);
}

TEST_F(RoadGraphTest, RoutesTurnBackAtDeadEndsKeepTheirLaneOnRoadsAndDrawOneAfterCrossings) {
    RoadPoint* end = At({0, 0, 0}, 2);
    RoadPoint* road = At({50, 0, 0}, 2);
    RoadPoint* narrow = At({100, 0, 0}, 1);
    RoadPoint* cross = At({150, 0, 0}, 3);
    RoadPoint* n = At({150, 0, 50}, 3);
    RoadPoint* s = At({150, 0, -50}, 3);
    RoadPoint* e = At({200, 0, 0}, 3);
    TwoWay(end, road);
    TwoWay(road, narrow);
    TwoWay(narrow, cross);
    for (RoadPoint* p : {n, s, e}) TwoWay(cross, p);

    // A dead end turns back onto the segment it came from.
    RoadPoint* from = road;
    RoadPoint* to = end;
    int line = 2;
    // All three arguments are updated in place: the old target becomes the start, and the target
    // becomes the next point.
    TrafficManager::GetNextRoute(from, to, line);
    EXPECT_EQ(from, end);
    EXPECT_EQ(to, road);

    // Along a road into a point of one lane: lane 1, and never the way back.
    for (int i = 0; i < 20; ++i) {
        // Set again in every round, since the call overwrites them. The rounds are repeated
        // because a single draw could miss a wrong choice by luck.
        from = end;
        to = road;
        line = 2;
        TrafficManager::GetNextRoute(from, to, line);
        EXPECT_EQ(to, narrow);
        EXPECT_EQ(line, 1);
    }
    // Out of a crossing the lane is drawn afresh within the next point's lanes.
    std::set<int> lanes;
    // With three lanes drawn evenly, 200 draws leave practically no chance of one never turning
    // up.
    for (int i = 0; i < 200; ++i) {
        from = narrow;
        to = cross;
        line = 1;
        TrafficManager::GetNextRoute(from, to, line);
        EXPECT_EQ(from, cross);
        EXPECT_NE(to, narrow);
        lanes.insert(line);
    }
    // Comparing whole sets checks both that every lane occurs and that none lies outside 1 to 3.
    EXPECT_EQ(lanes, (std::set<int>{1, 2, 3}));
}

TEST_F(RoadGraphTest, APointWithoutLinksLeadsNowhereWithoutFailing) {
    RoadPoint* lone = At({0, 0, 0});
    RoadPoint* before = At({10, 0, 0});
    // One way only, so the lone point can be reached but has no links of its own.
    Link(before, lone);
    EXPECT_EQ(TrafficManager::BestDestinationPoint(lone), nullptr);
    EXPECT_EQ(TrafficManager::BestDestinationPoint(before), lone);
    RoadPoint* from = before;
    RoadPoint* to = lone;
    int line = 1;
    TrafficManager::GetNextRoute(from, to, line);
    EXPECT_EQ(from, lone);
    // The route turns back to where it came from even though no link leads there, so a vehicle is
    // never left without a target.
    EXPECT_EQ(to, before);
}

TEST_F(RoadGraphTest, TheNearestSidewalkPointIsLookedForInThePositionsSectorOnly) {
    GameObject* grid = GameObject::Create("SectorManager");
    grid->AddComponent<SectorManager>();  // 10 x 10 sectors of 100 around the origin
    RoadPoint* near = At({-1, 0, 10});  // the sector west of x = 0
    RoadPoint* far = At({90, 0, 90});
    TrafficManager* t = Manager();
    t->AddPoints(graph, t->sectorToSidewalkPoints, t->listPointsSidewalk);
    EXPECT_EQ(t->count, 2);
    // The near point is only 2 away but across the sector border at x = 0; the far one, about 120
    // away, shares the position's sector and wins.
    EXPECT_EQ(t->FindClosestPedestrianPoint({1, 0, 10}), far);
    EXPECT_EQ(t->FindClosestPedestrianPoint({-50, 0, 10}), near);
    // A sector without points gives null rather than a point from a neighbouring sector.
    EXPECT_EQ(t->FindClosestPedestrianPoint({250, 0, 250}), nullptr);
    EXPECT_EQ(t->FindClosestPedestrianPointFullSearch({1, 0, 10}), near);
    // The points were filed as sidewalk points only, so the search among road points finds
    // nothing.
    EXPECT_EQ(t->FindClosestRoadPointFullSearch({1, 0, 10}), nullptr);
}

TEST_F(RoadGraphTest, TextWithReferencesBeforeTheirPointsReadsBackAsOneGraph) {
    // Three points in a cycle; the array names the second and third before their text stands.
    const char* text = R"({"$type":"Game.Traffic.RoadPoint[]","$content":[
        {"Point":{"x":0,"y":0,"z":0},"RoadLinks":[{"Link":{"$ref":"2"},"SpacerLineWidth":1}],"LineCount":1,"$id":"1"},
        {"$ref":"2"},
        {"$ref":"3"},
        {"Point":{"x":9,"y":0,"z":9},"RoadLinks":[{"Link":{"$ref":"1"},"SpacerLineWidth":1}],"LineCount":3,"$id":"3"},
        {"Point":{"x":5,"y":0,"z":0},"RoadLinks":[{"Link":{"$ref":"3"},"SpacerLineWidth":2}],"LineCount":2,"$id":"2"}]})";
    std::vector<std::string> messages;
    RoadGraph read = json::DeserializeAs<RoadGraph>(text, &messages);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
    // Five entries but three points: the bare references count as elements too, and share their
    // object with the full text further down.
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[1]->LineCount, 2);
    EXPECT_EQ(read[2]->LineCount, 3);
    EXPECT_EQ(read[0]->RoadLinks[0]->Link, read[1]);
    EXPECT_EQ(read[1]->RoadLinks[0]->Link, read[2]);
    EXPECT_EQ(read[2]->RoadLinks[0]->Link, read[0]);
    EXPECT_EQ(read[3], read[2]);
    EXPECT_EQ(read[4], read[1]);
    // The three points hold each other in a ring, and this graph is not the fixture's, so TearDown
    // would not release it.
    Game::Traffic::ReleaseGraph(read);
}

TEST_F(RoadGraphTest, MissingGraphTextsAreReportedAndLeaveTheGraphsEmpty) {
    TrafficManager* t = Manager();
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Error, "Missing SerializedMapForVehicle"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Missing SerializedMapForPedestrian"));
    // Missing graphs are logged but do not keep the manager from awaking and registering as the
    // instance.
    EXPECT_TRUE(t->Awaked());
    EXPECT_TRUE(t->listRoadPoints.empty());
    EXPECT_EQ(&TrafficManager::Instance(), t);
}

TEST_F(RoadGraphTest, WithoutAManagerInstanceSaysSo) {
    try {
        TrafficManager::Instance();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TrafficManager is not initialized");
    }
}

TEST_F(RoadGraphTest, TheGeneratedCitysGraphsLoadIntoSectors) {
    GameObject::Create("SectorManager")->AddComponent<SectorManager>();
    GameObject* go = GameObject::Create("Traffic");
    // Inactive while the component is added, so that the graph names are in place before it awakes
    // and loads them.
    go->SetActive(false);
    TrafficManager* t = go->AddComponent<TrafficManager>();
    t->SerializedMapForVehicle = "Traffic/VehicleGraph";
    t->SerializedMapForPedestrian = "Traffic/PedestrianGraph";
    go->SetActive(true);
    Frame();
    ASSERT_GT(t->listRoadPoints.size(), 100u);
    ASSERT_GT(t->listPointsSidewalk.size(), 100u);
    EXPECT_EQ(t->count, static_cast<int>(t->listRoadPoints.size() + t->listPointsSidewalk.size()));
    size_t filed = 0;
    for (const auto& [sector, list] : t->sectorToRoadPoints) {
        EXPECT_GE(sector, 0);
        filed += list.size();
    }
    // The sector lists add up to the full list, so no road point was dropped or filed twice.
    EXPECT_EQ(filed, t->listRoadPoints.size());
    // Every crossing of two streets is one point that joins them.
    int crossings = 0;
    // The comparison binds tighter than the addition, so each point with exactly four links adds
    // 1.
    for (RoadPoint* p : t->listRoadPoints) crossings += p->RoadLinks.size() == 4;
    EXPECT_EQ(crossings, 81);
    EXPECT_FALSE(log.Contains(LogType::Error, "Missing SerializedMapForVehicle"));
}

TEST_F(RoadGraphTest, TheGamePlaySceneLoadsBothGraphsAtItsStart) {
    SettingsStore::OpenInMemory();
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Run(0.1f);
    // Instance() throws when there is no manager, so a scene without one fails here.
    TrafficManager& t = TrafficManager::Instance();
    EXPECT_TRUE(t.Awaked());
    EXPECT_GT(t.listRoadPoints.size(), 100u);
    EXPECT_GT(t.listPointsSidewalk.size(), 100u);
    // A point near the hero's start: the nearest sidewalk point lies within a few metres.
    RoadPoint* near = t.FindClosestPedestrianPointFullSearch({-10, 0, -372});
    ASSERT_NE(near, nullptr);
    EXPECT_LT(Vector3::Distance(near->Point, {-10, 0, -372}), 30.0f);
}

}  // namespace
