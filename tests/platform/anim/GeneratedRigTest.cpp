// The generated humanoid rigs and clips, read back from the build's data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Cloth.h"
#include "platform/anim/RigBody.h"
#include "platform/core/Serializer.h"
#include "platform/math/Maths.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

class GeneratedRigTest : public EngineTest {};

// Wraps one clip in a controller with a single layer and a single state, and names no default
// state: the tests rely on the only state being the one that plays. A clip that fails to load is
// recorded as a test failure, but the controller is still returned, with a null clip, because
// gtest's ASSERT macros cannot be used in a function that returns a value.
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
    // The state is copied here and the layer on the next line, so each has to be filled in before
    // its copy is made.
    layer.stateMachine.states = {s};
    c->layers.push_back(layer);
    return c;
}

// The two rigs name and nest their bones differently, so each is looked up by its own path and
// then through the shared HumanBone map, and both ways must reach the same transform.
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
        // The path starts below the body, so the body's own name is not part of it.
        Transform* hips = body->transform()->Find(k.hips);
        ASSERT_NE(hips, nullptr) << k.rig;
        auto* animator = body->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->isHuman());
        EXPECT_EQ(animator->GetBoneTransform(HumanBone::Hips), hips);
        EXPECT_EQ(animator->GetBoneTransform(HumanBone::RightHand), body->transform()->Find(k.hand));
        // Covers the bones numbered before LeftEye; a rig may lack LeftEye and those after it
        // without failing here.
        for (int b = 0; b < static_cast<int>(HumanBone::LeftEye); ++b)
            EXPECT_NE(animator->GetBoneTransform(static_cast<HumanBone>(b)), nullptr) << k.rig << " " << HumanBoneName(static_cast<HumanBone>(b));
        auto* skin = body->GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        EXPECT_TRUE(skin->isSkinned());
        // No frame has run yet, so the box must already fit when the rig is built. The upper limit
        // leaves slack above the head but catches a box of the wrong scale.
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
    // Both animators share one controller object, so neither may depend on having it to itself.
    auto c = Playing("Walk");
    a->GetComponent<Animator>()->set_runtimeAnimatorController(c);
    b->GetComponent<Animator>()->set_runtimeAnimatorController(c);
    Transform* legA = a->GetComponent<Animator>()->GetBoneTransform(HumanBone::LeftUpperLeg);
    // Read before the first frame, because playing the clip overwrites the rest pose.
    Quaternion rest = legA->localRotation();
    for (int i = 0; i < 5; ++i) Frame(0.05f);  // a quarter cycle: the left leg is forward
    Quaternion qa = legA->localRotation();
    Quaternion qb = b->GetComponent<Animator>()->GetBoneTransform(HumanBone::LeftUpperLeg)->localRotation();
    // Shows that the leg has really swung; without it the next check would also pass with both
    // rigs standing still.
    EXPECT_GT(Quaternion::Angle(rest, qa), 15.0f);
    EXPECT_LT(Quaternion::Angle(qa, qb), 0.01f);
    Vector3 footA = a->GetComponent<Animator>()->GetBoneTransform(HumanBone::LeftFoot)->position();
    EXPECT_GT(footA.z, 0.1f) << "forward is +z";
}

// The events column is the full list in time order as the clip stores it, and moves says whether
// the clip carries root motion. A state that waits for an event missing here would not get it.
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
                               {"DoubleArmHit", {}, false},
                               {"WebThrow", {"WebSpawn"}, false},
                               {"GetInCar", {"StartTweak", "HeliCopterSittingPos"}, true},
                               {"GetInHeli", {"HeliCopterSittingPos"}, true}};
    for (const Case& k : cases) {
        std::string problem;
        auto clip = AnimationAssets::LoadClip(std::string("Animation/Clips/") + k.clip + ".clip.json", &problem);
        ASSERT_TRUE(clip) << problem;
        std::vector<std::string> names;
        for (const auto& e : clip->events) {
            names.push_back(e.functionName);
            // An event outside the clip's own span could not be reached by playing it, so both
            // ends are checked.
            EXPECT_GE(e.time, 0.0f);
            EXPECT_LE(e.time, clip->length);
        }
        // Compares whole lists, so an extra, missing or reordered name fails: ClimbEnd before
        // ClimbStart is an error, and so is any event on Walk.
        EXPECT_EQ(names, k.events) << k.clip;
        EXPECT_EQ(clip->hasRootMotion(), k.moves) << k.clip;
    }
    auto run = AnimationAssets::LoadClip("Animation/Clips/Run.clip.json");
    Vector3 dp;
    Quaternion dq;
    // The delta from 0 to the full length is one cycle's travel, and dividing by the length gives
    // metres per second. A cycle of 0.5 seconds, for instance, would have to advance 2 metres. The
    // loop above has already asserted that Run loads.
    run->RootDelta(0.0f, run->length, dp, dq);
    EXPECT_NEAR(dp.z / run->length, 4.0f, 0.01f) << "runs at 4 m/s";
}

