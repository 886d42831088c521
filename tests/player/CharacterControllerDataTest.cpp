// The character's generated controller data, read back from the build's data folder with the game's
// state behaviours registered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/PointSoundManager.h"
#include "foundation/PoolManager.h"
#include "foundation/SoundManager.h"
#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Cloth.h"
#include "platform/audio/Audio.h"
#include "platform/store/SettingsStore.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"
#include "weapons/WeaponController.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

// Plays the character's controller on the humanoid rig with no motor involved: tests set animator
// parameters by hand, let frames pass and read the current state of the base layer or the arm
// layer. A shared fixture builds the body, and the tests for states, gun holds and sounds extend
// it. A listener on the body writes down the clip events in the order they arrive, so a test can
// check both which ones came and how often. The last test loads the same rig and controller
// through a scene file and writes them out again.
class ClimbListener : public GameBehaviour {
public:
    void ClimbStart() { heard.push_back("start"); }
    void ClimbEnd() { heard.push_back("end"); }
    void Smash() { heard.push_back("smash"); }
    void WebSpawn() { heard.push_back("web"); }
    std::vector<std::string> heard;
};

// The humanoid rig driven by the character's controller, standing on the ground.
class HumanoidBodyTest : public EngineTest {
protected:
    // A fatal assertion leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE; otherwise SetUp would carry on with a null body or animator.
    void MakeBody() {
        std::string problem;
        body = AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "player", &problem);
        ASSERT_NE(body, nullptr) << problem;
        auto controller = AnimationAssets::LoadController("Animation/Controllers/Character.controller.json", &problem);
        ASSERT_NE(controller, nullptr) << problem;
        animator = body->GetComponent<Animator>();
        animator->set_runtimeAnimatorController(controller);
        // With OnGround false the controller goes to Airborne, so this is set before the first
        // frame to let the tests begin in Grounded.
        animator->SetBool("OnGround", true);
    }
    GameObject* body = nullptr;
    Animator* animator = nullptr;
};

class CharacterControllerTest : public HumanoidBodyTest {
protected:
    void SetUp() override {
        HumanoidBodyTest::SetUp();
        // SetUp runs for each test, but the static initialiser describes the type only once per
        // process. The operation names are what the clip events call, so they must match the
        // events' names exactly.
        static bool described = [] {
            TypeBuilder<ClimbListener>("Tests.ClimbListener")
                .Op("ClimbStart", &ClimbListener::ClimbStart)
                .Op("ClimbEnd", &ClimbListener::ClimbEnd)
                .Op("Smash", &ClimbListener::Smash)
                .Op("WebSpawn", &ClimbListener::WebSpawn);
            return true;
        }();
        (void)described;
        ASSERT_NO_FATAL_FAILURE(MakeBody());
    }
    // Looks at the current state only. While a transition is running, that is still the state
    // being left, so tests let a few steps pass before they ask.
    bool In(const char* state, int layer = 0) { return animator->GetCurrentStateSnapshot(layer).IsName(state); }
    void Steps(int n) {
        // Each step is 0.05 s, so Steps(30) covers 1.5 s of animation.
        for (int i = 0; i < n; ++i) Frame(0.05f);
    }
};

TEST_F(CharacterControllerTest, LoadsWithoutProblemsAndStartsGrounded) {
    AnimationAssets::Clear();  // read it again, so its problems would show here
    // Created after the cache is cleared and before the load, so it holds only what this reading
    // of the file logs.
    LogCapture fresh;
    std::string problem;
    ASSERT_NE(AnimationAssets::LoadController("Animation/Controllers/Character.controller.json", &problem), nullptr) << problem;
    EXPECT_EQ(fresh.Count(LogType::Warning), 0u) << (fresh.Entries().empty() ? "" : fresh.Entries()[0].message);
    Steps(2);
    EXPECT_TRUE(In("Grounded"));
    EXPECT_TRUE(In("Empty", 1));
    // No test code has set these two, so the values are the defaults stored in the controller
    // data.
    EXPECT_EQ(animator->GetInteger("Melee"), -2);
    EXPECT_EQ(animator->GetInteger("RangedWeaponType"), -1);
}

