/*
 * Runs navigation agents over baked town and harbour meshes and checks where they go, how they
 * stop and what they report. A test loads a mesh, makes an agent, gives it a destination and then
 * steps frames. The request is still pending when SetDestination returns, so at least one frame
 * has to pass before the path or the desired velocity is read. Some agents move their own object,
 * while those with movesObject off only report how they would steer.
 */
#include <cmath>

#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "tests/platform/nav/NavTestSupport.h"

using namespace platform;
using namespace nav_test;

namespace {

class NavAgentTest : public NavTest {};

// Distance on the ground plane; height is left out so that a small offset between the mesh and the
// goal does not count.
float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavAgentStopTest : public NavAgentTest, public ::testing::WithParamInterface<float> {};

// Runs once for each stopping distance. The agent has to come to rest near that distance from the
// goal, neither short of it nor well inside it.
TEST_P(NavAgentStopTest, ReachesItsDestinationAndStopsWithinItsStoppingDistance) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, -12));
    a->set_stoppingDistance(GetParam());
    const Vector3 goal(12, 0, 12);
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_TRUE(a->pathPending());
    Frame();
    EXPECT_TRUE(a->hasPath());
    // Both conditions are needed, since an agent passing by at speed would meet the distance
    // alone.
    ASSERT_TRUE(RunUntil(20.0f, [&] { return Flat(a->transform()->position(), goal) < GetParam() + 0.3f && a->velocity().magnitude() < 0.05f; }));
    Run(1.0f);  // and stays there
    const float d = Flat(a->transform()->position(), goal);
    EXPECT_LE(d, GetParam() + 0.15f);
    // With a stopping distance of 1.5 the agent must rest between 0.9 and 1.65 from the goal. With
    // 0 the lower bound is negative and always holds.
    EXPECT_GE(d, GetParam() - 0.6f);
    EXPECT_LT(a->velocity().magnitude(), 0.05f);
    EXPECT_LT(a->desiredVelocity().magnitude(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Distances, NavAgentStopTest, ::testing::Values(0.0f, 1.5f));

TEST_F(NavAgentTest, WalksRoundTheBuildingNotThroughIt) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Walker", Vector3(-10, 0, 0));
    ASSERT_TRUE(a->SetDestination(Vector3(10, 0, 0)));
    bool reached = RunUntil(20.0f, [&] {
        const Vector3 p = a->transform()->position();
        // The straight line between start and goal crosses this 10 by 10 square, so only a detour
        // passes. EXPECT is used because ASSERT returns without a value, which a lambda returning
        // bool does not allow.
        EXPECT_FALSE(std::fabs(p.x) < 5.0f && std::fabs(p.z) < 5.0f) << p.x << " " << p.z;
        return Flat(p, Vector3(10, 0, 0)) < 0.2f;
    });
    EXPECT_TRUE(reached);
}

TEST_F(NavAgentTest, TwoAgentsCrossWithoutOverlapping) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("A", Vector3(-12, 0, 15), 0.5f);
    // The 0.2 offset in z keeps the two from meeting exactly head-on.
    NavigationAgent* b = MakeAgent("B", Vector3(12, 0, 15.2f), 0.5f);
    ASSERT_TRUE(a->SetDestination(Vector3(12, 0, 15)));
    ASSERT_TRUE(b->SetDestination(Vector3(-12, 0, 15)));
    float closest = 1e9f;
    // The result is not used; the checks after the loop repeat the arrival test for each agent and
    // so show which one failed to arrive.
    RunUntil(20.0f, [&] {
        closest = std::min(closest, Flat(a->transform()->position(), b->transform()->position()));
        return Flat(a->transform()->position(), Vector3(12, 0, 15)) < 0.3f && Flat(b->transform()->position(), Vector3(-12, 0, 15)) < 0.3f;
    });
    EXPECT_GE(closest, 0.95f);  // the two radii, give or take a frame's step
    EXPECT_LT(Flat(a->transform()->position(), Vector3(12, 0, 15)), 0.3f);
    EXPECT_LT(Flat(b->transform()->position(), Vector3(-12, 0, 15)), 0.3f);
}

