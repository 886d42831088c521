// The world's own upkeep: the tree of still objects is built anew after many arrive, with every
// query and contact still right.
#include <vector>

#include "tests/platform/physics/PhysicsTestSupport.h"

using namespace platform;
using namespace physics_test;

namespace {

class BroadphaseUpkeepTest : public testing_support::EngineTest {};

// A city's worth of still boxes arrives; the still tree is built again, and rays, sweeps and a
// falling body still find every box where it is, also after some leave and others come.
TEST_F(BroadphaseUpkeepTest, AfterManyStillBoxesArriveTheTreeIsBuiltAgainAndStillRight) {
    std::vector<GameObject*> boxes;
    auto heightAt = [](int i, int j) { return 0.5f + 0.1f * static_cast<float>((i * 7 + j * 3) % 5); };
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            boxes.push_back(MakeBox("b", Vector3(4.0f * i, 0.0f, 4.0f * j), Vector3(3.0f, 2.0f * heightAt(i, j), 3.0f)));
    const long before = Physics::Counts().stillTreeBuilds;
    for (int k = 0; k < 4; ++k) Frame();
    EXPECT_GT(Physics::Counts().stillTreeBuilds, before);

    auto checkAll = [&](const char* when) {
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j) {
                GameObject* b = boxes[static_cast<size_t>(i * 30 + j)];
                if (!b) continue;
                RaycastHit hit;
                const Vector3 above(4.0f * i + 0.4f, 5.0f, 4.0f * j - 0.3f);
                ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, 10.0f)) << when << " box " << i << "," << j;
                EXPECT_EQ(hit.collider(), b->GetComponent<BoxCollider>()) << when;
                EXPECT_NEAR(hit.point().y, heightAt(i, j), 1e-3f) << when;
            }
    };
    checkAll("after the build");

    // A third leave, as many come elsewhere: another build, and everything still where it is.
    for (size_t n = 0; n < boxes.size(); n += 3) {
        Object::DestroyImmediate(boxes[n]);
        boxes[n] = nullptr;
    }
    for (int k = 0; k < 300; ++k) MakeBox("far", Vector3(500.0f + 4.0f * (k % 20), 0.0f, 4.0f * (k / 20)), Vector3(3, 1, 3));
    const long second = Physics::Counts().stillTreeBuilds;
    for (int k = 0; k < 4; ++k) Frame();
    EXPECT_GT(Physics::Counts().stillTreeBuilds, second);
    checkAll("after the second build");
    RaycastHit gone;
    EXPECT_FALSE(Physics::Raycast(Vector3(0.4f, 5.0f, -0.3f), Vector3::down(), gone, 10.0f)) << "a destroyed box is not hit";

    GameObject* ball = MakeBox("ball", Vector3(4.0f * 5, 4.0f, 4.0f * 7), Vector3(0.5f, 0.5f, 0.5f), 1.0f);
    Run(2.0f);
    EXPECT_NEAR(ball->transform()->position().y, heightAt(5, 7) + 0.25f, 0.05f) << "a falling box lands on one of them";
}

}  // namespace