TEST_F(CharacterControllerTest, MotorParametersReachTheirStates) {
    struct Case {
        std::function<void(Animator*)> set;
        const char* state;
    };
    // For GetIn the VehicleType picks the entry: 0, which is also what an untouched parameter
    // gives, leads to GetIn, 2 to GetOnMoto and 5 to GetInHeli. These rows name the full path of
    // the state inside its sub state machine.
    std::vector<Case> cases = {
        {[](Animator* a) { a->SetBool("OnGround", false); }, "Airborne"},
        {[](Animator* a) { a->SetBool("Crouch", true); }, "Crouching"},
        {[](Animator* a) { a->SetTrigger("Die"); }, "Death"},
        {[](Animator* a) { a->SetTrigger("ShootRopeDrag"); }, "RopeDrag"},
        {[](Animator* a) { a->SetTrigger("RopeFail"); }, "Fail"},
        {[](Animator* a) { a->SetBool("IsFlying", true); }, "Flying"},
        {[](Animator* a) { a->SetBool("DoMelee", true); a->SetInteger("Melee", 101); }, "LowKickRight1"},
        {[](Animator* a) { a->SetTrigger("GetIn"); }, "Base Layer.Vehicle.GetIn"},
        {[](Animator* a) { a->SetInteger("VehicleType", 0); a->SetTrigger("GetIn"); }, "Base Layer.Vehicle.GetIn"},
        {[](Animator* a) { a->SetInteger("VehicleType", 2); a->SetTrigger("GetIn"); }, "Base Layer.Vehicle.GetOnMoto"},
        {[](Animator* a) { a->SetInteger("VehicleType", 5); a->SetTrigger("GetIn"); }, "Base Layer.Vehicle.GetInHeli"},
        {[](Animator* a) { a->SetBool("IsFlying", true); a->SetBool("Strafe", true); }, "FlyAim"},
        {[](Animator* a) { a->SetTrigger("DoAbility"); }, "DoAbility"},
        {[](Animator* a) { a->SetBool("DoMelee", true); a->SetInteger("Melee", 104); }, "HighKickRight2"},
        {[](Animator* a) { a->SetBool("DoMelee", true); a->SetInteger("Melee", 105); }, "HighKick360Right1"},
        {[](Animator* a) { a->SetBool("DoMelee", true); a->SetInteger("Melee", 125); }, "GroundSmash"},
    };
    for (const Case& k : cases) {
        // Forces the base layer back to Grounded, since a row may end in a state that does not
        // return by itself; Death, for one, waits for Reset.
        animator->Play("Grounded", 0, 0.0f);
        Steps(1);
        ASSERT_TRUE(In("Grounded"));
        k.set(animator);
        // Eight steps are 0.4 s: time enough for the transition to finish, yet short enough that
        // the state reached has not already run out.
        Steps(8);
        EXPECT_TRUE(In(k.state)) << k.state;
        // Back to a neutral state for the next case.
        animator->SetBool("OnGround", true);
        // Triggers need no undoing, because the transition they started has used them up. Bools
        // and integers keep their value until written again and would steer the next row.
        animator->SetBool("Crouch", false);
        animator->SetBool("IsFlying", false);
        animator->SetBool("DoMelee", false);
        animator->SetInteger("Melee", -2);
        animator->SetBool("Strafe", false);
        animator->SetInteger("VehicleType", 0);
    }
}

TEST_F(CharacterControllerTest, DeathWaitsForResetAndLeftKicksAreMirrored) {
    animator->SetTrigger("Die");
    // Two seconds with no further input, to show that Death does not fall back to Grounded when
    // its clip ends.
    Steps(40);
    EXPECT_TRUE(In("Death"));
    animator->SetTrigger("Reset");
    Steps(2);
    EXPECT_TRUE(In("Grounded"));
    animator->SetBool("DoMelee", true);
    // 100 selects the left low kick, where 101 in the table above selects the right one.
    animator->SetInteger("Melee", 100);
    Steps(4);
    ASSERT_TRUE(In("LowKickLeft1"));
    Transform* left = animator->GetBoneTransform(HumanBone::LeftUpperLeg);
    Transform* right = animator->GetBoneTransform(HumanBone::RightUpperLeg);
    // The angle from the identity rotation tells how far each thigh has swung. Had the clip not
    // been mirrored, the right thigh would show the larger angle.
    EXPECT_GT(Quaternion::Angle(Quaternion::identity(), left->localRotation()),
              Quaternion::Angle(Quaternion::identity(), right->localRotation()))
        << "the kicking leg is the left one";
}

