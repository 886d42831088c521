// The rope power on a generated player body in a small scene, stepped by hand: shots aimed from a
// camera, flights to walls, pulls of props, and the line's drawing.
#include <cmath>
#include <vector>

#include "foundation/PseudoDynamicObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "tests/player/MotorScene.h"
#include "tests/player/PlayerFixture.h"

using namespace motor_scene;
using platform::GameObject;
using platform::Time;
using platform::Vector3;
using RopeNamespace::Rope;
using RopeState = RopeNamespace::State;

namespace {

// Layer indices, not masks: Box() takes them as they are, while Player() shifts them into the
// motor's masks, so 9 becomes 1 << 9 = 512. They must stay distinct, or a box would count as more
// than one kind of target.
constexpr int kWallLayer = 9;
constexpr int kDragLayer = 10;
constexpr int kBlockLayer = 11;

// False if any one component is NaN or infinite.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Fixture for the shots through the motor. Player() comes first, since it builds the ground, the
// body and the rope; boxes and the camera must be in place before Shoot(), because the shot is
// aimed during that single step.
class RopeTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Both tags are registered before Player() and Aim() assign them.
        platform::Tags::Add("Player");
        platform::Tags::Add("MainCamera");
    }

    // A player standing at the origin with the rope power, settled past the first cooldown.
    Body Player() {
        Ground();
        std::string problem;
        Body b = MakeBody(Vector3(0, 0, 0), true, &problem);
        EXPECT_NE(b.go, nullptr) << problem;
        b.go->set_tag("Player");
        b.motor->useRope = true;
        b.motor->EnableClimbWalls = true;
        b.motor->WallsLayerMask = 1 << kWallLayer;
        b.motor->DragLayerMask = 1 << kDragLayer;
        b.motor->DoNotShootThroughThisLayerMask = 1 << kBlockLayer;
        GameObject* line = GameObject::Create("Rope");
        auto* lr = line->AddComponent<platform::LineRenderer>();
        lr->set_sharedMaterial(std::make_shared<platform::Material>());
        rope = line->AddComponent<Rope>();
        // The motor and the fixture share this one Rope, so a test can read the line's state right
        // after the motor has fired it.
        b.motor->rope = rope;
        Run(1.2f);
        EXPECT_TRUE(b.motor->AnimOnGround);
        return b;
    }

    // The camera the shot aims from, looking along `forward`.
    platform::Camera* Aim(const Vector3& at, const Vector3& forward) {
        GameObject* go = GameObject::Create("Camera");
        // No test hands the camera to the motor; this tag is what marks it as the one to aim from.
        go->set_tag("MainCamera");
        go->transform()->set_position(at);
        go->transform()->set_rotation(platform::Quaternion::LookRotation(forward));
        return go->AddComponent<platform::Camera>();
    }

    // `size` is the full extent, so a box reaches half of it to each side of `centre`: depth 1 at
    // z = 30.5 puts the near face at z = 30.
    static GameObject* Box(const char* name, const Vector3& centre, const Vector3& size, int layer) {
        GameObject* g = GameObject::Create(name);
        g->set_layer(layer);
        g->transform()->set_position(centre);
        g->AddComponent<platform::BoxCollider>()->set_size(size);
        return g;
    }

    // Presses the rope button for one physics step.
    void Shoot(Body& b) {
        // Held for exactly one step and then released, so later frames don't ask for another shot.
        // The caller sees the state as that first step left it.
        b.driver->in.shootRope = true;
        Frame();
        b.driver->in.shootRope = false;
    }

    // Steps until the rope action is over (at most `limit` seconds).
    void UntilRopeEnds(Body& b, float limit = 6.0f) {
        // Counts each frame as 0.02 s, so the default limit is about 300 frames. It returns
        // quietly at the limit, which is why callers check IsRopeFlying() or the outcome
        // afterwards. The flag also stays set during a pull, not just a flight.
        for (float t = 0.0f; t < limit && b.motor->IsRopeFlying(); t += 0.02f) Frame();
    }

    // Set by Player() and null before it. The scene holds the component, so after an engine reset
    // the pointer is stale until Player() runs again.
    Rope* rope = nullptr;
};

