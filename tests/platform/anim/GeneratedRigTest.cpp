// The generated humanoid rigs and clips, read back from the build's data folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Cloth.h"
#include "platform/core/Serializer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

class GeneratedRigTest : public EngineTest {};

std::shared_ptr<AnimatorController> Playing(const std::string& clip) {
    std::string problem;
    auto c = std::make_shared<AnimatorController>();
    auto loaded = AnimationAssets::LoadClip("Animation/Clips/" + clip + ".clip.json", &problem);
    EXPECT_TRUE(loaded) << problem;
    AnimatorControllerLayer layer;
    AnimatorState s;
    s.name = clip;
    s.motion = std::make_shared<Motion>();
    s.motion->clipAsset = loaded;
    layer.stateMachine.states = {s};
    c->layers.push_back(layer);
    return c;
}

TEST_F(GeneratedRigTest, RigsHaveTheBonePathsTheGameLooksUp) {
    struct Case {
        const char* rig;
        const char* hips;
        const char* hand;
    };
    for (Case k : {Case{"Humanoid", "metarig/mixamorig:Hips",
                        "metarig/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/"
                        "mixamorig:RightArm/mixamorig:RightForeArm/mixamorig:RightHand"},
                   Case{"HumanoidSimple", "metarig/hips", "metarig/hips/spine/chest/upper_chest/shoulder.R/upper_arm.R/forearm.R/hand.R"}}) {
        std::string problem;
        GameObject* body = AnimationAssets::InstantiateRig(std::string("Animation/Rigs/") + k.rig + ".rig.json", "body", &problem);
        ASSERT_NE(body, nullptr) << problem;
        Transform* hips = body->transform()->Find(k.hips);
        ASSERT_NE(hips, nullptr) << k.rig;
        auto* animator = body->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->isHuman());
        EXPECT_EQ(animator->GetBoneTransform(HumanBone::Hips), hips);
        EXPECT_EQ(animator->GetBoneTransform(HumanBone::RightHand), body->transform()->Find(k.hand));
        for (int b = 0; b < static_cast<int>(HumanBone::LeftEye); ++b)
            EXPECT_NE(animator->GetBoneTransform(static_cast<HumanBone>(b)), nullptr) << k.rig << " " << HumanBoneName(static_cast<HumanBone>(b));
        auto* skin = body->GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        EXPECT_TRUE(skin->isSkinned());
        Bounds bounds = skin->bounds();
        EXPECT_GT(bounds.max().y, 1.8f) << "holds the head";
        EXPECT_LT(bounds.max().y, 2.6f) << "a person-sized box";
        EXPECT_LT(bounds.min().y, 0.05f) << "holds the feet";
    }
}

TEST_F(GeneratedRigTest, OneClipDrivesBothRigsThroughTheirBoneMaps) {
    std::string problem;
    GameObject* a = AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "a", &problem);
    GameObject* b = AnimationAssets::InstantiateRig("Animation/Rigs/HumanoidSimple.rig.json", "b", &problem);
    ASSERT_TRUE(a && b) << problem;
    auto c = Playing("Walk");
    a->GetComponent<Animator>()->set_runtimeAnimatorController(c);
    b->GetComponent<Animator>()->set_runtimeAnimatorController(c);
    Transform* legA = a->GetComponent<Animator>()->GetBoneTransform(HumanBone::LeftUpperLeg);
    Quaternion rest = legA->localRotation();
    for (int i = 0; i < 5; ++i) Frame(0.05f);  // a quarter cycle: the left leg is forward
    Quaternion qa = legA->localRotation();
    Quaternion qb = b->GetComponent<Animator>()->GetBoneTransform(HumanBone::LeftUpperLeg)->localRotation();
    EXPECT_GT(Quaternion::Angle(rest, qa), 15.0f);
    EXPECT_LT(Quaternion::Angle(qa, qb), 0.01f);
    Vector3 footA = a->GetComponent<Animator>()->GetBoneTransform(HumanBone::LeftFoot)->position();
    EXPECT_GT(footA.z, 0.1f) << "forward is +z";
}

