// The mech's walking: one 90-degree turn per held button, no shot where its gun may not point or
// without a gun, the gun mounted and returned with the ride, the footstep pitch factors, the
// big-foot's turn sound playing through before it starts again, and the generated mech standing
// up, walking by its clips and sitting down again.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/PoolManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/MechAnimationController.h"
#include "vehicles/MechController.h"
#include "vehicles/MechGunController.h"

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

class MechTest : public testing_support::VehicleWorldTest {
protected:
    DrivableMech* Mech(const char* name = "Mech") { return Take<DrivableMech>(name, Vector3(0, 0.1f, 0), 0.5f); }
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
    const char* name;
    Vector2 move;
    Vector3 view;  // the camera's forward; the mech faces +z
    bool limited;  // its gun may shoot only off its back
    bool shoots;
};
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }
class ShotTable : public MechTest, public ::testing::WithParamInterface<ShotCase> {};

// The shoot pose asks the gun controller the driven mech carries.
TEST_P(ShotTable, ItShootsOnlyStandingAndWhereItsGunMayPoint) {
    const ShotCase c = GetParam();
    DrivableMech* mech = Mech();
    ASSERT_NE(mech, nullptr);
    GameObject* eye = GameObject::Create("Camera");
    eye->set_tag("MainCamera");
    eye->AddComponent<platform::Camera>();
    eye->transform()->set_rotation(Quaternion::LookRotation(c.view));
    mech->Drive(nullptr);
    Game::Mech::MechGunController* gun = mech->Gun();
    ASSERT_NE(gun, nullptr) << "the mech template carries no gun controller";
    EXPECT_EQ(gun->currentMech.get(), mech) << "the gun was mounted but not set up";
    gun->LimitedShotDirections = c.limited;
    MechAnimationController* walk = mech->AnimationController.get();
    ASSERT_NE(walk, nullptr);
    MechInputs in;
    in.fire = true;
    in.move = c.move;
    walk->Move(in);
    EXPECT_EQ(walk->makeShoot, c.shoots);
    EXPECT_EQ(walk->animator->GetBool("MakeShoot"), c.shoots);
}
INSTANTIATE_TEST_SUITE_P(Cases, ShotTable,
                         ::testing::Values(ShotCase{"free_ahead", Vector2(0, 0), Vector3(0, 0, 1), false, true},
                                           ShotCase{"limited_ahead", Vector2(0, 0), Vector3(0, 0, 1), true, false},
                                           ShotCase{"limited_to_the_side", Vector2(0, 0), Vector3(1, 0, 0), true, false},
                                           ShotCase{"limited_behind", Vector2(0, 0), Vector3(0, 0, -1), true, true},
                                           ShotCase{"walking", Vector2(0, 0.5f), Vector3(0, 0, 1), false, false},
                                           ShotCase{"turning", Vector2(0.5f, 0), Vector3(0, 0, 1), false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MechTest, AnUnarmedMechDoesNotTakeTheShootPose) {
    DrivableMech* mech = Mech();
    ASSERT_NE(mech, nullptr);
    mech->GunControllerPrefab = nullptr;
    mech->Drive(nullptr);
    EXPECT_EQ(mech->Gun(), nullptr);
    MechInputs in;
    in.fire = true;
    mech->AnimationController->Move(in);
    EXPECT_FALSE(mech->AnimationController->makeShoot);
}

// Driving lends it its guns; getting out gives every weapon back to its pool.
TEST_F(MechTest, GettingOutReturnsTheGunAndItsWeapons) {
    DrivableMech* mech = Mech();
    ASSERT_NE(mech, nullptr);
    mech->Drive(nullptr);
    Game::Mech::MechGunController* gun = mech->Gun();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->rangedWeapon1.get(), nullptr);
    ASSERT_NE(gun->rangedWeapon2.get(), nullptr);
    ASSERT_NE(gun->rangeWeaponProjectile.get(), nullptr);
    GameObject* laser = gun->rangedWeapon1->gameObject();
    EXPECT_TRUE(laser->transform()->IsChildOf(mech->LasergunPoint1.get()));
    mech->GetOut();
    EXPECT_EQ(mech->Gun(), nullptr);
    EXPECT_EQ(gun->rangedWeapon1.get(), nullptr) << "DeInit did not run on the way back";
    EXPECT_FALSE(laser->activeSelf()) << "the laser stayed out of its pool";
}

// Its gun's diagnostic lines come every frame, so only with its debug switch on.
TEST_F(MechTest, TheGunsDiagnosticLinesNeedTheDebugSwitch) {
    DrivableMech* mech = Mech();
    ASSERT_NE(mech, nullptr);
    mech->Drive(nullptr);
    Game::Mech::MechGunController* gun = mech->Gun();
    ASSERT_NE(gun, nullptr);
    for (bool debug : {false, true}) {
        gun->DebugLog = debug;
        platform::LogCapture log;
        Run(0.2f);
        EXPECT_EQ(log.Contains(platform::LogType::Log, "Shooting"), debug);
    }
}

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

// What lies within half a metre under the mech: only a solid counts as ground.
struct GroundCase {
    const char* what;
    bool box, trigger;
    bool onGround;
};

class MechGroundTest : public MechTest, public testing::WithParamInterface<GroundCase> {};

TEST_P(MechGroundTest, OnlyASolidUnderItCountsAsGround) {
    const GroundCase& c = GetParam();
    DrivableMech* mech = Mech();
    ASSERT_NE(mech, nullptr);
    MechAnimationController* walk = mech->AnimationController.get();
    ASSERT_NE(walk, nullptr);
    // Far off the flat ground, over the case's box (its top 0.2 m under the mech's feet).
    const Vector3 at(1000.0f, 50.0f, 0.0f);
    mech->transform()->set_position(at);
    if (c.box) {
        GameObject* under = GameObject::Create("Under");
        under->set_layer(platform::LayerNames::NameToLayer("Terrain"));
        auto* box = under->AddComponent<platform::BoxCollider>();
        box->set_size(Vector3(4.0f, 0.4f, 4.0f));
        box->set_isTrigger(c.trigger);
        under->transform()->set_position(at - Vector3(0.0f, 0.4f, 0.0f));
    }
    platform::Physics::SyncTransforms();
    walk->OnGround = false;
    walk->CheckGround();
    EXPECT_EQ(walk->OnGround, c.onGround) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MechGroundTest,
                         testing::Values(GroundCase{"a solid box", true, false, true}, GroundCase{"a trigger volume", true, true, false},
                                         GroundCase{"nothing", false, false, false}));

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

// The generated spider: stands up on its six legs, walks by its clips, turns by the stick, keeps
// level on flat ground, and its turret (with the guns on it) turns after the view.
TEST_F(MechTest, TheSpiderStandsUpWalksTurnsAndAimsItsTurretAfterTheView) {
    DrivableMech* mech = Mech("MechSpider");
    ASSERT_NE(mech, nullptr);
    ASSERT_TRUE(mech->AnimationController->isSpider);
    GameObject* eye = GameObject::Create("Camera");
    eye->AddComponent<platform::Camera>();
    eye->set_tag("MainCamera");
    eye->transform()->set_position(Vector3(0.0f, 4.0f, -9.0f));
    mech->Drive(nullptr);
    auto* c = dynamic_cast<VerdanGames::Mech::MechSpiderController*>(mech->controller.get());
    ASSERT_NE(c, nullptr);
    auto* gun = mech->Gun();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->rangedWeapon1.get(), nullptr);
    platform::Transform* hull = mech->transform()->Find("Rig/Body");
    ASSERT_NE(hull, nullptr);
    const float parked = hull->localPosition().y;
    Run(2.0f);  // stand up
    EXPECT_GT(hull->localPosition().y, parked + 0.8f) << "the legs did not raise the hull";
    for (const char* leg : {"LegL1", "LegR3"}) {
        platform::Transform* claw = hull->Find(std::string(leg) + "/Knee/Claw");
        ASSERT_NE(claw, nullptr) << leg;
        EXPECT_NEAR(claw->position().y, 0.0f, 0.25f) << leg << " does not stand on the ground";
    }

    const Vector3 start = mech->transform()->position();
    platform::VirtualInput::SetAxis("Vertical", 1.0f);
    Run(2.5f);
    platform::VirtualInput::SetAxis("Vertical", 0.0f);
    Run(0.5f);
    EXPECT_GT((mech->transform()->position() - start).z, 2.0f) << "the walk clip did not carry it forward";
    EXPECT_LT(Vector3::Angle(mech->transform()->up(), Vector3::up()), 2.0f) << "it does not keep level on flat ground";

    const float heading = mech->transform()->eulerAngles().y;
    platform::VirtualInput::SetAxis("Horizontal", 1.0f);
    Run(2.0f);
    platform::VirtualInput::SetAxis("Horizontal", 0.0f);
    float turned = mech->transform()->eulerAngles().y - heading;
    if (turned < 0.0f) turned += 360.0f;
    EXPECT_GT(turned, 30.0f) << "the stick did not turn it right";
    EXPECT_LT(turned, 120.0f);

    // The view looks off to the left: the turret, not the body, swings to it, and its guns with it.
    eye->transform()->set_position(mech->transform()->position() + Vector3(0.0f, 2.5f, 0.0f));
    eye->transform()->set_rotation(Quaternion::Euler(0.0f, -90.0f, 0.0f));
    Run(0.3f);
    platform::Transform* turret = mech->rotatedPart.get();
    ASSERT_NE(turret, nullptr);
    EXPECT_LT(Vector3::Angle(turret->forward(), Vector3::left()), 5.0f);
    EXPECT_LT(Vector3::Angle(mech->LasergunPoint1->forward(), Vector3::left()), 5.0f);
    mech->GetOut();
    Run(3.2f);
    EXPECT_FALSE(mech->AnimationController->animator->isActiveAndEnabled()) << "the animator stays on after sitting down";
}

}  // namespace