TEST_F(RopeTest, ARopeShotAtAWallThirtyUnitsAwayFliesTheBodyThere) {
    Body b = Player();
    // The level ray at height 3 meets the near face at (0, 3, 30). Half a unit back and one unit
    // down gives the (0, 2, 29.5) expected below.
    Box("Wall", Vector3(0, 5, 30.5f), Vector3(20, 10, 1), kWallLayer);
    Aim(Vector3(0, 3, -4), Vector3::forward());
    Shoot(b);
    ASSERT_TRUE(b.motor->IsRopeFlying());
    // One step after the shot the body has not left yet: FlyStarting comes before Flying while the
    // line is still shooting out.
    EXPECT_EQ(b.motor->ropeState, Motor::RopeShootState::FlyStarting);
    EXPECT_EQ(rope->state, RopeState::increasing);
    UntilRopeEnds(b);
    EXPECT_FALSE(b.motor->IsRopeFlying());
    EXPECT_EQ(b.motor->ropeState, Motor::RopeShootState::Default);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::WallClimb);
    // It clings half a unit off the wall, one unit below where the rope hit, facing the wall.
    EXPECT_LT(Vector3::Distance(b.go->transform()->position(), Vector3(0, 2, 29.5f)), 0.1f);
    // A dot product above 0.99 allows about 8 degrees of deviation.
    EXPECT_GT(Vector3::Dot(b.go->transform()->forward(), Vector3::forward()), 0.99f);
    EXPECT_FALSE(rope->RopeEnabled());
}

TEST_F(RopeTest, APulledPropMovesTowardsThePlayer) {
    Body b = Player();
    GameObject* crate = Box("Crate", Vector3(0, 0.5f, 20), Vector3(1, 1, 1), kDragLayer);
    auto* prop = crate->AddComponent<PseudoDynamicObject>();
    Aim(Vector3(0, 0.5f, -4), Vector3::forward());
    Shoot(b);
    ASSERT_EQ(b.motor->ropeState, Motor::RopeShootState::DragStarting);
    EXPECT_EQ(rope->movingTarget.get(), crate->transform());
    // Nothing moves before the pull delay.
    Run(0.4f);
    EXPECT_FALSE(prop->IsDynamic());
    UntilRopeEnds(b);
    // Fatal checks here, because the rigidbody is dereferenced below.
    ASSERT_TRUE(prop->IsDynamic());
    platform::Rigidbody* body = prop->OwnRigidbody();
    ASSERT_NE(body, nullptr);
    // The hit point lies 19.5 units ahead: k = d - 0.01 d^2 - 1 towards the player, 5 upwards.
    const float d = Vector3::Distance(b.rb->position(), Vector3(0, 0.5f, 19.5f));
    // With d about 19.5 this is 19.5 - 3.8 - 1, so roughly 14.7. It is taken before the next step,
    // while the body and the hit point are still those of the pull.
    const float k = Motor::ForceScale(d);
    Frame();
    // Negative because the crate lies at +z and the player at the origin.
    EXPECT_NEAR(body->velocity().z, -k, 0.1f * k);
    EXPECT_GT(body->velocity().y, 2.0f);
    const float before = Vector3::Distance(crate->transform()->position(), b.go->transform()->position());
    Run(0.5f);
    const float after = Vector3::Distance(crate->transform()->position(), b.go->transform()->position());
    // At about 14.7 units per second, half a second could cover some 7 units; asking for 4 leaves
    // room for slowing down.
    EXPECT_LT(after, before - 4.0f);
    EXPECT_EQ(rope->state, RopeState::disabled);
}

