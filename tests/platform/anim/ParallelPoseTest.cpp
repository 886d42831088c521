// The animators' poses made on several threads: a crowd plays exactly as on the frame's thread
// alone, and an animator rebound or disabled by another's callbacks between its states and its
// bones keeps sound bones.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animator.h"
#include "platform/anim/detail/AnimatorSystem.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/WorkerPool.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "tests/TestSupport.h"

using namespace platform;
using testing_support::EngineTest;

namespace {

std::shared_ptr<AnimationClip> Clip(const std::string& name) {
    std::string problem;
    auto clip = AnimationAssets::LoadClip("Animation/Clips/" + name + ".clip.json", &problem);
    EXPECT_TRUE(clip) << problem;
    return clip;
}

std::shared_ptr<Motion> Plays(const std::string& clip) {
    auto m = std::make_shared<Motion>();
    m->clipAsset = Clip(clip);
    return m;
}

AnimatorStateTransition On(const std::string& to, const std::string& trigger, float seconds) {
    AnimatorStateTransition t;
    t.destinationState = to;
    t.conditions = {AnimatorCondition{AnimatorConditionMode::If, trigger, 0.0f}};
    t.duration = seconds;
    // Struck again while blending back: the blend is interrupted and fades out from where it was.
    t.interruptionSource = TransitionInterruptionSource::Destination;
    return t;
}

// Much of what a pose is made of: a blend tree by speed, a struck state (mirrored on a switch, with
// an event) left at its exit time, an arms layer over a mask with a limb-target pass, and an
// additive sway.
std::shared_ptr<AnimatorController> CrowdController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"Speed", AnimatorControllerParameterType::Float},
                     {"Struck", AnimatorControllerParameterType::Trigger},
                     {"Left", AnimatorControllerParameterType::Bool}};
    AnimatorControllerLayer base;
    AnimatorState move;
    move.name = "Move";
    move.motion = std::make_shared<Motion>();
    move.motion->blendParameter = "Speed";
    float threshold = 0.0f;
    for (const char* clip : {"Idle", "Walk", "Run"}) {
        ChildMotion child;
        child.motion = Plays(clip);
        child.threshold = threshold;
        threshold += 0.5f;
        move.motion->children.push_back(child);
    }
    move.transitions = {On("Smash", "Struck", 0.2f)};
    AnimatorState smash;
    smash.name = "Smash";
    smash.motion = Plays("Smash");
    smash.mirrorParameter = "Left";
    AnimatorStateTransition back;
    back.destinationState = "Move";
    back.hasExitTime = true;
    back.exitTime = 0.8f;
    back.duration = 0.3f;
    back.interruptionSource = TransitionInterruptionSource::Destination;
    smash.transitions = {back};
    base.stateMachine.states = {move, smash};
    c->layers.push_back(base);

    AnimatorControllerLayer arms;
    arms.name = "Arms";
    arms.defaultWeight = 0.6f;
    arms.iKPass = true;
    arms.boneMask = std::make_shared<BoneMask>();
    arms.boneMask->paths = {"@LeftUpperArm", "@RightUpperArm"};
    AnimatorState aim;
    aim.name = "Aim";
    aim.motion = Plays("AimPistol");
    arms.stateMachine.states = {aim};
    c->layers.push_back(arms);

    AnimatorControllerLayer sway;
    sway.name = "Sway";
    sway.defaultWeight = 0.3f;
    sway.blendingMode = AnimatorLayerBlendingMode::Additive;
    AnimatorState walk;
    walk.name = "Sway";
    walk.motion = Plays("Walk");
    sway.stateMachine.states = {walk};
    c->layers.push_back(sway);
    return c;
}

// Looks at a point and reaches with the left hand (so the solvers run over the made pose); counts
// the struck state's event.
class Performer : public GameBehaviour {
public:
    void OnAnimatorIK(int) override {
        Animator* a = GetComponent<Animator>();
        a->SetLookAtWeight(0.8f, 0.3f, 1.0f);
        a->SetLookAtPosition(Vector3(std::sin(Time::time()) * 3.0f, 1.6f, 4.0f));
        a->SetIKPositionWeight(IKGoal::LeftHand, 0.5f);
        a->SetIKPosition(IKGoal::LeftHand, transform()->position() + Vector3(-0.4f, 1.2f, 0.5f));
    }
    void Smash() {
        ++smashes;
        if (onSmash) onSmash();
    }
    int smashes = 0;
    std::function<void()> onSmash;
};

void DescribePerformer() {
    static const bool done = (TypeBuilder<Performer>("Tests.ParallelPosePerformer").Op("Smash", &Performer::Smash), true);
    (void)done;
}

struct Person {
    GameObject* body = nullptr;
    Animator* animator = nullptr;
    Performer* performer = nullptr;
    std::vector<Transform*> bones;  // every transform of the rig
};

