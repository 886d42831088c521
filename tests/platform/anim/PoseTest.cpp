/*
 * Checks what an animator writes into its bones by building tiny controllers and clips in code,
 * stepping whole frames and comparing transforms with values worked out by hand. Clips mostly hold
 * one bone at a constant x, so a blend, mask or layer weight can be read straight from that bone's
 * local position. Later groups follow the same path further: root motion into the owner or its
 * body, clip events into behaviours, state behaviours called mid-update, and the inverse
 * kinematics solvers both alone and through the animator's callback. A bone added after the rig is
 * made is usually followed by a Rebind or a fresh controller assignment before the next frame.
 * Expected numbers depend on the frame lengths passed to Frame, so changing a step changes the
 * sums beside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/IKSolver.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Object.h"
#include "tests/TestSupport.h"
#include "tests/platform/anim/AnimTestSupport.h"

using namespace platform;
using namespace anim_test;
using testing_support::EngineTest;

namespace {

using P = AnimatorControllerParameterType;
using M = AnimatorConditionMode;

// Each call makes a fresh controller whose only state plays without any transition or Play call.
// Callers edit layers[0] or the parameters before giving the controller to a rig, and no other
// test sees the edit.
std::shared_ptr<AnimatorController> OneState(std::shared_ptr<Motion> motion) {
    auto c = std::make_shared<AnimatorController>();
    AnimatorControllerLayer layer;
    AnimatorState s;
    s.name = "Only";
    s.motion = std::move(motion);
    layer.stateMachine.states = {s};
    c->layers.push_back(layer);
    return c;
}

class PoseTest : public EngineTest {};

// A looping clip holding "bone" and one more bone at the same value.
std::shared_ptr<AnimationClip> HoldTwo(const std::string& name, float value, const std::string& second) {
    // The clip is copied before it is changed, so the second track goes into this copy and not
    // into the clip Hold returned.
    auto clip = std::make_shared<AnimationClip>(*Hold(name, value, 1.0f, true, "bone"));
    // The track is copied by value first: it keeps the same samples, only its path changes, and
    // the push_back below cannot leave it pointing into a moved vector.
    BoneTrack track = clip->tracks[0];
    track.path = second;
    clip->tracks.push_back(track);
    return clip;
}

// An override layer of one state, masked to one bone.
AnimatorControllerLayer MaskedLayer(float weight, const std::string& maskPath, std::shared_ptr<AnimationClip> clip) {
    AnimatorControllerLayer layer;
    layer.name = "Upper";
    layer.defaultWeight = weight;
    // The mask lists the bones the layer may write. With "bone/tip" as the path, the tip is
    // replaced while its parent "bone" keeps the base layer's pose.
    layer.boneMask = std::make_shared<BoneMask>();
    layer.boneMask->paths = {maskPath};
    layer.stateMachine.states = {State("Up", std::move(clip))};
    return layer;
}

TEST_F(PoseTest, ClipsInterpolateBetweenFramesAndWrapWhenLooping) {
    auto c = MakeClip("ramp", 1.0f, true, "bone", [](float t) { return t * 10.0f; });
    c->frameRate = 10.0f;
    // Re-sample at 10 frames per second: 11 frames, x = 0, 1, ..., 10.
    c->tracks[0].positions.clear();
    // A position sample is three floats, and both ends of the second are sampled, so 10 frames per
    // second over 1 s needs 11 samples, or 33 floats.
    for (int i = 0; i <= 10; ++i) c->tracks[0].positions.insert(c->tracks[0].positions.end(), {float(i), 0, 0});
    std::string error;
    ASSERT_TRUE(c->Prepare(&error)) << error;
    Vector3 v;
    // 0.25 s at 10 frames per second is frame 2.5, halfway between x = 2 and x = 3, hence 2.5.
    ASSERT_TRUE(c->SamplePosition(c->tracks[0], 0.25f, v));
    EXPECT_NEAR(v.x, 2.5f, 1e-5f);
    EXPECT_NEAR(c->LocalTime(2.25f), 0.25f, 1e-5f);
    // The same play time now has to stop at the clip's end: 2.25 s gives 1 s instead of wrapping
    // to 0.25 s.
    c->loop = false;
    EXPECT_FLOAT_EQ(c->LocalTime(2.25f), 1.0f);
    Quaternion q;
    EXPECT_FALSE(c->SampleRotation(c->tracks[0], 0.5f, q)) << "rotation is not animated";
    // Taking away one float leaves 32 where 33 are needed. Prepare has to refuse the track and say
    // why, since sampling its last frame would read past the data.
    c->tracks[0].positions.pop_back();
    EXPECT_FALSE(c->Prepare(&error));
    EXPECT_NE(error.find("wrong number of samples"), std::string::npos);
}

TEST_F(PoseTest, ALoopWrapsAnyPlayTimeToExactlyTheRemainderOfItsLength) {
    // Bit for bit the remainder std::fmod gives, over whole cycles, their neighbours on either
    // side, a play clock run for minutes, huge times, and what lies below zero or is not a number.
    for (float length : {1.0f, 2.0f, 0.7f, 1.0f / 3.0f, 1.4666667f, 30.1f, 1e-3f}) {
        auto c = Hold("loop", 0.0f, length);
        // The edge inputs: both zeros, times below zero, the smallest positive float, a value near
        // the largest, the infinities and not-a-number.
        std::vector<float> times = {0.0f, -0.0f, -0.25f, -length, 1e-45f, 3.0e38f, INFINITY, -INFINITY, NAN};
        for (float k : {1.0f, 2.0f, 3.0f, 7.0f, 1000.0f, 123457.0f}) {
            // Whole multiples and the floats next to them are where a wrap computed by division
            // could round into the wrong cycle and return a full length instead of nearly zero, or
            // the reverse.
            times.push_back(k * length);
            times.push_back(std::nextafter(k * length, 0.0f));
            times.push_back(std::nextafter(k * length, INFINITY));
        }
        // Builds times as a running clock does, by adding a small normalised step 20000 times,
        // about 333 s in all, so the accumulated rounding error is part of the input.
        float normalised = 0.0f;
        for (int frame = 0; frame < 20000; ++frame) {
            normalised += (1.0f / 60.0f) / length;
            times.push_back(normalised * length);
        }
        for (float t : times) {
            // fmod keeps the sign of its first argument, so a negative remainder is moved up by
            // one length: -0.25 with length 1 becomes 0.75. Negative zero is not below zero and
            // stays as it is.
            float expected = std::fmod(t, length);
            if (expected < 0.0f) expected += length;
            const float got = c->LocalTime(t);
            // The bytes are compared because == would fail for two equal not-a-number results and
            // would accept 0 where -0 is expected.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "time " << t << " length " << length << ": " << got << " for " << expected;
        }
    }
}

TEST_F(PoseTest, TheBaseLayerPlayingOneClipStillMeansTwoTracksOfABoneAndKeepsToItsMask) {
    // Two tracks drive "bone", to x = 2 and to x = 4: it stands at their mean. A base layer masked
    // to another bone leaves it at rest.
    auto twice = std::make_shared<AnimationClip>(*Hold("twice", 2.0f));
    // The added track names the same bone as the first, so both contribute equally: (2 + 4) / 2 =
    // 3. Letting the last track win would give 4, and summing them would give 6.
    twice->tracks.push_back(Hold("four", 4.0f)->tracks[0]);
    auto elsewhere = std::make_shared<BoneMask>();
    elsewhere->paths = {"other"};
    struct Case {
        const char* what;
        std::shared_ptr<AnimationClip> clip;
        std::shared_ptr<BoneMask> mask;
        float x;
    };
    const std::vector<Case> cases = {
        {"two tracks", twice, nullptr, 3.0f},
        {"one track", Hold("one", 2.0f), nullptr, 2.0f},
        {"masked out", Hold("one", 2.0f), elsewhere, 0.0f},
    };
    for (const Case& k : cases) {
        Engine::Instance().Reset();
        auto c = OneState(MotionOf(k.clip));
        // The mask is set before the rig is made, so the controller is complete when the animator
        // first sees it.
        c->layers[0].boneMask = k.mask;
        Rig r = MakeRig(c);
        // The clips are constant, so three frames must give the same x as one. A pose that built
        // on the previous frame's result would drift away from it.
        for (int i = 0; i < 3; ++i) Frame(0.1f);
        EXPECT_NEAR(r.bone->localPosition().x, k.x, 1e-5f) << k.what;
    }
}

TEST_F(PoseTest, BlendTreeWeighsNeighboursByTheParameter) {
    auto tree = std::make_shared<Motion>();
    tree->blendParameter = "Forward";
    // The children arrive as 2, 0, 1, so the tree has to find a value's neighbours by threshold
    // and not by place in the list. Each clip holds ten times its threshold, which makes the
    // expected x ten times the parameter.
    for (float x : {2.0f, 0.0f, 1.0f}) {  // out of order on purpose
        ChildMotion cm;
        cm.motion = MotionOf(Hold("at" + std::to_string(int(x)), x * 10.0f));
        cm.threshold = x;
        tree->children.push_back(cm);
    }
    auto c = OneState(tree);
    c->parameters = {Param("Forward", P::Float)};
    Rig r = MakeRig(c);
    struct Case {
        float forward, x;
    };
    // Below the lowest threshold and above the highest, the end child plays alone: -1 gives 0 and
    // 3 gives 20. Between thresholds the two neighbours share: 0.25 gives 0.75 * 0 + 0.25 * 10 =
    // 2.5, and 1.5 gives 0.5 * 10 + 0.5 * 20 = 15.
    for (Case k : {Case{-1.0f, 0.0f}, Case{0.25f, 2.5f}, Case{1.5f, 15.0f}, Case{3.0f, 20.0f}}) {
        r.animator->SetFloat("Forward", k.forward);
        Frame(0.1f);
        EXPECT_NEAR(r.bone->localPosition().x, k.x, 1e-4f) << "forward " << k.forward;
    }
    // Halfway between 0 and 1 just those two clips count. The third has no weight and must be left
    // out of the clip list, not reported with weight zero.
    r.animator->SetFloat("Forward", 0.5f);
    Frame(0.1f);
    auto clips = r.animator->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_NEAR(clips[0].weight + clips[1].weight, 1.0f, 1e-5f);
}

TEST_F(PoseTest, TwoDimensionalTreeHitsEachChildAtItsPosition) {
    auto tree = std::make_shared<Motion>();
    tree->blendType = BlendTreeType::FreeformCartesian2D;
    tree->blendParameter = "X";
    tree->blendParameterY = "Y";
    struct Child {
        Vector2 at;
        float value;
    };
    // A centre child and three around it, each with its own value. Standing exactly on a child
    // must give that child alone, so any weight leaking from a neighbour shows: at (0, 1) the
    // result must be 20, with nothing mixed in from 0, 10 or 30.
    std::vector<Child> kids = {{{0, 0}, 0.0f}, {{1, 0}, 10.0f}, {{0, 1}, 20.0f}, {{-1, 0}, 30.0f}};
    for (const Child& k : kids) {
        ChildMotion cm;
        cm.motion = MotionOf(Hold("k" + std::to_string(int(k.value)), k.value));
        cm.position = k.at;
        tree->children.push_back(cm);
    }
    auto c = OneState(tree);
    c->parameters = {Param("X", P::Float), Param("Y", P::Float)};
    Rig r = MakeRig(c);
    for (const Child& k : kids) {
        r.animator->SetFloat("X", k.at.x);
        r.animator->SetFloat("Y", k.at.y);
        Frame(0.1f);
        EXPECT_NEAR(r.bone->localPosition().x, k.value, 1e-3f);
    }
}

// A bone no clip of the current state moves takes its rest pose, and keeps the rest pose of its
// first binding through a rebind made while something else holds it elsewhere (a body posed dead
// or by a ragdoll when it is bound again).
TEST_F(PoseTest, ABoneTheCurrentStateLeavesTakesItsFirstRestPoseEvenAfterARebind) {
    auto c = std::make_shared<AnimatorController>();
    AnimatorControllerLayer layer;
    layer.stateMachine.states = {State("Stand", Hold("stand", 1.0f)), State("Reach", HoldTwo("reach", 5.0f, "arm"))};
    c->layers.push_back(layer);
    Rig r = MakeRig(c);
    auto* arm = GameObject::Create("arm");
    // The arm joins after the rig was made, so the Rebind below is what brings it into the
    // binding. Its x of 0.5 at that moment becomes the rest pose that later checks expect.
    arm->transform()->SetParent(r.root->transform(), false);
    arm->transform()->set_localPosition(Vector3(0.5f, 0.0f, 0.0f));
    r.animator->Rebind();
    Frame(0.1f);
    EXPECT_NEAR(arm->transform()->localPosition().x, 0.5f, 1e-5f) << "standing, the arm is at rest";
    r.animator->Play("Reach");
    Frame(0.1f);
    EXPECT_NEAR(arm->transform()->localPosition().x, 5.0f, 1e-5f);
    // The first pass shows that the rest pose wins over an outside write without a rebind. The
    // second binds while the arm stands at 7: taking the rest pose afresh there would leave it at
    // 7 instead of 0.5.
    for (const bool rebind : {false, true}) {
        r.animator->Play("Stand");
        Frame(0.1f);
        // Something outside the animator holds the arm elsewhere, and the body is bound again there.
        arm->transform()->set_localPosition(Vector3(7.0f, 0.0f, 0.0f));
        if (rebind) r.animator->Rebind();
        Frame(0.1f);
        EXPECT_NEAR(arm->transform()->localPosition().x, 0.5f, 1e-5f) << (rebind ? "after a rebind" : "without one");
        EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
    }
}

TEST_F(PoseTest, OverrideLayerReplacesMaskedBonesByItsWeightAndAdditiveAdds) {
    auto c = std::make_shared<AnimatorController>();
    AnimatorControllerLayer base;
    base.stateMachine.states = {State("Base", HoldTwo("base", 1.0f, "other"))};
    // This clip also drives "other", to 5, but the mask admits "bone" alone. The check on "other"
    // would therefore notice a mask that was ignored.
    AnimatorControllerLayer upper = MaskedLayer(0.5f, "bone", HoldTwo("up", 5.0f, "other"));
    AnimatorControllerLayer add;
    add.name = "Add";
    add.defaultWeight = 1.0f;
    add.blendingMode = AnimatorLayerBlendingMode::Additive;
    // Additive: what counts is the change from the clip's first frame (x goes 0 -> 2 over 1 s).
    add.stateMachine.states = {State("Sway", MakeClip("sway", 1.0f, false, "other", [](float t) { return 2.0f * t; }))};
    c->layers = {base, upper, add};
    Rig r = MakeRig(c);
    auto* o = GameObject::Create("other");
    o->transform()->SetParent(r.root->transform(), false);
    r.animator->Rebind();
    // After 0.25 s the half-weight layer gives 1 + (5 - 1) * 0.5 = 3 on "bone", while the sway has
    // changed by 2 * 0.25 = 0.5 since its first frame and adds that to the base value of "other".
    Frame(0.25f);
    EXPECT_EQ(r.animator->GetLayerIndex("Upper"), 1);
    EXPECT_NEAR(r.bone->localPosition().x, 3.0f, 1e-4f);                   // halfway from 1 to 5
    EXPECT_NEAR(o->transform()->localPosition().x, 1.0f + 0.5f, 1e-3f);    // masked out, plus the sway
    // Layer 1 at full weight replaces the base outright, so "bone" reaches 5. Layer 2 at zero adds
    // nothing, so "other" falls back to the base value 1.
    r.animator->SetLayerWeight(1, 1.0f);
    r.animator->SetLayerWeight(2, 0.0f);
    Frame(0.1f);
    EXPECT_NEAR(r.bone->localPosition().x, 5.0f, 1e-4f);
    EXPECT_NEAR(o->transform()->localPosition().x, 1.0f, 1e-4f);
}

// A controller with fewer layers in between (a person's walking controller between two fights)
// leaves the masked layer's table to be made again, for bones under other bones too.
TEST_F(PoseTest, AMaskedLayerStillMasksAfterAControllerWithFewerLayers) {
    auto layered = std::make_shared<AnimatorController>();
    AnimatorControllerLayer base;
    base.stateMachine.states = {State("Base", HoldTwo("base", 1.0f, "bone/tip"))};
    AnimatorControllerLayer upper = MaskedLayer(1.0f, "bone/tip", HoldTwo("up", 5.0f, "bone/tip"));
    layered->layers = {base, upper};
    auto single = std::make_shared<AnimatorController>();
    AnimatorControllerLayer only;
    only.stateMachine.states = {State("Still", Hold("still", 2.0f, 1.0f, true, "bone"))};
    single->layers = {only};

    Rig r = MakeRig(layered);
    Transform* tip = GameObject::Create("tip")->transform();
    tip->SetParent(r.bone, false);
    // The second round is the one that matters: the layered controller returns after the
    // single-layer one has played. The x of 2 at the end of each round proves that the smaller
    // controller really took over in between.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        r.animator->set_runtimeAnimatorController(layered);
        Frame(0.1f);
        EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-4f) << "outside the mask";
        EXPECT_NEAR(tip->localPosition().x, 5.0f, 1e-4f) << "inside the mask";
        r.animator->set_runtimeAnimatorController(single);
        Frame(0.1f);
        EXPECT_NEAR(r.bone->localPosition().x, 2.0f, 1e-4f);
    }
}

TEST_F(PoseTest, MirroredStatesSwapLeftAndRightBones) {
    auto humanoidMap = std::make_shared<HumanoidMap>();
    humanoidMap->Set(HumanBone::LeftHand, "left");
    humanoidMap->Set(HumanBone::RightHand, "right");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "wave";
    clip->frameRate = 1.0f;
    BoneTrack t;
    // The track names a human bone and no path, so the humanoid map decides which transform it
    // drives. This is also what gives the bone a counterpart on the other side.
    t.humanBone = "LeftHand";
    // Two equal samples of (1, 2, 3): at 1 frame per second they make a clip one second long that
    // holds still.
    t.positions = {1, 2, 3, 1, 2, 3};
    clip->tracks.push_back(t);
    auto c = OneState(MotionOf(clip));
    c->layers[0].stateMachine.states[0].mirrorParameter = "Mirror";
    c->parameters = {Param("Mirror", P::Bool)};
    auto* root = GameObject::Create("rig");
    auto* left = GameObject::Create("left");
    auto* right = GameObject::Create("right");
    left->transform()->SetParent(root->transform(), false);
    right->transform()->SetParent(root->transform(), false);
    auto* a = root->AddComponent<Animator>();
    a->set_humanoidMap(humanoidMap);
    a->set_runtimeAnimatorController(c);
    Frame(0.1f);
    EXPECT_NEAR(left->transform()->localPosition().x, 1.0f, 1e-5f);
    EXPECT_EQ(a->GetBoneTransform(HumanBone::RightHand), right->transform());
    // Mirrored, the left hand's track drives the right hand and its sideways x changes sign, so
    // (1, 2, 3) arrives with x = -1 while y stays 2.
    a->SetBool("Mirror", true);
    Frame(0.1f);
    EXPECT_NEAR(right->transform()->localPosition().x, -1.0f, 1e-5f);
    EXPECT_NEAR(right->transform()->localPosition().y, 2.0f, 1e-5f);
}

// ---- root motion ----

std::shared_ptr<AnimationClip> Stride() {
    // Moves 2 units forward per 1 s cycle.
    auto c = Hold("stride", 0.0f, 1.0f, true);
    int frames = c->frameCount();
    // The root curves get one sample for each frame of the clip: three floats of position and four
    // of rotation, in x, y, z, w order. At t = 0.5 that is z = 1 and a turn of 45 degrees.
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / c->frameRate;
        c->rootPositions.insert(c->rootPositions.end(), {0.0f, 0.0f, 2.0f * t});
        Quaternion q = Quaternion::Euler(0, 90.0f * t, 0);
        c->rootRotations.insert(c->rootRotations.end(), {q.x, q.y, q.z, q.w});
    }
    return c;
}

TEST_F(PoseTest, RootDeltaAddsWholeCyclesAcrossTheLoop) {
    auto c = MakeClip("line", 1.0f, true, "bone", [](float) { return 0.0f; });
    int frames = c->frameCount();
    for (int i = 0; i < frames; ++i) c->rootPositions.insert(c->rootPositions.end(), {0.0f, 0.0f, 2.0f * i / c->frameRate});
    Vector3 dp;
    Quaternion dq;
    // From 0.75 to 2.25 the path is 0.5 to the end of the first cycle, 2 for the whole second one
    // and 0.5 into the third, 3 in all. Subtracting the wrapped samples alone would give 0.5 - 1.5
    // = -1. Played backwards, the same path counts negative.
    c->RootDelta(0.75f, 2.25f, dp, dq);
    EXPECT_NEAR(dp.z, 3.0f, 1e-4f);
    c->RootDelta(2.25f, 0.75f, dp, dq);
    EXPECT_NEAR(dp.z, -3.0f, 1e-4f);
}

TEST_F(PoseTest, RootMotionMovesTheOwnerByTheClipsCurve) {
    Rig r = MakeRig(OneState(MotionOf(Stride())));
    r.animator->applyRootMotion = true;
    for (int i = 0; i < 5; ++i) Frame(0.1f);  // half a cycle: 1 unit, turning 45 degrees on the way
    Vector3 p = r.root->transform()->position();
    EXPECT_NEAR(p.magnitude(), 1.0f, 0.02f);
    EXPECT_NEAR(r.root->transform()->eulerAngles().y, 45.0f, 0.1f);
    EXPECT_GT(p.x, 0.0f) << "the path curves towards the turn";
    // Velocity is per second and deltaPosition is the last frame's step alone: 2 units per second
    // over 0.1 s is 0.2.
    EXPECT_NEAR(r.animator->velocity().magnitude(), 2.0f, 0.05f);
    EXPECT_NEAR(r.animator->deltaPosition().magnitude(), 0.2f, 0.005f);
}

// Far from the camera a rig that may lag poses its bones on every third frame only, at the time
// the clip has then (as a rig that never waits), while its root moves every frame.
TEST_F(PoseTest, FarFromTheCameraTheBonesWaitTheirTurnWhileTheRootMovesEveryFrame) {
    auto walk = [] {
        auto c = MakeClip("walk", 1.0f, true, "bone", [](float t) { return t; });
        for (int i = 0; i < c->frameCount(); ++i) c->rootPositions.insert(c->rootPositions.end(), {0.0f, 0.0f, 2.0f * i / c->frameRate});
        return c;
    };
    Rig lagging = MakeRig(OneState(MotionOf(walk())));
    Rig steady = MakeRig(OneState(MotionOf(walk())));
    for (Rig* r : {&lagging, &steady}) r->animator->applyRootMotion = true;
    // Only this rig may lag. The other plays an equal clip with the same steps and serves as the
    // reference for both root and bones.
    lagging.animator->lagPoseBeyond = 20.0f;
    GameObject* eye = GameObject::Create("Eye");
    eye->AddComponent<Camera>();
    eye->set_tag("MainCamera");
    eye->transform()->set_position(Vector3(0, 0, -50));
    // One frame passes before counting starts, so the first pose of a newly made rig is not
    // counted as a move.
    Frame(0.02f);
    auto count = [&](int frames, int& boneMoves, int& rootMoves) {
        boneMoves = rootMoves = 0;
        for (int i = 0; i < frames; ++i) {
            const float bone = lagging.bone->localPosition().x;
            const Vector3 root = lagging.root->transform()->position();
            Frame(0.02f);
            EXPECT_EQ(lagging.root->transform()->position().z, steady.root->transform()->position().z) << i;
            rootMoves += lagging.root->transform()->position() != root;
            // An unchanged x means no pose was written this frame. That holds because the clip's x
            // rises with time and the 19 frames of 0.02 s in this test reach 0.38 s, well short of
            // the wrap at 1 s.
            if (lagging.bone->localPosition().x == bone) continue;
            ++boneMoves;
            // Exact equality shows that a late pose is taken at the current clip time. A bone
            // advanced by a single frame's step after waiting would be behind the steady rig.
            EXPECT_EQ(lagging.bone->localPosition().x, steady.bone->localPosition().x) << i;
        }
    };
    int boneMoves = 0, rootMoves = 0;
    count(12, boneMoves, rootMoves);
    // 12 is a multiple of the three-frame interval, so the count is 4 whichever turn the rig was
    // on when counting began.
    EXPECT_EQ(boneMoves, 12 / Animator::kFarPoseInterval);
    EXPECT_EQ(rootMoves, 12);
    // Within the distance, every frame.
    eye->transform()->set_position(lagging.root->transform()->position());
    // The root walks 2 * 0.02 * 6 = 0.24 units in these frames, so it stays far inside the
    // distance of 20 throughout.
    count(6, boneMoves, rootMoves);
    EXPECT_EQ(boneMoves, 6);
    EXPECT_EQ(rootMoves, 6);
}

// Overriding OnAnimatorMove takes the root motion away from the animator. This one adds up the
// offered steps without applying them, so the owner must stay where it is.
class TakesOverMotion : public GameBehaviour {
public:
    void OnAnimatorMove() override {
        auto* a = GetComponent<Animator>();
        moved += a->deltaPosition().magnitude();
        ++calls;
    }
    float moved = 0.0f;
    int calls = 0;
};

TEST_F(PoseTest, AnOwnersRootMotionCallbackReplacesTheDefaultMove) {
    Rig r = MakeRig(OneState(MotionOf(Stride())));
    r.animator->applyRootMotion = true;
    auto* taker = r.root->AddComponent<TakesOverMotion>();
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(taker->calls, 5);
    EXPECT_NEAR(taker->moved, 1.0f, 0.01f);
    EXPECT_LT(r.root->transform()->position().magnitude(), 1e-6f);
    // Only an enabled behaviour takes the motion over. With this one off, the next 0.1 s moves the
    // owner by about 0.2 units.
    taker->set_enabled(false);
    Frame(0.1f);
    EXPECT_GT(r.root->transform()->position().magnitude(), 0.1f) << "a disabled behaviour hands the motion back";
}

TEST_F(PoseTest, RootMotionDrivesADynamicBodysVelocity) {
    Rig r = MakeRig(OneState(MotionOf(Stride())));
    r.animator->applyRootMotion = true;
    auto* rb = r.root->AddComponent<Rigidbody>();
    // Gravity would add a falling speed to the velocity, and its magnitude would no longer be the
    // clip's 2 units per second.
    rb->set_useGravity(false);
    Frame(0.1f);
    EXPECT_NEAR(rb->velocity().magnitude(), 2.0f, 0.05f);
}

// ---- events ----

class Listener : public GameBehaviour {
public:
    // Keeps the time at which each event arrived, so a test can check both how many came and when.
    void Step() { times.push_back(Time::time()); }
    std::vector<float> times;
};

void DescribeListener() {
    // The static's initialiser runs once however many tests call this, so the type is described a
    // single time. It has to happen before the clip plays, because the event finds Step by its
    // registered name.
    static bool done = [] {
        TypeBuilder<Listener>("Tests.AnimEventListener").Op("Step", &Listener::Step);
        return true;
    }();
    (void)done;
}

TEST_F(PoseTest, AnEventHalfwayThroughALoopFiresOncePerLoop) {
    DescribeListener();
    auto clip = Hold("walk", 0.0f, 1.0f, true);
    clip->events = {{0.5f, "Step"}};
    Rig r = MakeRig(OneState(MotionOf(clip)));
    auto* l = r.root->AddComponent<Listener>();
    // 24 steps of 0.125 s make three loops. The step is exact in binary, so 0.5 falls precisely on
    // a frame boundary: the event must not fire both in the frame that ends there and in the one
    // that begins there.
    for (int i = 0; i < 24; ++i) Frame(0.125f);
    ASSERT_EQ(l->times.size(), 3u);
    EXPECT_NEAR(l->times[0], 0.5f, 1e-3f);
    EXPECT_NEAR(l->times[1], 1.5f, 1e-3f);
    EXPECT_NEAR(l->times[2], 2.5f, 1e-3f);
}

TEST_F(PoseTest, AnEventWithoutAReceiverIsAnErrorLineAndPlaybackGoesOn) {
    auto clip = Hold("walk", 0.0f, 1.0f, true);
    // An event at time 0 is due in the very first frame. The second frame then checks that the
    // clock went on to 0.2, so the failed message did not stop the update.
    clip->events = {{0.0f, "Nobody"}};
    Rig r = MakeRig(OneState(MotionOf(clip)));
    Frame(0.1f);
    EXPECT_TRUE(log.Contains(LogType::Error, "SendMessage Nobody has no receiver!"));
    Frame(0.1f);
    EXPECT_NEAR(r.animator->GetCurrentStateSnapshot(0).normalizedTime, 0.2f, 1e-4f);
}

// Changes the controller from inside the animator's own update, while the state that called it is
// still being stepped. The replacement carries no such behaviour in the test, so the swap does not
// repeat once it has applied.
class Swapper : public StateBehaviour {
public:
    explicit Swapper(std::shared_ptr<AnimatorController> to) : next(std::move(to)) {}
    void OnStateUpdate(Animator* a, const AnimatorStateSnapshot&, int) override {
        a->set_runtimeAnimatorController(next);
        a->Play("Missing");  // harmless on the old controller
    }
    std::shared_ptr<AnimatorController> next;
};

// Asks for the animator's object to be destroyed while its update is still running. Destroy takes
// effect at the end of the frame, so the rest of the update still has a live object.
class Destroyer : public StateBehaviour {
public:
    void OnStateUpdate(Animator* a, const AnimatorStateSnapshot&, int) override { Object::Destroy(a->gameObject()); }
};

TEST_F(PoseTest, BehavioursMaySwapTheControllerOrDestroyTheObjectMidUpdate) {
    auto second = OneState(MotionOf(Hold("second", 7.0f)));
    auto first = OneState(MotionOf(Hold("first", 3.0f)));
    first->layers[0].stateMachine.states[0].behaviours.push_back(std::make_shared<Swapper>(second));
    Rig r = MakeRig(first);
    Frame(0.1f);
    Frame(0.1f);  // the swap happens in this update and applies when it ends
    EXPECT_EQ(r.animator->runtimeAnimatorController(), second);
    Frame(0.1f);
    EXPECT_NEAR(r.bone->localPosition().x, 7.0f, 1e-5f);

    auto doomed = OneState(MotionOf(Hold("doomed", 1.0f)));
    doomed->layers[0].stateMachine.states[0].behaviours.push_back(std::make_shared<Destroyer>());
    // The event lies in the second frame's step, from 0.1 to 0.2 s, so events are in play around
    // the time the object goes.
    doomed->layers[0].stateMachine.states[0].motion->clipAsset->events = {{0.15f, "Step"}};
    Rig d = MakeRig(doomed);
    // The reference turns false once the object is destroyed, whereas the plain pointer in the rig
    // could not be tested after that.
    Ref<GameObject> alive(d.root);
    Frame(0.1f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(alive) << "destroyed at the end of the frame, with no crash on the way";
}

// ---- IK ----

struct Arm {
    Transform *upper, *lower, *hand;
};
Arm MakeArm() {
    // Shoulder at the origin, elbow 0.3 along x, hand 0.3 further.
    auto* s = GameObject::Create("upper");
    auto* e = GameObject::Create("lower");
    auto* h = GameObject::Create("hand");
    e->transform()->SetParent(s->transform(), false);
    h->transform()->SetParent(e->transform(), false);
    e->transform()->set_localPosition({0.3f, 0, 0});
    h->transform()->set_localPosition({0.3f, 0, 0});
    // A slight bend so the solver knows the elbow's side.
    e->transform()->set_localRotation(Quaternion::Euler(0, -10, 0));
    return {s->transform(), e->transform(), h->transform()};
}

TEST_F(PoseTest, TwoBoneSolverPutsTheHandOnAReachableGoal) {
    struct Case {
        Vector3 goal;
    };
    // All four goals lie within the arm's full length of 0.6, the farthest at 0.55, so the hand
    // can reach each one exactly. The hint has weight 0 and takes no part.
    for (Case k : {Case{{0.3f, 0.2f, 0.1f}}, Case{{0.0f, 0.5f, 0.0f}}, Case{{0.1f, -0.1f, 0.35f}}, Case{{0.55f, 0, 0}}}) {
        Engine::Instance().Reset();
        Arm arm = MakeArm();
        SolveTwoBoneIK(arm.upper, arm.lower, arm.hand, k.goal, 1.0f, Vector3::zero(), 0.0f);
        EXPECT_LT((arm.hand->position() - k.goal).magnitude(), 0.001f) << k.goal.x << " " << k.goal.y << " " << k.goal.z;
        EXPECT_NEAR((arm.lower->position() - arm.upper->position()).magnitude(), 0.3f, 1e-4f) << "bones keep their length";
    }
}

TEST_F(PoseTest, TwoBoneSolverStretchesTowardsAnUnreachableGoal) {
    Arm arm = MakeArm();
    // The goal is 2 units away and the two bones reach 0.3 + 0.3 = 0.6, so the best result is a
    // straight arm in the goal's direction.
    Vector3 goal(0.0f, 2.0f, 0.0f);
    SolveTwoBoneIK(arm.upper, arm.lower, arm.hand, goal, 1.0f, Vector3::zero(), 0.0f);
    Vector3 hand = arm.hand->position();
    EXPECT_NEAR(hand.magnitude(), 0.6f, 1e-3f) << "fully stretched";
    EXPECT_NEAR(Vector3::Angle(hand, goal), 0.0f, 0.5f) << "pointing at the goal";
}

TEST_F(PoseTest, TwoBoneSolverBendsTowardsTheHint) {
    Arm arm = MakeArm();
    Vector3 goal(0.4f, 0.0f, 0.0f);
    // With the hand 0.4 away, the elbow stands over the midpoint at a height of sqrt(0.3 * 0.3 -
    // 0.2 * 0.2), about 0.22. The hint lies straight above, so that height must appear as positive
    // y.
    SolveTwoBoneIK(arm.upper, arm.lower, arm.hand, goal, 1.0f, Vector3(0.2f, 1.0f, 0.0f), 1.0f);
    EXPECT_LT((arm.hand->position() - goal).magnitude(), 0.001f);
    EXPECT_GT(arm.lower->position().y, 0.1f) << "the elbow points up, at the hint";
}

class Reacher : public GameBehaviour {
public:
    void OnAnimatorIK(int layer) override {
        auto* a = GetComponent<Animator>();
        ++calls;
        // The call is still counted, but this pass sets no goal, which lets the test see whether
        // an earlier one lingers.
        if (!reach) return;
        a->SetIKPosition(IKGoal::RightHand, goal);
        a->SetIKPositionWeight(IKGoal::RightHand, 1.0f);
    }
    Vector3 goal;
    bool reach = true;
    int calls = 0;
};

// A look-at chain: spine, chest, neck and head, the head's forward along its local z.
TEST_F(PoseTest, TheLookAtChainTurnsTheHeadOntoTheTargetWithinItsLimit) {
    struct Case {
        float shares[4];
        float maxAngle;
        bool reaches;  // the head ends facing the target
    };
    // The head's share is 1 in every row, while the shares of the second row add up to 2. The
    // chain must still end on the target without turning past it. The last row has more than
    // enough share but is held back by its 20 degree limit.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, 180.0f, true},
        {{0.3f, 0.3f, 0.4f, 1.0f}, 180.0f, true},
        {{0.5f, 0.5f, 0.5f, 1.0f}, 20.0f, false},
    };
    const Vector3 target(0.8f, 1.9f, 0.9f);  // near, so that where the head has moved to matters
    for (const Case& c : cases) {
        Transform* bones[4] = {};
        const Vector3 offsets[4] = {{0, 1.0f, 0}, {0, 0.3f, 0.05f}, {0, 0.2f, 0}, {0, 0.15f, 0.02f}};
        Transform* parent = nullptr;
        for (int i = 0; i < 4; ++i) {
            bones[i] = GameObject::Create("Bone" + std::to_string(i))->transform();
            if (parent) bones[i]->SetParent(parent, false);
            bones[i]->set_localPosition(offsets[i]);
            // Each bone starts with its own tilt, so the head does not face along world z at first
            // and the solver has to work through rotated parents.
            bones[i]->set_localRotation(Quaternion::Euler(5.0f * static_cast<float>(i), -10.0f, 3.0f));
            parent = bones[i];
        }
        Transform* head = bones[3];
        const Vector3 before = head->rotation() * Vector3::forward();
        LookAtChain chain;
        for (int i = 0; i < 4; ++i) chain.bones[i] = bones[i], chain.shares[i] = c.shares[i];
        SolveLookAt(chain, head, Vector3::forward(), target, c.maxAngle);
        const Vector3 facing = head->rotation() * Vector3::forward();
        // Measured from the head's position after solving, because turning the lower bones carries
        // the head along and changes the direction to a near target.
        const float off = Vector3::Angle(facing, target - head->position());
        if (c.reaches) {
            EXPECT_LT(off, 0.2f) << "shares " << c.shares[0] << ": the head faces the target from where it is now";
        } else {
            EXPECT_GT(off, 1.0f);
            EXPECT_LT(Vector3::Angle(before, facing), c.maxAngle + 0.5f) << "the whole turn stays within the limit";
        }
        // Removing the first bone takes its children with it, so the next case starts without the
        // old chain.
        Object::DestroyImmediate(bones[0]->gameObject());
    }
}

TEST_F(PoseTest, TheIkCallbackMovesTheHandAfterSamplingAndLetsGoWhenItStops) {
    auto humanoidMap = std::make_shared<HumanoidMap>();
    humanoidMap->Set(HumanBone::RightUpperArm, "upper");
    humanoidMap->Set(HumanBone::RightLowerArm, "upper/lower");
    humanoidMap->Set(HumanBone::RightHand, "upper/lower/hand");
    // The clip holds the forearm at its bent rest pose every frame.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "rest";
    clip->frameRate = 1.0f;
    clip->loop = true;
    BoneTrack t;
    t.path = "upper/lower";
    Quaternion bend = Quaternion::Euler(0, -10, 0);
    t.rotations = {bend.x, bend.y, bend.z, bend.w, bend.x, bend.y, bend.z, bend.w};
    clip->tracks.push_back(t);
    // The upper arm gets a track as well, so sampling sets both joints the solver turns and last
    // frame's solved rotations do not carry over.
    BoneTrack u;
    u.path = "upper";
    u.rotations = {0, 0, 0, 1, 0, 0, 0, 1};
    clip->tracks.push_back(u);
    auto c = OneState(MotionOf(clip));
    // Without this flag the layer makes no OnAnimatorIK call. With one such layer, one frame means
    // exactly one call.
    c->layers[0].iKPass = true;
    Arm arm = MakeArm();
    auto* root = GameObject::Create("body");
    arm.upper->SetParent(root->transform(), false);
    auto* a = root->AddComponent<Animator>();
    a->set_humanoidMap(humanoidMap);
    a->set_runtimeAnimatorController(c);
    auto* reacher = root->AddComponent<Reacher>();
    reacher->goal = Vector3(0.2f, 0.3f, 0.1f);
    Frame(0.1f);
    EXPECT_EQ(reacher->calls, 1);
    EXPECT_LT((arm.hand->position() - reacher->goal).magnitude(), 0.001f);
    reacher->reach = false;
    // Sampling puts the arm back on the clip's pose and no goal is set in this pass, so the hand
    // must leave the point it held a frame ago.
    Frame(0.1f);
    EXPECT_GT((arm.hand->position() - reacher->goal).magnitude(), 0.1f) << "goals hold only for the pass that set them";
}

// ---- copies ----

TEST_F(PoseTest, ACopiedRigAnimatesItsOwnBones) {
    Rig r = MakeRig(OneState(MotionOf(MakeClip("ramp", 1.0f, true, "bone", [](float t) { return t; }))));
    Frame(0.1f);
    // The copy is made after the original has played 0.1 s and starts its own playback from the
    // beginning. One frame later it stands at 0.1 and the original at 0.2, and the tolerance of
    // 0.011 is too small to confuse the two.
    auto* copy = Instantiate(r.root);
    Frame(0.1f);
    Transform* copyBone = copy->transform()->Find("bone");
    ASSERT_NE(copyBone, nullptr);
    EXPECT_NEAR(copyBone->localPosition().x, 0.1f, 0.011f);
    EXPECT_NEAR(r.bone->localPosition().x, 0.2f, 0.011f);
}

}  // namespace
