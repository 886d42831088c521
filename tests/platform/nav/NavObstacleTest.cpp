/*
 * Sets obstacles on or near a straight 24 m way over the town's ground and measures how the cut in
 * the mesh bends it. Wall() builds a box obstacle, PathLength() measures the way before, during
 * and after, and RunUntil() waits for carved(), as a path asked for earlier could still run
 * straight through. Further tests walk an agent round the cut, cut a round hole, and hold back an
 * obstacle that has to stand still first.
 */
#include <cmath>

#include "tests/platform/nav/NavTestSupport.h"

using namespace platform;
using namespace nav_test;

namespace {

class NavObstacleTest : public NavTest {
protected:
    NavigationObstacle* Wall(const Vector3& at, const Vector3& size, float yaw) {
        GameObject* go = GameObject::Create("Wall");
        go->transform()->set_position(at);
        go->transform()->set_rotation(Quaternion::Euler(0, yaw, 0));
        auto* o = go->AddComponent<NavigationObstacle>();
        o->set_size(size);
        // Cut without waiting for the wall to stand still; the stationary test turns this back on.
        o->set_carveOnlyStationary(false);
        return o;
    }
    float PathLength() {
        NavigationPath path;
        // EXPECT, not ASSERT: a failed ASSERT returns without a value, which a function returning
        // float does not allow.
        EXPECT_TRUE(NavigationMesh::FindPath(Vector3(-12, 0, 20), Vector3(12, 0, 20), NavigationMesh::kAllAreas, path));
        EXPECT_EQ(path.status, NavigationPath::Status::Complete);
        return path.Length();
    }
};

struct WallCase {
    Vector3 at;
    Vector3 size;
    float yaw;
    float minLength, maxLength;  // of the way past it
};

class NavObstacleWallTest : public NavObstacleTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(NavObstacleWallTest, CarvingTurnsTheWayAsideAndRemovingReleasesIt) {
    Load(TownBytes());
    ASSERT_NEAR(PathLength(), 24.0f, 0.1f);
    NavigationObstacle* wall = Wall(GetParam().at, GetParam().size, GetParam().yaw);
    ASSERT_TRUE(RunUntil(3.0f, [&] { return wall->carved(); }));
    const float length = PathLength();
    EXPECT_GE(length, GetParam().minLength);
    EXPECT_LE(length, GetParam().maxLength);
    Object::Destroy(wall->gameObject());
    Run(1.0f);
    EXPECT_NEAR(PathLength(), 24.0f, 0.1f);
}

// Grown by 0.4, a wall across the way reaches 7.4 to each side: two legs of 13.34 and 1.8 past its
// end give about 28.5. Turned along the way it reaches only 0.9 aside, for about 24.2. The last
// wall's cut starts at z = 25.1, clear of the way at z = 20.
INSTANTIATE_TEST_SUITE_P(Walls, NavObstacleWallTest,
                         // Across the way it costs a long detour; turned along the way, a small one.
                         ::testing::Values(WallCase{Vector3(0, 1, 20), Vector3(1, 2, 14), 0.0f, 27.0f, 30.0f},
                                           WallCase{Vector3(0, 1, 20), Vector3(1, 2, 14), 90.0f, 24.05f, 25.0f},
                                           WallCase{Vector3(0, 1, 20), Vector3(14, 2, 1), 90.0f, 27.0f, 30.0f},
                                           WallCase{Vector3(0, 1, 26), Vector3(14, 2, 1), 0.0f, 23.9f, 24.1f}));

TEST_F(NavObstacleTest, AnAgentWalkingThereGoesRoundTheCut) {
    Load(TownBytes());
    NavigationObstacle* wall = Wall(Vector3(0, 1, 20), Vector3(1, 2, 14), 0.0f);
    ASSERT_TRUE(RunUntil(3.0f, [&] { return wall->carved(); }));
    NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, 20));
    ASSERT_TRUE(a->SetDestination(Vector3(12, 0, 20)));
    float widest = 0.0f;
    ASSERT_TRUE(RunUntil(20.0f, [&] {
        const Vector3 p = a->transform()->position();
        widest = std::max(widest, std::fabs(p.z - 20.0f));
        EXPECT_FALSE(std::fabs(p.x) < 0.5f && std::fabs(p.z - 20.0f) < 7.0f);
        return std::hypot(p.x - 12.0f, p.z - 20.0f) < 0.3f;
    }));
    // The wall ends 7 from the straight way, so a smaller detour would mean a walk through it.
    EXPECT_GT(widest, 7.0f);
}

TEST_F(NavObstacleTest, UprightCapsuleCutsARoundHoleTheWayBendsAround) {
    Load(TownBytes());
    GameObject* go = GameObject::Create("Post");
    go->transform()->set_position(Vector3(0, 1, 20));
    auto* post = go->AddComponent<NavigationObstacle>();
    post->set_shape(NavigationObstacle::Shape::Capsule);
    post->set_radius(3.0f);
    post->set_height(2.0f);
    post->set_carveOnlyStationary(false);
    ASSERT_TRUE(RunUntil(3.0f, [&] { return post->carved(); }));
    NavigationPath path;
    ASSERT_TRUE(NavigationMesh::FindPath(Vector3(-12, 0, 20), Vector3(12, 0, 20), NavigationMesh::kAllAreas, path));
    // Round a circle of 3 grown by the agent's 0.4: the way passes its side, not its middle.
    for (const Vector3& c : path.corners) EXPECT_GE(std::hypot(c.x, c.z - 20.0f), 3.1f);
    // Two tangents of 11.51 to a circle of 3.4 and an arc of 1.95 make about 25.0.
    EXPECT_GT(path.Length(), 24.8f);
    EXPECT_LT(path.Length(), 26.5f);
}

TEST_F(NavObstacleTest, StationaryOnlyObstacleWaitsUntilItStandsStill) {
    Load(TownBytes());
    NavigationObstacle* wall = Wall(Vector3(0, 1, 20), Vector3(1, 2, 14), 0.0f);
    wall->set_carveOnlyStationary(true);
    wall->set_timeToStationary(0.5f);
    for (int i = 0; i < 30; ++i) {
        // Each move of 1 cm must start the wait of 0.5 s anew, or the cut could appear while the
        // wall still moves.
        wall->transform()->set_position(Vector3(0, 1, 20 + 0.01f * static_cast<float>(i)));
        Frame();
        EXPECT_FALSE(wall->carved());
    }
    EXPECT_TRUE(RunUntil(2.0f, [&] { return wall->carved(); }));
}

}  // namespace