TEST_F(GeneratedRigTest, ClipsCarryTheEventsAndRootMotionTheirStatesNeed) {
    struct Case {
        const char* clip;
        std::vector<std::string> events;
        bool moves;
    };
    std::vector<Case> cases = {{"Walk", {}, true},
                               {"Run", {}, true},
                               {"Idle", {}, false},
                               {"ClimbLow", {"ClimbStart", "ClimbEnd"}, true},
                               {"ClimbMedium", {"ClimbStart", "ClimbEnd"}, true},
                               {"Smash", {"Smash"}, false},
                               {"GetInCar", {"StartTweak"}, true},
                               {"GetInHeli", {"HeliCopterSittingPos"}, true}};
    for (const Case& k : cases) {
        std::string problem;
        auto clip = AnimationAssets::LoadClip(std::string("Animation/Clips/") + k.clip + ".clip.json", &problem);
        ASSERT_TRUE(clip) << problem;
        std::vector<std::string> names;
        for (const auto& e : clip->events) {
            names.push_back(e.functionName);
            EXPECT_GE(e.time, 0.0f);
            EXPECT_LE(e.time, clip->length);
        }
        EXPECT_EQ(names, k.events) << k.clip;
        EXPECT_EQ(clip->hasRootMotion(), k.moves) << k.clip;
    }
    auto run = AnimationAssets::LoadClip("Animation/Clips/Run.clip.json");
    Vector3 dp;
    Quaternion dq;
    run->RootDelta(0.0f, run->length, dp, dq);
    EXPECT_NEAR(dp.z / run->length, 4.0f, 0.01f) << "runs at 4 m/s";
}

TEST_F(GeneratedRigTest, MissingFilesAreReportedNotFatal) {
    std::string problem;
    EXPECT_EQ(AnimationAssets::LoadClip("Animation/Clips/Nothing.clip.json", &problem), nullptr);
    EXPECT_NE(problem.find("no file"), std::string::npos);
    EXPECT_EQ(AnimationAssets::InstantiateRig("Animation/Rigs/../../etc.rig.json", "x", &problem), nullptr);
}

}  // namespace

namespace {

class ClimbListener : public GameBehaviour {
public:
    void ClimbStart() { heard.push_back("start"); }
    void ClimbEnd() { heard.push_back("end"); }
    std::vector<std::string> heard;
};

class CharacterControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        static bool described = [] {
            TypeBuilder<ClimbListener>("Tests.ClimbListener").Op("ClimbStart", &ClimbListener::ClimbStart).Op("ClimbEnd", &ClimbListener::ClimbEnd);
            return true;
        }();
        (void)described;
        std::string problem;
        body = AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "player", &problem);
        ASSERT_NE(body, nullptr) << problem;
        auto controller = AnimationAssets::LoadController("Animation/Controllers/Character.controller.json", &problem);
        ASSERT_NE(controller, nullptr) << problem;
        animator = body->GetComponent<Animator>();
        animator->set_runtimeAnimatorController(controller);
        animator->SetBool("OnGround", true);
    }
    bool In(const char* state, int layer = 0) { return animator->GetCurrentStateSnapshot(layer).IsName(state); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Frame(0.05f);
    }
    GameObject* body = nullptr;
    Animator* animator = nullptr;
};

TEST_F(CharacterControllerTest, LoadsWithoutProblemsAndStartsGrounded) {
    AnimationAssets::Clear();  // read it again, so its problems would show here
    LogCapture fresh;
    std::string problem;
    ASSERT_NE(AnimationAssets::LoadController("Animation/Controllers/Character.controller.json", &problem), nullptr) << problem;
    EXPECT_EQ(fresh.Count(LogType::Warning), 0u) << (fresh.Entries().empty() ? "" : fresh.Entries()[0].message);
    Steps(2);
    EXPECT_TRUE(In("Grounded"));
    EXPECT_TRUE(In("Empty", 1));
    EXPECT_EQ(animator->GetInteger("Melee"), -2);
    EXPECT_EQ(animator->GetInteger("RangedWeaponType"), -1);
}

TEST_F(CharacterControllerTest, MotorParametersReachTheirStates) {
    struct Case {
        std::function<void(Animator*)> set;
        const char* state;
    };
    std::vector<Case> cases = {
        {[](Animator* a) { a->SetBool("OnGround", false); }, "Airborne"},
        {[](Animator* a) { a->SetBool("Crouch", true); }, "Crouching"},
        {[](Animator* a) { a->SetTrigger("Die"); }, "Death"},
        {[](Animator* a) { a->SetTrigger("ShootRopeDrag"); }, "RopeDrag"},
        {[](Animator* a) { a->SetTrigger("RopeFail"); }, "Fail"},
        {[](Animator* a) { a->SetBool("IsFlying", true); }, "Flying"},
        {[](Animator* a) { a->SetBool("DoMelee", true); a->SetInteger("Melee", 101); }, "LowKickRight1"},
        {[](Animator* a) { a->SetTrigger("GetIn"); }, "Base Layer.Vehicle.GetIn"},
    };
    for (const Case& k : cases) {
        animator->Play("Grounded", 0, 0.0f);
        Steps(1);
        ASSERT_TRUE(In("Grounded"));
        k.set(animator);
        Steps(8);
        EXPECT_TRUE(In(k.state)) << k.state;
        // Back to a neutral state for the next case.
        animator->SetBool("OnGround", true);
        animator->SetBool("Crouch", false);
        animator->SetBool("IsFlying", false);
        animator->SetBool("DoMelee", false);
        animator->SetInteger("Melee", -2);
    }
}