TEST_F(CharacterControllerTest, VaultClipCallsClimbStartAndEndOnTheBody) {
    auto* listener = body->AddComponent<ClimbListener>();
    Steps(1);
    animator->SetTrigger("ClimbLow");
    // Long enough for the whole vault and the return to Grounded. Comparing the full list checks
    // the order and also that each event came once.
    Steps(30);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"start", "end"}));
    EXPECT_TRUE(In("Grounded"));
}

TEST_F(CharacterControllerTest, AimingWithARifleRaisesTheArmsOnTheirOwnLayer) {
    animator->SetBool("Strafe", true);
    animator->SetInteger("RangedWeaponType", 4);
    Steps(6);
    // The two layers answer different parameters: Strafe moves the legs to Strafing, and the
    // weapon type picks the arm pose on layer 1.
    EXPECT_TRUE(In("Strafing"));
    EXPECT_TRUE(In("AimRifle", 1));
    Transform* arm = animator->GetBoneTransform(HumanBone::RightUpperArm);
    Transform* hand = animator->GetBoneTransform(HumanBone::RightHand);
    // A rifle stance: the gun hand in front of the chest.
    Vector3 rel = body->transform()->InverseTransformDirection(hand->position() - arm->position());
    EXPECT_GT(rel.z, 0.2f) << "the gun hand is held out in front";
    EXPECT_GT(rel.y, -0.3f) << "at chest height";
    animator->SetBool("RangedWeaponShoot", true);
    Steps(2);
    EXPECT_TRUE(In("ShootRifle", 1));
}

// Long guns are aimed in two hands, the left hand near the right; a launcher, aimed or carried
// (not aimed, on the ground), lies on the right shoulder, its hand above the shoulder joint.
struct HoldCase {
    const char* state;
    int rangedWeaponType;
    bool aiming;
    bool onShoulder;
};
class HoldTable : public CharacterControllerTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTable, BothHandsHoldTheGun) {
    const HoldCase& c = GetParam();
    animator->SetBool("Strafe", c.aiming);
    animator->SetInteger("RangedWeaponType", c.rangedWeaponType);
    // A second and a half lets the blend into the pose finish. Measured earlier, the hands would
    // be somewhere between the old pose and the new one.
    Steps(30);
    ASSERT_TRUE(In(c.state, 1)) << c.state;
    const Vector3 shoulder = animator->GetBoneTransform(HumanBone::RightUpperArm)->position();
    const Vector3 right = animator->GetBoneTransform(HumanBone::RightHand)->position();
    const Vector3 left = animator->GetBoneTransform(HumanBone::LeftHand)->position();
    // Applies to every row, carried launchers included; the height above the shoulder joint is
    // asked only of the launcher rows.
    EXPECT_LT(Vector3::Distance(left, right), 0.45f) << c.state << ": the left hand on the gun too";
    if (c.onShoulder) {
        EXPECT_GT(right.y - shoulder.y, 0.05f) << c.state << ": up on the shoulder";
    }
    // Off its feet the arms leave a carried gun to the legs' own motion.
    if (!c.aiming) {
        animator->SetBool("OnGround", false);
        Steps(30);
        EXPECT_TRUE(In("Empty", 1)) << c.state << " in the air";
    }
}
// Each state is tried with two weapon types, launchers with 7 and 5 and rifles with 4 and 2, so a
// transition that knows only one of its types fails here.
INSTANTIATE_TEST_SUITE_P(LongGuns, HoldTable,
                         ::testing::Values(HoldCase{"CarryLauncher", 7, false, true}, HoldCase{"CarryLauncher", 5, false, true},
                                           HoldCase{"AimRifle", 4, true, false}, HoldCase{"AimRifle", 2, true, false},
                                           HoldCase{"AimLauncher", 7, true, true}, HoldCase{"AimLauncher", 5, true, true}));