std::vector<Person> MakeCrowd(int count) {
    DescribePerformer();
    auto controller = CrowdController();
    std::vector<Person> crowd;
    for (int i = 0; i < count; ++i) {
        std::string problem;
        Person p;
        p.body = AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "person" + std::to_string(i), &problem);
        EXPECT_NE(p.body, nullptr) << problem;
        if (!p.body) return {};
        p.body->transform()->set_position(Vector3(1.5f * static_cast<float>(i % 4), 0.0f, 2.0f * static_cast<float>(i / 4)));
        p.animator = p.body->GetComponent<Animator>();
        p.animator->set_runtimeAnimatorController(controller);
        p.animator->applyRootMotion = i % 2 == 0;  // half of them walk off
        p.performer = p.body->AddComponent<Performer>();
        std::vector<Transform*> open{p.body->transform()};
        while (!open.empty()) {
            Transform* t = open.back();
            open.pop_back();
            p.bones.push_back(t);
            for (int c = 0; c < t->childCount(); ++c) open.push_back(t->GetChild(c));
        }
        crowd.push_back(p);
    }
    return crowd;
}

// Each person's own way of moving, frame by frame.
void Direct(std::vector<Person>& crowd, int frame) {
    for (size_t i = 0; i < crowd.size(); ++i) {
        Animator* a = crowd[i].animator;
        a->SetFloat("Speed", 0.5f + 0.5f * std::sin(0.07f * static_cast<float>(frame) + static_cast<float>(i)));
        if ((frame + static_cast<int>(i) * 5) % 41 == 0) a->SetTrigger("Struck");
        if (frame % 53 == static_cast<int>(i)) a->SetBool("Left", !a->GetBool("Left"));
    }
}

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Every bone's local pose and every body's place, bit for bit.
void Record(const std::vector<Person>& crowd, std::vector<uint32_t>& out) {
    for (const Person& p : crowd) {
        for (const Transform* t : p.bones) {
            const Vector3 pos = t->localPosition(), scale = t->localScale();
            const Quaternion rot = t->localRotation();
            for (float f : {pos.x, pos.y, pos.z, rot.x, rot.y, rot.z, rot.w, scale.x, scale.y, scale.z}) out.push_back(Bits(f));
        }
        out.push_back(static_cast<uint32_t>(p.performer->smashes));
    }
}

class ParallelPoseTest : public EngineTest {
protected:
    void TearDown() override {
        AnimatorSystem::Instance().SetThreads(WorkerPool::DefaultThreads());
        EngineTest::TearDown();
    }
    // The crowd's frames played with `threads` making the poses.
    std::vector<std::vector<uint32_t>> Play(int threads, int people, int frames) {
        engine().Reset();
        AnimatorSystem::Instance().SetThreads(threads);
        std::vector<Person> crowd = MakeCrowd(people);
        std::vector<std::vector<uint32_t>> played(static_cast<size_t>(frames));
        for (int f = 0; f < frames; ++f) {
            Direct(crowd, f);
            Frame(1.0f / 60.0f);
            Record(crowd, played[static_cast<size_t>(f)]);
        }
        return played;
    }
};

TEST_F(ParallelPoseTest, ACrowdPlaysBitForBitAsOnOneThread) {
    constexpr int kPeople = 12, kFrames = 150;
    const std::vector<std::vector<uint32_t>> alone = Play(1, kPeople, kFrames);
    const long sharedBefore = AnimatorSystem::Instance().parallelRuns();
    const std::vector<std::vector<uint32_t>> shared = Play(4, kPeople, kFrames);
    EXPECT_EQ(AnimatorSystem::Instance().parallelRuns() - sharedBefore, kFrames) << "every frame's poses were shared out";
    ASSERT_EQ(alone.size(), shared.size());
    ASSERT_FALSE(alone.empty());
    EXPECT_NE(alone.front(), alone.back()) << "the crowd moved";
    EXPECT_NE(alone.back().back(), 0u) << "the last one was struck and its event came";
    for (size_t f = 0; f < alone.size(); ++f) {
        ASSERT_EQ(alone[f].size(), shared[f].size());
        for (size_t k = 0; k < alone[f].size(); ++k)
            ASSERT_EQ(alone[f][k], shared[f][k]) << "frame " << f << ", value " << k;
    }
}

// One person's event rebinds or disables the next one in the list after that one's states have
// stepped: the pose made for it is dropped, so its bones stay as they were that frame (never the
// empty pose of a fresh binding, nor a pose for a disabled animator).
TEST_F(ParallelPoseTest, APersonReboundOrDisabledByAnothersEventIsLeftAsItWas) {
    for (bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled" : "rebound");
        engine().Reset();
        AnimatorSystem::Instance().SetThreads(4);
        std::vector<Person> crowd = MakeCrowd(10);
        ASSERT_EQ(crowd.size(), 10u);
        Animator* next = crowd[1].animator;
        int hits = 0;
        crowd[0].performer->onSmash = [&] {
            ++hits;
            if (disable) next->set_enabled(false);
            else next->Rebind();
        };
        crowd[0].animator->SetTrigger("Struck");
        std::vector<uint32_t> before, after;
        for (int f = 0; f < 120 && hits == 0; ++f) {
            // Both walk on, so a pose written in the event's frame differs from the last one.
            crowd[1].animator->SetFloat("Speed", 0.6f);
            before.clear();
            Record({crowd[1]}, before);
            Frame(1.0f / 60.0f);
        }
        ASSERT_EQ(hits, 1) << "the event came";
        Record({crowd[1]}, after);
        EXPECT_EQ(before, after);
        Frame(1.0f / 60.0f);
        before = after;
        after.clear();
        Record({crowd[1]}, after);
        if (disable) EXPECT_EQ(before, after) << "a disabled animator poses nothing";
        else EXPECT_NE(before, after) << "the rebound one plays on from the next frame";
    }
}

}  // namespace