TEST_F(CharacterControllerTest, DeathWaitsForResetAndLeftKicksAreMirrored) {
    animator->SetTrigger("Die");
    Steps(40);
    EXPECT_TRUE(In("Death"));
    animator->SetTrigger("Reset");
    Steps(2);
    EXPECT_TRUE(In("Grounded"));
    animator->SetBool("DoMelee", true);
    animator->SetInteger("Melee", 100);
    Steps(4);
    ASSERT_TRUE(In("LowKickLeft1"));
    Transform* left = animator->GetBoneTransform(HumanBone::LeftUpperLeg);
    Transform* right = animator->GetBoneTransform(HumanBone::RightUpperLeg);
    EXPECT_GT(Quaternion::Angle(Quaternion::identity(), left->localRotation()),
              Quaternion::Angle(Quaternion::identity(), right->localRotation()))
        << "the kicking leg is the left one";
}

TEST_F(CharacterControllerTest, VaultClipCallsClimbStartAndEndOnTheBody) {
    auto* listener = body->AddComponent<ClimbListener>();
    Steps(1);
    animator->SetTrigger("ClimbLow");
    Steps(30);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"start", "end"}));
    EXPECT_TRUE(In("Grounded"));
}

TEST_F(CharacterControllerTest, AimingWithARifleRaisesTheArmsOnTheirOwnLayer) {
    animator->SetBool("Strafe", true);
    animator->SetInteger("RangedWeaponType", 4);
    Steps(6);
    EXPECT_TRUE(In("Strafing"));
    EXPECT_TRUE(In("AimRifle", 1));
    Transform* arm = animator->GetBoneTransform(HumanBone::RightUpperArm);
    Transform* hand = animator->GetBoneTransform(HumanBone::RightHand);
    Vector3 along = body->transform()->InverseTransformDirection(hand->position() - arm->position()).normalized();
    EXPECT_GT(along.z, 0.8f) << "the gun arm points forward";
    animator->SetBool("RangedWeaponShoot", true);
    Steps(2);
    EXPECT_TRUE(In("ShootRifle", 1));
}

}  // namespace

namespace {

class AnimationSceneFileTest : public EngineTest {};

TEST_F(AnimationSceneFileTest, SceneFilesHoldAnimatorsByDataFileNames) {
    const char* text = R"({"objects": [{"name": "hero", "components": [
        {"$type": "Platform.Animator", "humanoidMap": "Animation/Rigs/Humanoid.rig.json",
         "controller": "Animation/Controllers/Character.controller.json", "applyRootMotion": true,
         "updateMode": "AnimatePhysics"},
        {"$type": "Platform.Animation", "clips": ["Animation/Clips/Idle.clip.json"], "playAutomatically": false},
        {"$type": "Platform.Cloth", "enabled": false}]}]})";
    SceneLoad load = SceneFile::Read(text, "test");
    EXPECT_TRUE(load.problems.empty()) << load.problems.front().path << " " << load.problems.front().message;
    GameObject* hero = GameObject::Find("hero");
    ASSERT_NE(hero, nullptr);
    auto* a = hero->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isHuman());
    ASSERT_NE(a->runtimeAnimatorController(), nullptr);
    EXPECT_TRUE(a->HasState(0, Animator::StringToHash("Grounded")));
    EXPECT_TRUE(a->applyRootMotion);
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::AnimatePhysics);
    ASSERT_NE(hero->GetComponent<Animation>(), nullptr);
    EXPECT_NE((*hero->GetComponent<Animation>())["Idle"], nullptr);
    EXPECT_FALSE(hero->GetComponent<Cloth>()->enabled());
    std::string back = SceneFile::Write({hero}, false);
    EXPECT_NE(back.find("Animation/Controllers/Character.controller.json"), std::string::npos);
    EXPECT_NE(back.find("Animation/Rigs/Humanoid.rig.json"), std::string::npos);
}

TEST_F(AnimationSceneFileTest, AMissingControllerFileIsAWarningAndLeavesNoController) {
    auto* a = GameObject::Create("x")->AddComponent<Animator>();
    a->set_controllerFile("Animation/Controllers/Nothing.controller.json");
    EXPECT_EQ(a->runtimeAnimatorController(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "no file Animation/Controllers/Nothing.controller.json"));
}

}  // namespace