TEST_F(RopeTest, ThePullScaleFollowsTheDistanceAndReversesBeyondNinetyNine) {
    struct Case {
        float distance, scale;
    };
    // Worked from d - 0.01 d^2 - 1: 20 gives 20 - 4 - 1 = 15, and the peak is 24 at 50. The sign
    // changes near 1.01 and 98.99, so the first and last cases push away instead of pulling.
    const std::vector<Case> cases = {{1.0f, -0.01f}, {2.0f, 0.96f}, {20.0f, 15.0f}, {50.0f, 24.0f}, {100.0f, -1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(Motor::ForceScale(c.distance), c.scale, 1e-4f) << c.distance;
}

TEST_F(RopeTest, TheReachKeepsTheHorizontalReachAndStaysANumberStraightUpOrDown) {
    Body b = Player();
    EXPECT_NEAR(b.motor->RopeReach(Vector3::forward()), 100.0f, 1e-3f);
    // At 45 degrees the reach grows to about 141.4, whose horizontal part is 141.4 * cos 45 = 100
    // again.
    EXPECT_NEAR(b.motor->RopeReach(Vector3(0, 1, 1).normalized()), 100.0f * std::sqrt(2.0f), 1e-2f);
    // Straight up or down has no horizontal part, so a plain division by it would be infinite. The
    // last vector has a y just over 1, as rounding can produce, where 1 - y * y turns negative and
    // its square root is NaN.
    for (const Vector3& dir : {Vector3::up(), Vector3::down(), Vector3(0, 1.0000001f, 0)}) {
        const float r = b.motor->RopeReach(dir);
        EXPECT_TRUE(std::isfinite(r)) << dir.y;
        EXPECT_GT(r, 100.0f) << dir.y;
    }
}

TEST_F(RopeTest, AShotStraightUpAimsWithoutNaN) {
    for (const Vector3& dir : {Vector3::up(), Vector3::down()}) {
        // Each direction gets an empty scene, so the second shot can't meet the first pass's body
        // or camera.
        platform::Engine::Instance().Reset();
        Body b = Player();
        const platform::Quaternion before = b.go->transform()->rotation();
        Aim(Vector3(0, 3, 0), dir);
        Shoot(b);
        Run(0.5f);
        EXPECT_FALSE(b.motor->IsRopeFlying());
        EXPECT_TRUE(Finite(b.go->transform()->position()));
        EXPECT_TRUE(Finite(b.go->transform()->forward()));
        // A vertical aim gives no heading to turn to, so the body must keep the rotation it had
        // before the shot.
        EXPECT_GT(platform::Quaternion::Dot(before, b.go->transform()->rotation()), 0.99f);
        auto* lr = rope->GetComponent<platform::LineRenderer>();
        for (const Vector3& p : lr->positions()) EXPECT_TRUE(Finite(p));
    }
}

TEST_F(RopeTest, ABlockingLayerInFrontMakesAMissEvenWithAWallBehind) {
    Body b = Player();
    // The near face is at z = 9.9 and the fence spans heights -2 to 8, so the ray at height 3
    // meets it well before the wall at z = 30.
    Box("Fence", Vector3(0, 3, 10), Vector3(20, 10, 0.2f), kBlockLayer);
    Box("Wall", Vector3(0, 5, 30.5f), Vector3(20, 10, 1), kWallLayer);
    Aim(Vector3(0, 3, -4), Vector3::forward());
    Shoot(b);
    EXPECT_FALSE(b.motor->IsRopeFlying());
    EXPECT_EQ(b.motor->ropeState, Motor::RopeShootState::Default);
    EXPECT_TRUE(rope->failShoot);
    // Long enough for a wrongly started flight to show itself.
    Run(1.0f);
    EXPECT_NE(b.motor->CurAnimState(), AnimState::WallClimb);
}

TEST_F(RopeTest, ShotsAreAtLeastTheCooldownApart) {
    Body b = Player();
    Aim(Vector3(0, 3, -4), Vector3::forward());
    Shoot(b);
    // Nothing is in the scene to hit, so this also shows that a miss starts the cooldown.
    const float first = b.motor->cooldownStartTime;
    EXPECT_GT(first, 1.0f);
    Run(0.5f);
    Shoot(b);
    // Exact equality is intended: a refused shot must leave the timestamp untouched, or repeated
    // presses would keep postponing the next shot.
    EXPECT_EQ(b.motor->cooldownStartTime, first);
    Run(0.6f);
    // About 1.1 s after the first shot, counting the steps inside Shoot(), so the cooldown of one
    // second has passed.
    Shoot(b);
    EXPECT_GT(b.motor->cooldownStartTime, first + 1.0f);
}

TEST_F(RopeTest, TheActiveFlagClearsWhateverEndsTheRope) {
    // One row per way a rope action can end or fail to start. Whatever the route, the motor must
    // come back to not flying and Default, or the player would stay stuck in the rope action.
    struct Case {
        const char* name;
        bool wall, crate, laser, jumpInFlight, resetInFlight;
    };
    const std::vector<Case> cases = {
        {"a miss", false, false, false, false, false},
        {"a shot held back by a running laser", true, false, true, false, false},
        {"a finished pull", false, true, false, false, false},
        {"a flight cancelled by a jump", true, false, false, true, false},
        {"a flight ended by a reset", true, false, false, false, true},
        {"a finished flight", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        platform::Engine::Instance().Reset();
        Body b = Player();
        if (c.wall) Box("Wall", Vector3(0, 5, 30.5f), Vector3(20, 10, 1), kWallLayer);
        if (c.crate) Box("Crate", Vector3(0, 3, 15), Vector3(1, 1, 1), kDragLayer)->AddComponent<PseudoDynamicObject>();
        Aim(Vector3(0, 3, -4), Vector3::forward());
        b.motor->isLaser = c.laser;
        Shoot(b);
        if (c.jumpInFlight || c.resetInFlight) {
            // Waits out FlyStarting, for at most 100 frames, so that the jump or reset interrupts
            // a real flight and not its preparation.
            for (int i = 0; i < 100 && b.motor->ropeState != Motor::RopeShootState::Flying; ++i) Frame();
            ASSERT_EQ(b.motor->ropeState, Motor::RopeShootState::Flying) << c.name;
            Run(0.2f);
            if (c.jumpInFlight) b.driver->in.jump = true;
            // The reset acts at once, whereas the jump is input and takes effect in the Frame()
            // below.
            if (c.resetInFlight) b.motor->Reset();
            Frame();
            b.driver->in.jump = false;
        }
        UntilRopeEnds(b);
        // One further step shows that the ended state holds.
        Frame();
        EXPECT_FALSE(b.motor->IsRopeFlying()) << c.name;
        EXPECT_EQ(b.motor->ropeState, Motor::RopeShootState::Default) << c.name;
    }
}

TEST_F(RopeTest, LandingDuringTheFlightCancelsItAndTheBodyFacesItsTravel) {
    Body b = Player();
    // A wall low down and far: the flight heads down and meets the ground first.
    Box("Wall", Vector3(0, 0.5f, 60.5f), Vector3(20, 1, 1), kWallLayer);
    // The ray drops from height 3 to 0.6 at the wall's face, z = 60. Clinging one unit below the
    // hit would mean y = -0.4, under the ground, so the body lands before it arrives.
    Aim(Vector3(0, 3, -4), (Vector3(0, 0.6f, 60) - Vector3(0, 3, -4)).normalized());
    Shoot(b);
    ASSERT_TRUE(b.motor->IsRopeFlying());
    UntilRopeEnds(b);
    EXPECT_FALSE(b.motor->IsRopeFlying());
    EXPECT_NE(b.motor->CurAnimState(), AnimState::WallClimb);
    const Vector3 f = b.go->transform()->forward();
    // The flight slopes downwards, but the body must end upright: its facing keeps only the
    // horizontal part of the travel.
    EXPECT_NEAR(f.y, 0.0f, 1e-3f);
    EXPECT_GT(f.z, 0.9f);
}

// The line visual on its own.
class RopeVisualTest : public player_test::PlayerTest {
protected:
    // The line renderer and its material are attached before the Rope, and one frame runs before
    // the caller shoots. The test keeps `mat` to read the `_Progress` value that the rope writes
    // to it.
    Rope* MakeRope(const Vector3& at = Vector3::zero()) {
        GameObject* go = GameObject::Create("Rope");
        go->transform()->set_position(at);
        lr = go->AddComponent<platform::LineRenderer>();
        mat = std::make_shared<platform::Material>();
        lr->set_sharedMaterial(mat);
        Rope* r = go->AddComponent<Rope>();
        Frame();
        return r;
    }
    platform::LineRenderer* lr = nullptr;
    std::shared_ptr<platform::Material> mat;
};

TEST_F(RopeVisualTest, AFiftyUnitCurveIsAHelixOverTwentyUnitsThenOneStraightSegment) {
    RopeNamespace::RopePointsMaker maker(2.0f * platform::Maths::PI / 10.0f, 0.1f, 20.0f, 0.1f);
    const std::vector<Vector3> pts = maker.CreateCurve(50.0f);
    // 20 units in steps of 0.1 give 200 steps and so 201 points; the far end at z = 50 is the
    // 202nd.
    ASSERT_EQ(pts.size(), 202u);
    EXPECT_EQ(pts.front(), Vector3::zero());
    EXPECT_EQ(pts.back(), Vector3(0, 0, 50));
    EXPECT_NEAR(pts[200].z, 20.0f, 1e-3f);
    // Narrowing from about tan(0.005) * 20 at the hand to the axis at 20 units.
    const float r1 = std::sqrt(pts[1].x * pts[1].x + pts[1].y * pts[1].y);
    // Point 1 lies at z = 0.1, leaving 19.9 units to the tip of the cone: a radius of about
    // 0.0995.
    EXPECT_NEAR(r1, std::tan(0.005f) * 19.9f, 1e-3f);
    EXPECT_LT(std::sqrt(pts[199].x * pts[199].x + pts[199].y * pts[199].y), 1e-3f);
    // Ten points make one turn: the eleventh lies at the angle of the first.
    EXPECT_NEAR(std::atan2(pts[11].y, pts[11].x), std::atan2(pts[1].y, pts[1].x), 1e-3f);
    // Only a fraction is passed, so this works on the curve made above and must follow
    // CreateCurve(). At 1 the points lie on the axis, within 1e-5.
    const std::vector<Vector3> straight = maker.straighteningPoints(1.0f);
    for (const Vector3& p : straight) EXPECT_LT(p.x * p.x + p.y * p.y, 1e-10f);
}

TEST_F(RopeVisualTest, AShotWithinOneUnitDrawsNothingAndKeepsItsState) {
    Rope* r = MakeRope();
    r->ShootTarget(Vector3(0, 0, 0.8f), 0.2f, 0.2f, false);
    EXPECT_EQ(r->state, RopeState::disabled);
    EXPECT_FALSE(r->RopeEnabled());
}

TEST_F(RopeVisualTest, AHitShootsOutStraightensAndHoldsOnToItsTarget) {
    Rope* r = MakeRope();
    GameObject* thing = GameObject::Create("Thing");
    thing->transform()->set_position(Vector3(0, 0, 10));
    r->ShootMovingTarget(thing->transform(), Vector3(0, 1, 0), 0.2f, 0.2f, false);
    EXPECT_TRUE(r->RopeEnabled());
    Run(0.1f);
    EXPECT_EQ(r->state, RopeState::increasing);
    // Half of the 0.2 s shoot-out has passed. One 0.02 s step is worth 0.1 of progress, so the
    // tolerance covers a step either way.
    EXPECT_NEAR(mat->GetFloat("_Progress"), 0.5f, 0.15f);
    Run(0.45f);
    EXPECT_EQ(r->state, RopeState::decreasing);
    // The straightened line is just its two ends. The check is fatal because world[1] is indexed
    // below.
    ASSERT_EQ(lr->positionCount(), 2);
    // The target is followed by its transform plus the offset (0, 1, 0), so the line's end must
    // move to (5, 1, 10).
    thing->transform()->set_position(Vector3(5, 0, 10));
    Frame();
    const std::vector<Vector3> world = lr->WorldPositions();
    EXPECT_LT(Vector3::Distance(world[1], Vector3(5, 1, 10)), 1e-3f);
    // After a hit the line holds until this call; only then does it retract.
    r->Decrease();
    Frame();
    EXPECT_EQ(r->state, RopeState::dragDecreasing);
    EXPECT_LT(mat->GetFloat("_Progress"), 1.0f);
    Run(0.2f);
    EXPECT_EQ(r->state, RopeState::disabled);
    EXPECT_FALSE(r->RopeEnabled());
}

TEST_F(RopeVisualTest, AMissStraightensAndDisappearsWithoutRetracting) {
    Rope* r = MakeRope();
    r->ShootFail(Vector3::forward(), 100.0f, 0.2f, 0.2f, false);
    EXPECT_TRUE(r->failShoot);
    EXPECT_LT(Vector3::Distance(r->Target(), Vector3(0, 0, 100)), 1e-3f);
    // Straightened after 0.4 s; the retraction counts from the shot, so it is over at once.
    for (int i = 0; i < 40 && r->state != RopeState::dragDecreasing; ++i) Frame();
    // Stepped frame by frame because this state lasts a single frame, which a fixed Run() could
    // skip. The 40 frames are 0.8 s, twice the time needed.
    ASSERT_EQ(r->state, RopeState::dragDecreasing);
    Frame();
    EXPECT_EQ(r->state, RopeState::disabled);
    EXPECT_FALSE(r->RopeEnabled());
}

}  // namespace