TEST_F(NavAgentTest, AnsweringAgentFollowsItsObjectAndNeverMovesIt) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Car", Vector3(-12, 0, -12));
    a->set_movesObject(false);
    ASSERT_TRUE(a->SetDestination(Vector3(12, 0, -12)));
    Frame();
    const Vector3 want = a->desiredVelocity();
    EXPECT_GT(want.x, 0.5f);
    // Exact equality, since an agent with movesObject off must not touch the transform at all.
    EXPECT_EQ(a->transform()->position(), Vector3(-12, 0, -12));
    // Something else drives the object; the agent keeps up and steers from there.
    for (int i = 0; i < 50; ++i) {
        // 50 steps of 0.1 carry the object from x = -12 to -7.
        a->transform()->set_position(a->transform()->position() + Vector3(0.1f, 0, 0));
        Frame();
    }
    EXPECT_NEAR(a->nextPosition().x, -7.0f, 0.1f);  // where the crowd expects it next
    // The tolerance only covers the rounding of 50 additions; any movement added by the agent
    // itself would exceed it.
    EXPECT_NEAR(a->transform()->position().x, -7.0f, 1e-4f);
    EXPECT_GT(a->steeringTarget().x, -7.0f);
    // From x = -7 to the goal at 12 is 19, so the distance is measured from where the object was
    // driven to.
    EXPECT_NEAR(a->remainingDistance(), 19.0f, 0.3f);
}

TEST_F(NavAgentTest, MovingAgentTurnsItsObjectAtItsTurnRate) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, -12));
    a->set_angularSpeed(90.0f);
    // Facing away from a goal due east: a half turn at 90 degrees a second takes about two seconds.
    a->transform()->set_rotation(Quaternion::Euler(0, -90, 0));
    ASSERT_TRUE(a->SetDestination(Vector3(12, 0, -12)));
    Run(1.0f);
    const float yaw = a->transform()->rotation().eulerAngles().y;
    // About 90 degrees are left after one second, and an agent that snapped round would have none.
    // The angle between rotations is compared because yaw jumps where it wraps; yaw is only
    // printed.
    EXPECT_GT(Quaternion::Angle(a->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 60.0f) << yaw;
    // Three seconds in all, one more than the half turn needs.
    Run(2.0f);
    EXPECT_LT(Quaternion::Angle(a->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 2.0f);
}

TEST_F(NavAgentTest, StopKeepsTheWayAndResumeWalksOn) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, -12));
    ASSERT_TRUE(a->SetDestination(Vector3(12, 0, -12)));
    Run(1.0f);
    a->Stop();
    // Leaves time to brake, so that held is read at rest and not while the agent is still slowing
    // down.
    Run(1.5f);
    const Vector3 held = a->transform()->position();
    Run(0.5f);
    EXPECT_LT(Flat(held, a->transform()->position()), 0.01f);
    // Because the path survives Stop, Resume needs no new SetDestination.
    EXPECT_TRUE(a->hasPath());
    a->Resume();
    Run(1.0f);
    EXPECT_GT(a->transform()->position().x, held.x + 1.0f);
}

TEST_F(NavAgentTest, WarpPutsTheAgentOnTheMeshWithoutAWay) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, -12));
    ASSERT_TRUE(a->SetDestination(Vector3(12, 0, -12)));
    Frame();
    // The point lies 1.5 above the ground; the agent keeps its x but is set down at the height of
    // the mesh.
    ASSERT_TRUE(a->Warp(Vector3(20, 1.5f, 20)));
    EXPECT_FALSE(a->hasPath());
    EXPECT_NEAR(a->transform()->position().y, 0.0f, 0.25f);
    EXPECT_NEAR(a->transform()->position().x, 20.0f, 0.01f);
    // Too far from the mesh to be placed, which Warp reports by returning false.
    EXPECT_FALSE(a->Warp(Vector3(200, 0, 0)));
}