TEST_F(CharacterControllerTest, TheShootingStatesCarryTheBehaviourThatFiresTheWeapon) {
    auto controller = animator->runtimeAnimatorController();
    ASSERT_NE(controller, nullptr);
    // Must hold before layer 1 is indexed in the loop below.
    ASSERT_EQ(controller->layers.size(), 2u);
    int shooting = 0;
    for (const AnimatorState& s : controller->layers[1].stateMachine.states) {
        const bool fires = s.name == "ShootPistol" || s.name == "ShootRifle" || s.name == "ShootLauncher";
        bool has = false;
        for (const auto& b : s.behaviours) has = has || dynamic_cast<ShootingAssistant*>(b.get()) != nullptr;
        // Compared in both directions: a shooting state without the behaviour fails, and so does
        // any other arm state that has it.
        EXPECT_EQ(has, fires) << s.name;
        shooting += has ? 1 : 0;
    }
    // The loop alone would pass if a shooting state were absent from the layer, so the total is
    // checked as well.
    EXPECT_EQ(shooting, 3);
}

TEST_F(CharacterControllerTest, OnlyTheGroundSmashSetsOffTheSmashNotATwoArmedSwing) {
    auto* listener = body->AddComponent<ClimbListener>();
    Steps(1);
    animator->SetBool("DoMelee", true);
    animator->SetInteger("Melee", 30);
    Steps(3);
    ASSERT_TRUE(In("DoubleArmHit1"));
    animator->SetBool("DoMelee", false);
    // Two seconds cover the rest of the swing and the way back to Grounded, so an event placed
    // late in the clip would have been heard too.
    Steps(40);
    EXPECT_TRUE(listener->heard.empty()) << "a melee swing is not the ground smash";
    ASSERT_TRUE(In("Grounded"));
    // The same body and listener now do the real smash. That this event arrives shows that the
    // silence before it was not caused by a deaf listener.
    animator->SetBool("DoSmash", true);
    Steps(5);
    ASSERT_TRUE(In("Smash"));
    animator->SetBool("DoSmash", false);
    Steps(40);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"smash"}));
}

TEST_F(CharacterControllerTest, TheThrowPlaysOverTheLegsAndReleasesTheThrownObjectOnce) {
    auto* listener = body->AddComponent<ClimbListener>();
    // A walking value for the legs, so that the base layer has something to carry on with while
    // the arms throw.
    animator->SetFloat("Forward", 0.5f);
    Steps(1);
    animator->SetTrigger("IsWebThrow");
    Steps(3);
    EXPECT_TRUE(In("WebThrow", 1));
    EXPECT_TRUE(In("Grounded")) << "the legs keep walking";
    // Enough time for the throw to end and the arm layer to return to Empty, so a second release
    // would show up in the list.
    Steps(30);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"web"}));
    EXPECT_TRUE(In("Empty", 1));
}

}  // namespace

