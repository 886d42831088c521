/*
 * Asks questions with answers worked out by hand of two small baked worlds: a town with one
 * building and a harbour with water between two shores. Tests that query a mesh load it first,
 * then ask for paths, rays, nearest points or edges, with an area mask deciding which surfaces
 * count. Expected positions come from the source shapes grown by the agent's radius of 0.4, with
 * some tolerance for the baking.
 */
#include <cmath>

#include "tests/platform/nav/NavTestSupport.h"

using namespace platform;
using namespace nav_test;

namespace {

class NavMeshQueryTest : public NavTest {};

// The height limit leaves out the roof at y = 10, so a point up there is not taken for one inside
// the walls.
bool InsideFootprint(const Vector3& p) { return std::fabs(p.x) < 5.0f && std::fabs(p.z) < 5.0f && p.y < 9.0f; }

TEST_F(NavMeshQueryTest, AreasHaveNumbersByName) {
    EXPECT_EQ(NavigationMesh::AreaNumber("Ground"), 0);
    EXPECT_EQ(NavigationMesh::AreaNumber("Water"), 1);
    EXPECT_EQ(NavigationMesh::AreaNumber("Lava"), -1);
    EXPECT_EQ(NavigationMesh::AreaName(1), "Water");
    EXPECT_FLOAT_EQ(NavigationMesh::AreaCost(NavigationMesh::kWaterArea), 2.0f);
}

TEST_F(NavMeshQueryTest, PathAroundABuildingIsTheShortestWayPastItsCorners) {
    Load(TownBytes());
    NavigationPath path;
    ASSERT_TRUE(NavigationMesh::FindPath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavigationMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavigationPath::Status::Complete);
    // By hand: past two corners of the building grown by the agent's radius (0.4).
    const float r = 0.4f;
    // From (-10, 0) to the grown corner at (-5.4, 5.4) is 4.6 by 5.4, about 7.09. Two such legs
    // and the 10.8 along the wall make about 24.99, and the check allows 5 percent, about 1.25.
    const float leg = std::sqrt((5.0f - r) * (5.0f - r) + (5.0f + r) * (5.0f + r));
    const float shortest = 2.0f * leg + 2.0f * (5.0f + r);
    EXPECT_NEAR(path.Length(), shortest, shortest * 0.05f);
    for (const Vector3& c : path.corners) EXPECT_FALSE(InsideFootprint(c)) << c.x << " " << c.z;
    EXPECT_NEAR(path.corners.front().x, -10.0f, 0.01f);
    EXPECT_NEAR(path.corners.back().x, 10.0f, 0.01f);
}

TEST_F(NavMeshQueryTest, NoPathLeadsIntoABuilding) {
    Load(TownBytes());
    int paths = 0;
    for (const Vector3& target : {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 0, -4.5f), Vector3(4.9f, 0, 4.9f)}) {
        NavigationPath path;
        // A failed search is skipped, not counted as an error; the count after the loop keeps the
        // test from passing with nothing checked.
        if (!NavigationMesh::FindPath(Vector3(-20, 0, -20), target, NavigationMesh::kAllAreas, path)) continue;
        ASSERT_FALSE(path.corners.empty());
        ++paths;
        EXPECT_FALSE(InsideFootprint(path.corners.back())) << target.x << " " << target.z;
        NavigationHit hit;
        if (NavigationMesh::NearestPoint(target, 3.0f, NavigationMesh::kAllAreas, hit)) {
            EXPECT_FALSE(InsideFootprint(hit.position)) << hit.position.x << " " << hit.position.y << " " << hit.position.z;
        }
    }
    EXPECT_GT(paths, 0);  // the points just inside a wall end on the pavement outside it
}

TEST_F(NavMeshQueryTest, WaterIsLeftOutByTheMaskAndCrossedWhenAllowed) {
    Load(HarbourBytes());
    const Vector3 from(-10, 0, 0), to(10, 0, 0);
    const int groundOnly = 1 << NavigationMesh::kGroundArea;
    NavigationPath dry, wet;
    ASSERT_TRUE(NavigationMesh::FindPath(from, to, groundOnly, dry));
    ASSERT_TRUE(NavigationMesh::FindPath(from, to, NavigationMesh::kAllAreas, wet));
    EXPECT_EQ(dry.status, NavigationPath::Status::Complete);
    EXPECT_EQ(wet.status, NavigationPath::Status::Complete);
    EXPECT_NEAR(wet.Length(), 20.0f, 0.5f);
    // With corners near (-5.4, 22.4) and (5.4, 22.4) the dry way is about 56.5 long: two legs of
    // 22.9 and 10.8 across.
    EXPECT_GT(dry.Length(), 50.0f);  // round by the bridge in the north
    for (size_t i = 1; i < dry.corners.size(); ++i) {
        // A leg straight over the water could have both corners on land, so the middle of each leg
        // is tested.
        const Vector3 mid = (dry.corners[i - 1] + dry.corners[i]) * 0.5f;
        // On the ground (the way keeps to its edge, where the water's strip begins).
        NavigationHit hit;
        ASSERT_TRUE(NavigationMesh::NearestPoint(mid, 0.5f, groundOnly, hit));
        EXPECT_LT(std::hypot(hit.position.x - mid.x, hit.position.z - mid.z), 0.05f) << mid.x << " " << mid.z;
    }
    NavigationHit mid;
    ASSERT_TRUE(NavigationMesh::NearestPoint(Vector3(0, 0, 0), 0.5f, NavigationMesh::kAllAreas, mid));
    EXPECT_EQ(mid.area, NavigationMesh::kWaterArea);
    EXPECT_FALSE(NavigationMesh::NearestPoint(Vector3(0, 0, 0), 0.5f, groundOnly, mid));
}