// The airborne poses a jump off a wall passes through never hold the arms out straight and level
// like a rig's rest pose: each arm hangs well below the shoulders or bends at the elbow.
TEST_F(GeneratedRigTest, TheAirbornePosesNeverHoldTheArmsOutStraight) {
    for (const char* clip : {"Fall", "JumpUp", "Glide"}) {
        std::string problem;
        GameObject* body = AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", clip, &problem);
        ASSERT_NE(body, nullptr) << problem;
        auto* animator = body->GetComponent<Animator>();
        animator->set_runtimeAnimatorController(Playing(clip));
        Transform* chest = animator->GetBoneTransform(HumanBone::Chest);
        ASSERT_NE(chest, nullptr);
        // Starts at the largest angle possible, so the first sample replaces it. It then keeps the
        // lowest score of 80 samples, two arms over 40 frames, and a single bad moment in the
        // second played fails the clip.
        float worst = 180.0f;
        for (int i = 0; i < 40; ++i) {
            Frame(0.025f);
            for (bool left : {true, false}) {
                const Vector3 shoulder = animator->GetBoneTransform(left ? HumanBone::LeftUpperArm : HumanBone::RightUpperArm)->position();
                const Vector3 elbow = animator->GetBoneTransform(left ? HumanBone::LeftLowerArm : HumanBone::RightLowerArm)->position();
                const Vector3 hand = animator->GetBoneTransform(left ? HumanBone::LeftHand : HumanBone::RightHand)->position();
                // Measured in the chest's space, so that leaning or tumbling of the whole body
                // does not count as lowering the arm.
                const Vector3 upper = chest->InverseTransformDirection(elbow - shoulder).normalized();
                // For a unit vector, -y is the sine of the angle below level: a y of -0.5 gives 30
                // degrees. A raised arm comes out negative and must pass by its bend instead. The
                // clamp keeps a rounding excess over 1 from turning asin into NaN.
                const float below = std::asin(std::clamp(-upper.y, -1.0f, 1.0f)) * Maths::Rad2Deg;
                // The angle between upper arm and forearm, 0 when the elbow is straight. The
                // larger of the two angles is the score, so an arm 10 degrees below level but bent
                // by 40 scores 40 and passes.
                const float bend = Vector3::Angle(elbow - shoulder, hand - elbow);
                // Straight out and level scores near 0; hanging down or bent scores high.
                worst = std::min(worst, std::max(below, bend));
            }
        }
        EXPECT_GT(worst, 25.0f) << clip << ": an arm held out straight at shoulder height";
    }
}

TEST_F(GeneratedRigTest, MissingFilesAreReportedNotFatal) {
    std::string problem;
    EXPECT_EQ(AnimationAssets::LoadClip("Animation/Clips/Nothing.clip.json", &problem), nullptr);
    EXPECT_NE(problem.find("no file"), std::string::npos);
    // The path climbs back out of Animation/Rigs to the data folder. Only the null result is
    // checked here, not the message.
    EXPECT_EQ(AnimationAssets::InstantiateRig("Animation/Rigs/../../etc.rig.json", "x", &problem), nullptr);
}

}  // namespace

namespace {

class AnimationSceneFileTest : public EngineTest {};

TEST_F(AnimationSceneFileTest, AMissingControllerFileIsAWarningAndLeavesNoController) {
    auto* a = GameObject::Create("x")->AddComponent<Animator>();
    // The file is looked for inside the setter, so the result and the warning can be read straight
    // away without a frame.
    a->set_controllerFile("Animation/Controllers/Nothing.controller.json");
    EXPECT_EQ(a->runtimeAnimatorController(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "no file Animation/Controllers/Nothing.controller.json"));
}

}  // namespace