namespace {

using Game::GlobalComponent::TypeOfSound;

// The generated controller with a point-sound service that knows a landing clip.
class CharacterSoundTest : public HumanoidBodyTest {
protected:
    void SetUp() override {
        HumanoidBodyTest::SetUp();
        // The settings are held in memory and the sound is unmuted explicitly, so a setting stored
        // on the machine cannot silence the landing.
        SettingsStore::OpenInMemory();
        Game::Managers::SoundManager::instance().set_GameSoundMuted(false);
        GameObject::Create("Pools")->AddComponent<PoolManager>();
        GameObject* point = GameObject::CreateTemplate("PointSound");
        point->AddComponent<AudioSource>()->set_playOnAwake(false);
        GameObject* go = GameObject::Create("Sounds");
        // The manager is added to an inactive object and filled in first. Its start-up comes with
        // activation, when the prefab and the clip list are already in place.
        go->SetActive(false);
        auto* manager = go->AddComponent<PointSoundManager>();
        manager->pointSound = point;
        PointSoundManager::AudioClipConfig c;
        c.name = "Land";
        // 500 samples on one channel at 1000 per second make half a second, so the sound is still
        // playing when the test looks two frames after touchdown.
        c.clip = AudioClip::Create("Land", 500, 1, 1000);
        c.clip->SetData(std::vector<float>(500, 0.5f), 0);
        c.type = TypeOfSound::NormalLanding;
        manager->AudioClips.push_back(c);
        go->SetActive(true);
        ASSERT_NO_FATAL_FAILURE(MakeBody());
    }
    std::vector<AudioSource*> Playing() {
        std::vector<AudioSource*> out;
        // Goes through every source the audio system knows, not just those of the manager, so a
        // sound from anywhere else would break the expected count.
        for (AudioSource* s : AudioSystem::Instance().sources())
            if (s->isPlaying()) out.push_back(s);
        return out;
    }
};

TEST_F(CharacterSoundTest, ASuperheroLandingPlaysTheLandingSoundWhereTheBodyIs) {
    // A place away from the origin, so that a sound left at the default position would be noticed.
    body->transform()->set_position(Vector3(4, 2, -3));
    animator->SetBool("OnGround", false);
    for (int i = 0; i < 6; ++i) Frame(0.05f);
    ASSERT_TRUE(animator->GetCurrentStateSnapshot(0).IsName("Airborne"));
    EXPECT_TRUE(Playing().empty());
    // Set before touchdown, because it decides which way Airborne is left: to Landing with the
    // flag, straight to Grounded without it, as the next test shows.
    animator->SetBool("UseSuperheroLandings", true);
    animator->SetBool("OnGround", true);
    for (int i = 0; i < 2; ++i) Frame(0.05f);
    ASSERT_TRUE(animator->GetCurrentStateSnapshot(0).IsName("Landing"));
    auto playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->clip()->name, "Land");
    EXPECT_EQ(playing[0]->transform()->position(), Vector3(4, 2, -3));
}

// The same fall with UseSuperheroLandings left at its default. The body reaches Grounded with no
// source playing.
TEST_F(CharacterSoundTest, AnOrdinaryLandingIsSilent) {
    animator->SetBool("OnGround", false);
    for (int i = 0; i < 6; ++i) Frame(0.05f);
    animator->SetBool("OnGround", true);
    for (int i = 0; i < 4; ++i) Frame(0.05f);
    EXPECT_TRUE(animator->GetCurrentStateSnapshot(0).IsName("Grounded"));
    EXPECT_TRUE(Playing().empty());
}

}  // namespace

namespace {

class CharacterSceneFileTest : public EngineTest {};

TEST_F(CharacterSceneFileTest, SceneFilesHoldTheCharactersAnimatorByDataFileNames) {
    const char* text = R"({"objects": [{"name": "hero", "components": [
        {"$type": "Platform.Animator", "humanoidMap": "Animation/Rigs/Humanoid.rig.json",
         "controller": "Animation/Controllers/Character.controller.json", "applyRootMotion": true,
         "updateMode": "AnimatePhysics"},
        {"$type": "Platform.Animation", "clips": ["Animation/Clips/Idle.clip.json"], "playAutomatically": false},
        {"$type": "Platform.Cloth", "enabled": false}]}]})";
    SceneLoad load = SceneFile::Read(text, "test");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(load.problems.empty()) << load.problems.front().path << " " << load.problems.front().message;
    GameObject* hero = GameObject::Find("hero");
    ASSERT_NE(hero, nullptr);
    auto* a = hero->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isHuman());
    ASSERT_NE(a->runtimeAnimatorController(), nullptr);
    // Asking for a known state proves that the controller was really loaded from the named file
    // and is not just an empty object.
    EXPECT_TRUE(a->HasState(0, Animator::StringToHash("Grounded")));
    EXPECT_TRUE(a->applyRootMotion);
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::AnimatePhysics);
    ASSERT_NE(hero->GetComponent<Animation>(), nullptr);
    // Clips are looked up by their own name, Idle, and not by the path of the file in the scene
    // text.
    EXPECT_NE((*hero->GetComponent<Animation>())["Idle"], nullptr);
    EXPECT_FALSE(hero->GetComponent<Cloth>()->enabled());
    // Writing has to give back the data file names. A loaded controller or rig that lost its path
    // could not be stored in a scene again.
    std::string back = SceneFile::Write({hero}, false);
    EXPECT_NE(back.find("Animation/Controllers/Character.controller.json"), std::string::npos);
    EXPECT_NE(back.find("Animation/Rigs/Humanoid.rig.json"), std::string::npos);
}


}  // namespace
