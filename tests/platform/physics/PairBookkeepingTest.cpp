// Leaving the world drops exactly the leaving collider's touching pairs.
#include "tests/platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_test;

namespace {

class PairBookkeepingTest : public testing_support::EngineTest {};

TEST_F(PairBookkeepingTest, RemovingOneColliderLeavesTheOthersPairsRunning) {
    GameObject* ground = MakeGround();
    auto* groundEar = ground->AddComponent<Recorder>();
    Recorder* ears[3];
    GameObject* boxes[3];
    for (int i = 0; i < 3; ++i) {
        boxes[i] = MakeBox("b" + std::to_string(i), Vector3(i * 3.0f, 0.5f, 0), Vector3::one(), 1.0f);
        ears[i] = boxes[i]->AddComponent<Recorder>();
    }
    Run(0.5f);
    for (Recorder* r : ears) ASSERT_EQ(r->Count("CollisionEnter"), 1);
    ASSERT_EQ(groundEar->Count("CollisionEnter"), 3);

    for (int round = 0; round < 2; ++round) {
        // The middle box leaves in one of two ways; the other pairs neither end nor start again.
        if (round == 0)
            boxes[1]->GetComponent<BoxCollider>()->set_enabled(false);
        else
            Object::DestroyImmediate(boxes[1]);
        int groundStays = groundEar->Count("CollisionStay");
        long steps = engine().Stats().physicsSteps;
        Run(0.2f);
        steps = engine().Stats().physicsSteps - steps;
        EXPECT_EQ(groundEar->Count("CollisionExit"), 0) << round;
        EXPECT_EQ(groundEar->Count("CollisionEnter"), round == 0 ? 3 : 4) << round;
        EXPECT_EQ(ears[0]->Count("CollisionExit") + ears[2]->Count("CollisionExit"), 0) << round;
        EXPECT_EQ(ears[0]->Count("CollisionEnter") + ears[2]->Count("CollisionEnter"), 2) << round;
        // Two boxes still rest on it: two stays a step.
        EXPECT_EQ(groundEar->Count("CollisionStay") - groundStays, 2 * steps) << round;
        if (round == 0) {
            // Back in the world: a new touch, a new enter, for that pair only.
            boxes[1]->GetComponent<BoxCollider>()->set_enabled(true);
            Run(0.1f);
            EXPECT_EQ(ears[1]->Count("CollisionEnter"), 2);
            EXPECT_EQ(groundEar->Count("CollisionEnter"), 4);
        }
    }
}

}  // namespace
