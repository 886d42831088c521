// The mech's walking: one 90-degree turn per held button, no shot where its gun may not point, the
// footstep pitch factors, the big-foot's turn sound playing through before it starts again, and the
// generated mech standing up, walking by its clips and sitting down again.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/PoolManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/MechAnimationController.h"
#include "vehicles/MechController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;
using Game::Mech::MechAnimationController;
using Game::Mech::MechInputs;
using Game::Vehicle::DrivableMech;
using VerdanGames::Mech::MechBigfootController;
using VerdanGames::Mech::MechController;

namespace {

class MechTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SceneFile::LoadTagsAndLayers();
        pools = GameObject::Create("Pools")->AddComponent<PoolManager>();
        GameObject* g = GameObject::Create("Ground");
        g->set_layer(platform::LayerNames::NameToLayer("Terrain"));
        g->AddComponent<platform::BoxCollider>()->set_size(Vector3(400, 1, 400));
        g->transform()->set_position(Vector3(0, -0.5f, 0));
    }
    void TearDown() override {
        platform::VirtualInput::Clear();
        EngineTest::TearDown();
    }
    DrivableMech* Mech() {
        GameObject* t = platform::SceneFile::FindTemplate("Mech");
        EXPECT_NE(t, nullptr);
        GameObject* go = t ? pools->GetFromPool(t, Vector3(0, 0.1f, 0), Quaternion::identity()) : nullptr;
        Run(0.5f);
        return go ? go->GetComponent<DrivableMech>() : nullptr;
    }
    PoolManager* pools = nullptr;
};

TEST_F(MechTest, HoldingTurnRightTurnsOnceUntilTheButtonIsLetGo) {
    DrivableMech* mech = Mech();
    ASSERT_NE(mech, nullptr);
    MechAnimationController* walk = mech->AnimationController.get();
    ASSERT_NE(walk, nullptr);
    platform::Animator* a = walk->animator.get();
    ASSERT_NE(a, nullptr);
    a->set_enabled(true);
    MechInputs in;
    in.right90 = true;
    walk->Move(in);
    EXPECT_TRUE(a->GetBool("Right90"));
    a->ResetTrigger("Right90");
    for (int i = 0; i < 10; ++i) walk->Move(in);  // still held
    EXPECT_FALSE(a->GetBool("Right90"));
    in.right90 = false;
    walk->Move(in);  // let go
    in.right90 = true;
    walk->Move(in);
    EXPECT_TRUE(a->GetBool("Right90"));
    // Holding the stick back also keeps the buttons locked.
    a->ResetTrigger("Right90");
    in.right90 = false;
    in.move = Vector2(0.0f, -1.0f);
    walk->Move(in);
    in.right90 = true;
    walk->Move(in);
    EXPECT_FALSE(a->GetBool("Right90"));
}

struct ShotCase {
    Vector2 move;
    bool permitted;
    bool shoots;
};
class ShotTable : public MechTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotTable, ItShootsOnlyStandingAndWhereItsGunMayPoint) {
    DrivableMech* mech = Mech();
    ASSERT_NE(mech, nullptr);
    MechAnimationController* walk = mech->AnimationController.get();
    ASSERT_NE(walk, nullptr);
    const bool permitted = GetParam().permitted;
    walk->DirectionPermittedForShooting = [permitted](const Vector3&) { return permitted; };
    MechInputs in;
    in.fire = true;
    in.move = GetParam().move;
    walk->Move(in);
    EXPECT_EQ(walk->makeShoot, GetParam().shoots);
    EXPECT_EQ(walk->animator->GetBool("MakeShoot"), GetParam().shoots);
}
INSTANTIATE_TEST_SUITE_P(Cases, ShotTable,
                         ::testing::Values(ShotCase{Vector2(0, 0), true, true}, ShotCase{Vector2(0, 0), false, false},
                                           ShotCase{Vector2(0, 0.5f), true, false}, ShotCase{Vector2(0.5f, 0), true, false}));

TEST(MechFootsteps, TheStepPitchFactorFollowsTheStick) {
    EXPECT_FLOAT_EQ(MechController::PitchFactor(Vector2(0.0f, 1.0f)), 1.0f);
    EXPECT_FLOAT_EQ(MechController::PitchFactor(Vector2(1.0f, 1.0f)), 0.7f);   // full diagonal
    EXPECT_FLOAT_EQ(MechController::PitchFactor(Vector2(1.0f, 0.2f)), 1.2f);   // turning on the spot
}

TEST_F(MechTest, TheSideTurnSoundPlaysThroughBeforeItStartsAgain) {
    GameObject* go = GameObject::Create("Controller");
    auto* source = go->AddComponent<platform::AudioSource>();
    auto* c = go->AddComponent<MechBigfootController>();
    c->EngineAudioSource = source;
    c->toSideRotation = platform::AudioClip::Create("turn", 22050, 1, 44100);  // half a second
    c->inputs.right90 = true;
    c->Footsteps();
    EXPECT_GT(c->timerForSpecialSound, 0.4f);
    int restarts = 0;
    for (int i = 0; i < 40; ++i) {
        Frame();
        const float before = c->timerForSpecialSound;
        c->Footsteps();
        if (c->timerForSpecialSound > before) {
            ++restarts;
            EXPECT_LE(before, 0.0f) << "restarted while still playing";
        }
    }
    EXPECT_EQ(restarts, 1);  // 0.8 s: one play-through of 0.5 s and one restart
}

TEST_F(MechTest, TheMechStandsUpWalksByItsClipsAndSitsDownAgain) {
    DrivableMech* mech = Mech();
    ASSERT_NE(mech, nullptr);
    mech->Drive(nullptr);
    auto* c = dynamic_cast<MechController*>(mech->controller.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(mech->AnimationController->animator->isActiveAndEnabled());
    Run(2.0f);  // stand up
    const Vector3 start = mech->transform()->position();
    platform::VirtualInput::SetAxis("Vertical", 1.0f);
    Run(2.5f);
    platform::VirtualInput::SetAxis("Vertical", 0.0f);
    const Vector3 moved = mech->transform()->position() - start;
    EXPECT_GT(moved.z, 2.0f) << "the walk clip did not carry it forward";
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(0, mech->transform()->eulerAngles().y, 0), mech->transform()->rotation()), 1.0f)
        << "it tilted while driven";
    mech->GetOut();
    Run(3.2f);
    EXPECT_FALSE(mech->AnimationController->animator->isActiveAndEnabled()) << "the animator stays on after sitting down";
}

}  // namespace