namespace {

class RigBodyFileTest : public EngineTest {};

// A child the template names moves under its bone once the bones exist, keeping its local pose; a
// name that finds no bone or no child is an error and the child stays where it was.
TEST_F(RigBodyFileTest, NamedChildrenMoveUnderTheirBonesWhenTheRigIsBuilt) {
    // The three entries cover the outcomes: Holder has both a child and a bone, Stray is a real
    // child sent to a bone the rig lacks, and Missing names a real bone but no child.
    const std::string text = R"({"objects":[{"name":"Body","components":[
        {"$type":"Platform.RigBody","rig":"Animation/Rigs/Humanoid.rig.json","attach":[
            {"child":"Holder","bone":"mixamorig:RightHand"},
            {"child":"Stray","bone":"mixamorig:Tail"},
            {"child":"Missing","bone":"mixamorig:LeftHand"}]}],
        "children":[{"name":"Holder","position":{"x":0.1,"y":0.0,"z":0.2}},{"name":"Stray"}]}]})";
    SceneLoad load = SceneFile::Read(text, "body.json");
    // The scene text itself must read without problems; the two bad attachments are reported
    // through the log instead.
    for (const auto& p : load.problems) ADD_FAILURE() << p.Text();
    ASSERT_EQ(load.roots.size(), 1u);
    Transform* body = load.roots.front()->transform();
    Transform* hand = RigBody::FindBone(body, "mixamorig:RightHand");
    ASSERT_NE(hand, nullptr);
    // Searched by bare name through the hierarchy, since after the move Holder is no longer
    // directly under the body.
    Transform* holder = RigBody::FindBone(body, "Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->parent(), hand);
    // The numbers are those in the text, but now relative to the hand: the local pose is kept, so
    // the place in the world changes with the new parent.
    EXPECT_NEAR(holder->localPosition().x, 0.1f, 1e-5f);
    EXPECT_NEAR(holder->localPosition().z, 0.2f, 1e-5f);
    // A single name given to Find matches a direct child, which shows that Stray was not moved.
    ASSERT_NE(body->Find("Stray"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "Rig Animation/Rigs/Humanoid.rig.json: cannot put Stray under bone mixamorig:Tail (no such bone)"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Rig Animation/Rigs/Humanoid.rig.json: cannot put Missing under bone mixamorig:LeftHand (no such child)"));
}

}  // namespace

namespace {

// The body reads as a person: every clothing region is coloured, and the head, both hands and
// both feet have vertices weighted to their bones where a person has them.
TEST_F(GeneratedRigTest, TheBodyHasAHeadHandsAndFeetInClothingRegions) {
    std::string problem;
    auto rig = AnimationAssets::LoadRig("Animation/Rigs/Humanoid.rig.json", &problem);
    ASSERT_NE(rig, nullptr) << problem;
    // Checked before the loops below, which index the bone arrays by vertex and rely on their
    // sizes agreeing.
    ASSERT_TRUE(rig->Check(&problem)) << problem;
    ASSERT_EQ(rig->colors.size(), rig->vertices.size());
    std::vector<int> perRegion(8, 0);
    // Alpha carries the region in eighths: 0.375 times 8 rounds to region 3. The mask keeps the
    // index inside the eight counters, and an alpha of 1 gives 8, which wraps to 0. Region 0 is
    // not checked below.
    for (const Color& c : rig->colors) ++perRegion[static_cast<size_t>(std::lround(c.a * 8.0f)) & 7u];
    for (int region = 1; region <= 5; ++region) EXPECT_GT(perRegion[static_cast<size_t>(region)], 20) << "region " << region;
    // Compares the whole name, not just its end, and gives -1 when no bone has it, which the
    // caller must rule out before using the index.
    auto boneIndex = [&](const std::string& tail) {
        for (size_t i = 0; i < rig->bones.size(); ++i)
            if (rig->bones[i].name == tail) return static_cast<int>(i);
        return -1;
    };
    struct Part {
        const char* bone;
        float minY, maxY;  // where its vertices lie at the bind pose
    };
    for (Part p : {Part{"mixamorig:Head", 1.6f, 2.0f}, Part{"mixamorig:LeftHand", 1.35f, 1.65f}, Part{"mixamorig:RightHand", 1.35f, 1.65f},
                   Part{"mixamorig:LeftFoot", -0.05f, 0.2f}, Part{"mixamorig:RightFoot", -0.05f, 0.2f}}) {
        int bone = boneIndex(p.bone);
        ASSERT_GE(bone, 0) << p.bone;
        int count = 0;
        // Each vertex has four influences in a row, so vertex 5 starts at entry 20. Only the first
        // is looked at, and it must weigh at least 0.6, which leaves out vertices shared more
        // evenly with a neighbouring bone. A part therefore passes only if its main influence is
        // stored first.
        for (size_t v = 0; v < rig->vertices.size(); ++v)
            if (rig->boneIndices[v * 4] == bone && rig->boneWeights[v * 4] >= 0.6f) {
                ++count;
                EXPECT_GE(rig->vertices[v].y, p.minY) << p.bone;
                EXPECT_LE(rig->vertices[v].y, p.maxY) << p.bone;
            }
        EXPECT_GT(count, 30) << p.bone;
    }
    // The feet reach the ground and the head is a person's height.
    float lowest = 10.0f, highest = -10.0f;
    // The limits start well outside a body's range and on the wrong sides, so the first vertex
    // sets both.
    for (const Vector3& v : rig->vertices) {
        lowest = std::min(lowest, v.y);
        highest = std::max(highest, v.y);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.03f);
    EXPECT_NEAR(highest, 1.9f, 0.1f);
}

// Builds the smallest rig that passes Check, then spoils only the colours, so the refusal can have
// no other cause.
TEST(RigFileCheck, ColoursMustMatchTheVertices) {
    RigFile rig;
    rig.name = "r";
    rig.bones.push_back({"root", -1, Vector3::zero(), Quaternion::identity()});
    rig.vertices = {Vector3::zero(), Vector3::one(), Vector3::up()};
    rig.triangles = {0, 1, 2};
    // Three vertices with four influences each make 12 entries, and four weights of 0.25 add up to
    // 1 for each vertex.
    rig.boneIndices.assign(12, 0);
    rig.boneWeights.assign(12, 0.25f);
    std::string problem;
    // No colours have been set yet: a rig without them is valid, and the count matters only once
    // there are some.
    EXPECT_TRUE(rig.Check(&problem)) << problem;
    // Two colours for three vertices.
    rig.colors = {Color::white(), Color::white()};
    EXPECT_FALSE(rig.Check(&problem));
    EXPECT_NE(problem.find("colours"), std::string::npos);
}

}  // namespace
