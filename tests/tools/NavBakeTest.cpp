// The city's baked navigation mesh, as the build wrote it: it loads, its streets join up, its
// buildings are holes and its sea is water.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/Navigation.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class CityNavMeshTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(NavigationMesh::Load("Navigation/GamePlay.navmesh"));
    }
};

TEST_F(CityNavMeshTest, StreetsAcrossTheWholeCityJoinUp) {
    struct Trip {
        Vector3 from, to;
    };
    // Street crossings far apart (the streets run on the lines x, z = -400 + 100 k).
    for (const Trip& t : {Trip{Vector3(-400, 0, -300), Vector3(400, 0, 400)}, Trip{Vector3(-400, 0, 400), Vector3(400, 0, -300)},
                          Trip{Vector3(0, 0, -400), Vector3(0, 0, 400)}}) {
        NavigationPath path;
        ASSERT_TRUE(NavigationMesh::FindPath(t.from, t.to, NavigationMesh::kAllAreas, path));
        EXPECT_EQ(path.status, NavigationPath::Status::Complete);
        const float direct = Vector3::Distance(t.from, t.to);
        EXPECT_GE(path.Length(), direct - 0.5f);
        EXPECT_LE(path.Length(), direct * 1.45f);
    }
}

TEST_F(CityNavMeshTest, NoBuildingHasFloorInside) {
    SceneLoad scene = SceneFile::ReadFile(SceneFile::ScenePath("GamePlay"), true);
    ASSERT_FALSE(scene.roots.empty());
    int buildings = 0;
    for (const NavigationSource& s : NavigationBake::Collect(scene.roots)) {
        if (!s.solidBox || s.halfSize.y < 3.0f || s.halfSize.x < 2.0f || s.halfSize.z < 2.0f || s.centre.y < 1.0f) continue;
        ++buildings;
        NavigationHit hit;
        const Vector3 ground(s.centre.x, 0.1f, s.centre.z);
        // Nothing within 2 of the ground at its middle (its roof is higher than that).
        EXPECT_FALSE(NavigationMesh::NearestPoint(ground, 2.0f, NavigationMesh::kAllAreas, hit)) << s.centre.x << " " << s.centre.z;
    }
    EXPECT_GT(buildings, 300);
    for (GameObject* go : scene.roots) Object::DestroyImmediate(go);
}

TEST_F(CityNavMeshTest, TheSeaIsWaterAndThePlayersStartIsGround) {
    NavigationHit hit;
    ASSERT_TRUE(NavigationMesh::NearestPoint(Vector3(150, 0, -480), 1.0f, NavigationMesh::kAllAreas, hit));
    EXPECT_EQ(hit.area, NavigationMesh::AreaNumber("Water"));
    EXPECT_FALSE(NavigationMesh::NearestPoint(Vector3(150, 0, -480), 1.0f, 1 << NavigationMesh::kGroundArea, hit));
    ASSERT_TRUE(NavigationMesh::NearestPoint(Vector3(-10, 0.05f, -372), 1.0f, NavigationMesh::kAllAreas, hit));
    EXPECT_EQ(hit.area, NavigationMesh::kGroundArea);
}

}  // namespace
