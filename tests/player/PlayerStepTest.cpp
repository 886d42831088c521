// The player step on the player template: keys to input table to motor.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "tests/player/PlayerFixture.h"
#include "npc/HumanoidRagdoll.h"
#include "platform/scene/SceneFile.h"
#include "tests/player/PlayerScene.h"

namespace {

using namespace platform;

class PlayerStepTest : public player_test::PlayerTest {
protected:
    void TearDown() override {
        InputEvents::Reset();
        PlayerTest::TearDown();
    }
};

TEST_F(PlayerStepTest, TheTemplateBodyIsSetUpByTheRegistry) {
    player_scene::Scene s = player_scene::Make();
    ASSERT_NE(s.player, nullptr);
    EXPECT_EQ(s.manager->Player.get(), s.player);
    EXPECT_EQ(s.manager->DefaulPlayer.get(), s.player);
    EXPECT_EQ(s.manager->AnimationController.get(), s.motor);
    EXPECT_TRUE(s.manager->IsOriginalPlayer());
    ASSERT_NE(s.manager->PlayerRagdoll.get(), nullptr);
    EXPECT_FALSE(s.manager->PlayerRagdoll->activeSelf());
    // Health and stamina come from the template's stat table.
    EXPECT_FLOAT_EQ(s.player->Health.Max, 200.0f);
    EXPECT_FLOAT_EQ(s.player->Health.Current, 200.0f);
    EXPECT_FLOAT_EQ(s.player->stats.stamina.Max, 100.0f);
    EXPECT_TRUE(EntityManager::Instance().IsRegistered(s.player));
}

// W held for 2 s walks the body forward along the camera's view, with the camera staying behind.
TEST_F(PlayerStepTest, HeldForwardKeyWalksTheBodyAwayFromTheCamera) {
    player_scene::Scene s = player_scene::Make();
    ASSERT_NE(s.player, nullptr);
    Run(0.5f);
    const Vector3 start = s.player->transform()->position();
    InputEvents::KeyDown(KeyCode::W);
    Run(2.0f);
    InputEvents::KeyUp(KeyCode::W);
    const Vector3 end = s.player->transform()->position();
    const Vector3 moved = end - start;
    EXPECT_GT(moved.z, 2.0f);
    EXPECT_LT(moved.z, 12.0f);
    EXPECT_LT(std::fabs(moved.x), 0.5f);
    EXPECT_NEAR(end.y, 0.0f, 0.15f);
    auto* cm = CameraManager::Instance();
    ASSERT_NE(cm, nullptr);
    const Vector3 cam = cm->ViewCamera->transform()->position();
    EXPECT_LT(cam.z, end.z - 1.0f);
}

}  // namespace

namespace {

using namespace platform;

// Templates never take part in the world: the player's ragdoll template, made in code, leaves
// nothing to bump into where it was built.
TEST_F(PlayerStepTest, TheRagdollTemplateLeavesNoBodiesInTheWorld) {
    GameObject* templ = SceneFile::FindTemplate(HumanoidRagdoll::PlayerRagdollName);
    ASSERT_NE(templ, nullptr);
    ASSERT_FALSE(templ->GetComponentsInChildren<Rigidbody>(true).empty());
    Frame();
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(0, 1, 0), 2.0f).empty());
}

}  // namespace
