// The city's baked navigation mesh, as the build wrote it: it loads, its streets join up, its
// buildings are holes and its sea is water.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/Navigation.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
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

TEST_F(CityNavMeshTest, TheStreetsAndTheQuayRoadAreRoadAndThePavementsGround) {
    struct Spot {
        Vector3 at;
        int area;
    };
    // Along the street at x = 0: its middle, a lane, the metre by the kerb, the pavement; the quay
    // road at z = -437 and the quay south of it.
    for (const Spot& s : {Spot{Vector3(0, 0, -350), NavigationMesh::kRoadArea}, Spot{Vector3(-5, 0, -350), NavigationMesh::kRoadArea},
                          Spot{Vector3(-6.6f, 0, -350), NavigationMesh::kGroundArea}, Spot{Vector3(-9, 0.1f, -350), NavigationMesh::kGroundArea},
                          Spot{Vector3(0, 0, -300), NavigationMesh::kRoadArea}, Spot{Vector3(-70, 0, -437), NavigationMesh::kRoadArea},
                          Spot{Vector3(-70, 0, -449), NavigationMesh::kGroundArea}}) {
        NavigationHit hit;
        ASSERT_TRUE(NavigationMesh::NearestPoint(s.at, 0.5f, NavigationMesh::kAllAreas, hit)) << s.at.x << " " << s.at.z;
        EXPECT_EQ(hit.area, s.area) << s.at.x << " " << s.at.z;
    }
}

// The chase cars' navigators, as their templates set them up: on land only, ground dearer than road.
TEST_F(CityNavMeshTest, TheChaseCarsNavigatorsKeepToLandAndPayMoreForGroundThanRoad) {
    SceneFile::LoadTagsAndLayers();
    for (const char* name : {"PoliceAutopilot", "TransformerAutopilot", "PoliceTankAutopilot"}) {
        GameObject* pilot = SceneFile::FindTemplate(name);
        ASSERT_NE(pilot, nullptr) << name;
        NavigationAgent* agent = pilot->GetComponentInChildren<NavigationAgent>(true);
        ASSERT_NE(agent, nullptr) << name;
        EXPECT_TRUE(agent->areaMask() & (1 << NavigationMesh::kRoadArea)) << name;
        EXPECT_TRUE(agent->areaMask() & (1 << NavigationMesh::kGroundArea)) << name;
        EXPECT_FALSE(agent->areaMask() & (1 << NavigationMesh::kWaterArea)) << name;
        EXPECT_GE(agent->AreaCost(NavigationMesh::kGroundArea), 5.0f * agent->AreaCost(NavigationMesh::kRoadArea)) << name;
    }
}

// The police car's navigator sent from a street to a hero on the pavement of the next street round
// the block: it keeps to the roads until the last step.
TEST_F(CityNavMeshTest, ThePoliceNavigatorKeepsToTheStreetsRoundABlock) {
    SceneFile::LoadTagsAndLayers();
    GameObject* pilot = SceneFile::FindTemplate("PoliceAutopilot");
    ASSERT_NE(pilot, nullptr);
    NavigationAgent* model = pilot->GetComponentInChildren<NavigationAgent>(true);
    ASSERT_NE(model, nullptr);
    GameObject* car = GameObject::Create("Car");
    car->transform()->set_position(Vector3(-60, 0, -300));
    auto* agent = car->AddComponent<NavigationAgent>();
    agent->set_radius(model->radius());
    agent->set_areaMask(model->areaMask());
    agent->set_areaCosts(model->areaCosts());
    agent->set_movesObject(false);
    const Vector3 hero(-10, 0.1f, -372);
    ASSERT_TRUE(agent->SetDestination(hero));
    for (int i = 0; i < 100 && agent->pathPending(); ++i) Frame();
    const std::vector<Vector3> way = agent->PathCorners();
    ASSERT_GE(way.size(), 3u);
    EXPECT_LT(Vector3::Distance(way.back(), hero), 0.5f);
    // Every corner but the hero's own on the road: east to the crossing at x = 0, then south.
    for (size_t i = 0; i + 1 < way.size(); ++i) {
        NavigationHit hit;
        EXPECT_TRUE(NavigationMesh::NearestPoint(way[i], 0.6f, 1 << NavigationMesh::kRoadArea, hit)) << way[i].x << " " << way[i].z;
    }
}

}  // namespace