TEST_F(NavAgentTest, DisabledAgentForgetsItsWay) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, -12));
    ASSERT_TRUE(a->SetDestination(Vector3(12, 0, -12)));
    Run(0.5f);
    a->set_enabled(false);
    EXPECT_FALSE(a->hasPath());
    const Vector3 at = a->transform()->position();
    Run(0.5f);
    EXPECT_EQ(a->transform()->position(), at);
    // Enabling puts the agent back on the mesh but does not bring the old destination back; the
    // caller has to set it again.
    a->set_enabled(true);
    EXPECT_TRUE(a->isOnMesh());
    EXPECT_FALSE(a->hasPath());
}

TEST_F(NavAgentTest, SamplingAlongTheWayAcrossWaterReportsTheWater) {
    Load(HarbourBytes());
    NavigationAgent* a = MakeAgent("Swimmer", Vector3(-10, 0, 0));
    // The object stays at x = -10, so the sampled distances below all count from there.
    a->set_movesObject(false);
    ASSERT_TRUE(a->SetDestination(Vector3(10, 0, 0)));
    Frame();
    ASSERT_TRUE(a->hasPath());
    PathSample s;
    // False means that the mask did not cut the walk short. Ten along the way from x = -10 is x =
    // 0, out in the water.
    EXPECT_FALSE(a->SamplePath(10.0f, NavigationMesh::kAllAreas, s));
    EXPECT_EQ(s.area, NavigationMesh::kWaterArea);
    EXPECT_NEAR(s.position.x, 0.0f, 0.3f);
    EXPECT_FLOAT_EQ(s.distance, 10.0f);
    // Kept to the ground, the walk ends a body's radius short of the shore (at x = -5).
    EXPECT_TRUE(a->SamplePath(50.0f, 1 << NavigationMesh::kGroundArea, s));
    EXPECT_TRUE(s.stoppedEarly);
    EXPECT_NEAR(s.position.x, -5.4f, 0.15f);
    EXPECT_EQ(s.area, NavigationMesh::kGroundArea);
    // Past its end the way is simply done.
    EXPECT_FALSE(a->SamplePath(100.0f, NavigationMesh::kAllAreas, s));
    EXPECT_NEAR(s.position.x, 10.0f, 0.05f);
    EXPECT_EQ(s.area, NavigationMesh::kGroundArea);
}

// Asked for a point out in the water, an agent kept to the ground heads for the ground's end, a
// body's radius short of the shore at x = -5, and its destination says so; with the water allowed
// the destination is the point itself.
TEST_F(NavAgentTest, ADestinationOutOfTheMasksAreasIsTheNearestPointItMayWalkTo) {
    Load(HarbourBytes());
    struct Case {
        int mask;
        float x;
    };
    // The same request, x = -3, is made under both masks; only the expected end differs.
    for (const Case& c : {Case{1 << NavigationMesh::kGroundArea, -5.4f}, Case{NavigationMesh::kAllAreas, -3.0f}}) {
        SCOPED_TRACE(c.mask);
        NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, 0));
        a->set_areaMask(c.mask);
        Frame();
        ASSERT_TRUE(a->SetDestination(Vector3(-3, 0, 0)));
        Frame();
        ASSERT_TRUE(a->hasPath());
        EXPECT_NEAR(a->destination().x, c.x, 0.15f);
        EXPECT_NEAR(a->destination().z, 0.0f, 0.15f);
        // Ends the test here if there are no corners, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(a->PathCorners().empty());
        EXPECT_NEAR(a->PathCorners().back().x, c.x, 0.15f);
        // Removed before the next case makes its own agent at the same spot.
        Object::Destroy(a->gameObject());
        Frame();
    }
}

TEST_F(NavAgentTest, CopiesKeepTheSettings) {
    Load(TownBytes());
    NavigationAgent* a = MakeAgent("Walker", Vector3(-12, 0, -12));
    a->set_speed(6.0f);
    a->set_areaMask(1);
    a->set_movesObject(false);
    // The settings are changed before the copy is made, to values the copy has to carry over; it
    // must also be on the mesh without a frame in between.
    GameObject* copy = Instantiate(a->gameObject());
    auto* b = copy->GetComponent<NavigationAgent>();
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->speed(), 6.0f);
    EXPECT_EQ(b->areaMask(), 1);
    EXPECT_FALSE(b->movesObject());
    EXPECT_TRUE(b->isOnMesh());
}

}  // namespace