// The ground within a body's radius (0.4) of the water counts as water: kept to the ground, no way
// ends where half the body would stand over the water. Beyond the strip the ground is ground.
TEST_F(NavMeshQueryTest, TheWatersEdgeIsAStripOfWaterABodysRadiusWide) {
    Load(HarbourBytes());
    const int groundOnly = 1 << NavigationMesh::kGroundArea;
    struct Case {
        float x;
        int area;
    };
    // The shore is at x = -5 (and at 5 on the other side).
    for (const Case& c : {Case{-7.0f, NavigationMesh::kGroundArea}, Case{-5.6f, NavigationMesh::kGroundArea}, Case{-5.2f, NavigationMesh::kWaterArea},
                          Case{-4.0f, NavigationMesh::kWaterArea}, Case{5.2f, NavigationMesh::kWaterArea}, Case{5.6f, NavigationMesh::kGroundArea}}) {
        SCOPED_TRACE(c.x);
        NavigationHit hit;
        // The search distance of 0.05 is less than the 0.2 between the closest cases and the
        // strip's edge at 5.4, so no answer can come from the other side of it.
        ASSERT_TRUE(NavigationMesh::NearestPoint(Vector3(c.x, 0, 0), 0.05f, NavigationMesh::kAllAreas, hit));
        EXPECT_EQ(hit.area, c.area);
    }
    NavigationHit edge;
    // From x = -3 the western ground begins 2.4 away and the eastern 8.4, so a reach of 5 finds
    // only the western.
    ASSERT_TRUE(NavigationMesh::NearestPoint(Vector3(-3, 0, 0), 5.0f, groundOnly, edge));
    EXPECT_NEAR(edge.position.x, -5.4f, 0.15f);
}

TEST_F(NavMeshQueryTest, WaterCostingMoreThanTheWayRoundIsGoneRound) {
    Load(HarbourBytes());
    // Crossing now weighs 9.2 of ground plus 10.8 of water at 20, about 225, against about 57
    // round by the bridge. At a water cost of 2 it is about 31, and the straight way wins.
    NavigationMesh::SetAreaCost(NavigationMesh::kWaterArea, 20.0f);
    NavigationPath path;
    ASSERT_TRUE(NavigationMesh::FindPath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavigationMesh::kAllAreas, path));
    EXPECT_GT(path.Length(), 50.0f);
}

TEST_F(NavMeshQueryTest, RayStopsAtTheBuildingAndRunsFreeBesideIt) {
    Load(TownBytes());
    NavigationHit hit;
    // True means the ray was stopped, and the hit holds where. A free ray returns false and the
    // hit holds its end, as the second cast at z = 10 shows, 4.6 clear of the grown wall.
    EXPECT_TRUE(NavigationMesh::CastRay(Vector3(-15, 0, 0), Vector3(15, 0, 0), NavigationMesh::kAllAreas, hit));
    EXPECT_NEAR(hit.position.x, -5.4f, 0.25f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 0.1f);
    EXPECT_FALSE(NavigationMesh::CastRay(Vector3(-15, 0, 10), Vector3(15, 0, 10), NavigationMesh::kAllAreas, hit));
    EXPECT_NEAR(hit.position.x, 15.0f, 0.01f);
}

TEST_F(NavMeshQueryTest, NearestEdgeIsTheGrownWallOfTheBuilding) {
    Load(TownBytes());
    NavigationHit hit;
    ASSERT_TRUE(NavigationMesh::NearestEdge(Vector3(-7, 0, 0), NavigationMesh::kAllAreas, hit));
    EXPECT_NEAR(hit.position.x, -5.4f, 0.25f);
    EXPECT_NEAR(hit.distance, 1.6f, 0.25f);
}

TEST_F(NavMeshQueryTest, NearestPointFindsTheGroundBelowAndNothingFarAway) {
    Load(TownBytes());
    NavigationHit hit;
    ASSERT_TRUE(NavigationMesh::NearestPoint(Vector3(12, 1, 3), 2.0f, NavigationMesh::kAllAreas, hit));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.25f);
    EXPECT_NEAR(hit.position.x, 12.0f, 0.01f);
    EXPECT_EQ(hit.area, NavigationMesh::kGroundArea);
    // Thirty metres up and seventy metres past the ground's edge at x = 30 both lie beyond the
    // reach of 2.
    EXPECT_FALSE(NavigationMesh::NearestPoint(Vector3(12, 30, 3), 2.0f, NavigationMesh::kAllAreas, hit));
    EXPECT_FALSE(NavigationMesh::NearestPoint(Vector3(100, 0, 3), 2.0f, NavigationMesh::kAllAreas, hit));
}

}  // namespace
