/*
 * Exercises the animator's state machine through the engine: controllers are built in code or read
 * from JSON, put on a rig, stepped with frames of known length, and judged by the state snapshot
 * and the x position of a bone. A held clip keeps its bone at one x value, so that position tells
 * which state, or what mix of two, is playing. The usual order is controller, rig, parameter
 * change or request, frame, check, because parameters are read and requests carried out when a
 * frame runs. Later tests cover swapped and reserved controllers, rebinding, behaviour callbacks,
 * interrupted blends and compile errors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Serializer.h"
#include "tests/TestSupport.h"
#include "tests/platform/anim/AnimTestSupport.h"

using namespace platform;
using namespace anim_test;
using testing_support::EngineTest;

namespace {

using P = AnimatorControllerParameterType;
using M = AnimatorConditionMode;

// Idle -> Walk when "Speed" > 0.5; Walk -> Idle when "Speed" < 0.5; any state -> Jump on trigger
// "Jump"; Jump -> Idle at its end.
std::shared_ptr<AnimatorController> Locomotion() {
    // Built anew on each call, so a test may edit the result freely. Several tests reach into it
    // by index: states[0] is Idle, states[1] is Walk, and Idle's transitions[0] leads to Walk.
    // Keep that order when adding states or transitions.
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {Param("Speed", P::Float), Param("Jump", P::Trigger), Param("Grounded", P::Bool)};
    AnimatorControllerLayer layer;
    auto idle = State("Idle", Hold("idle", 0.0f));
    idle.tag = "Calm";
    // Greater and Less are both strict, so at exactly 0.5 neither this transition nor the one back
    // holds and the current state stays.
    idle.transitions.push_back(To("Walk", {{M::Greater, "Speed", 0.5f}}));
    auto walk = State("Walk", Hold("walk", 1.0f));
    walk.transitions.push_back(To("Idle", {{M::Less, "Speed", 0.5f}}));
    // Half a second long and not looping, unlike the default clip of one looping second.
    // Normalised time therefore runs twice as fast as seconds here: 0.25 s in Jump is 0.5.
    auto jump = State("Jump", Hold("jump", 2.0f, 0.5f, false));
    AnimatorStateTransition back = To("Idle");
    // With no conditions, the exit time alone lets this transition fire. At 1.0 it waits for the
    // whole clip, that is 0.5 s after Jump was entered.
    back.hasExitTime = true;
    back.exitTime = 1.0f;
    jump.transitions.push_back(back);
    layer.stateMachine.states = {idle, walk, jump};
    layer.stateMachine.defaultState = "Idle";
    AnimatorStateTransition any = To("Jump", {{M::If, "Jump", 0.0f}});
    // Without this, a Jump trigger set during Jump would match this transition and restart the
    // state instead of waiting.
    any.canTransitionToSelf = false;
    layer.stateMachine.anyStateTransitions.push_back(any);
    c->layers.push_back(layer);
    return c;
}

class StateMachineTest : public EngineTest {};

TEST_F(StateMachineTest, StartsInTheDefaultStateAndAnswersByNameWithOrWithoutTheLayer) {
    Rig r = MakeRig(Locomotion());
    // The animator becomes initialized in its first update, so a frame has to run before the
    // snapshot is read.
    Frame(0.1f);
    AnimatorStateSnapshot info = r.animator->GetCurrentStateSnapshot(0);
    EXPECT_TRUE(info.IsName("Idle"));
    // The same state answers to its short name and to its path with the layer in front. The hash
    // in fullPathHash is that of the path, not of the short name.
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_FALSE(info.IsName("Walk"));
    EXPECT_TRUE(info.IsTag("Calm"));
    EXPECT_EQ(info.tagHash, Animator::StringToHash("Calm"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_TRUE(r.animator->isInitialized());
}

TEST_F(StateMachineTest, TransitionsFollowTheirConditionsInTheOrderTheyAreMet) {
    Rig r = MakeRig(Locomotion());
    Frame(0.1f);
    r.animator->SetFloat("Speed", 1.0f);
    // Transitions made without a duration switch within one update, and the bone already shows the
    // new state's pose at the end of that frame.
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Walk"));
    EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
    r.animator->SetTrigger("Jump");
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Jump"));
    // Jump returns to Idle when its single cycle ends, not before.
    Frame(0.3f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Jump"));
    // Lowered before Jump ends, since with Speed still at 1 Idle's own transition would hold and
    // lead on to Walk. The two frames of 0.3 s put Jump at 0.6 and then 1.2 of its 0.5 s clip, so
    // the exit mark at 1.0 is crossed in the second.
    r.animator->SetFloat("Speed", 0.0f);
    Frame(0.3f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Idle"));
}

TEST_F(StateMachineTest, ATriggerIsConsumedByTheTransitionItFiresOnce) {
    Rig r = MakeRig(Locomotion());
    Frame(0.1f);
    r.animator->SetTrigger("Jump");
    EXPECT_TRUE(r.animator->IsTriggerSet("Jump"));
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Jump"));
    EXPECT_FALSE(r.animator->IsTriggerSet("Jump"));
    // No time passes in the state during the frame that enters it, so these two frames add up to
    // 0.5 s and bring Jump exactly to its exit time.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Idle"));
    // One more frame in Idle, where any trigger left over would start Jump again.
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Idle")) << "a consumed trigger fired again";
}

TEST_F(StateMachineTest, AnUnusedTriggerWaitsUntilATransitionTakesIt) {
    // "Jump" cannot leave Jump itself (no transition to self), so a trigger set there waits.
    Rig r = MakeRig(Locomotion());
    Frame(0.1f);
    r.animator->SetTrigger("Jump");
    Frame(0.1f);
    // Set while Jump is playing: the any-state transition may not go to its own state, so nothing
    // takes the trigger yet.
    r.animator->SetTrigger("Jump");
    Frame(0.1f);
    EXPECT_TRUE(r.animator->IsTriggerSet("Jump"));
    // Jump has 0.1 s behind it here. This frame brings it to 0.3 s (0.6 of the clip), the next to
    // 0.5 s (1.0), where it returns to Idle.
    Frame(0.2f);
    Frame(0.2f);  // back in Idle, which the waiting trigger leaves at once
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Jump"));
    EXPECT_FALSE(r.animator->IsTriggerSet("Jump"));
}

TEST_F(StateMachineTest, NormalisedTimeGrowsPastOneOnALoop) {
    Rig r = MakeRig(Locomotion());
    // The clip lasts one second, so normalised time equals seconds: 25 frames of 0.1 s give 2.5,
    // two full cycles and a half. The first frame counts as well.
    for (int i = 0; i < 25; ++i) Frame(0.1f);
    AnimatorStateSnapshot info = r.animator->GetCurrentStateSnapshot(0);
    EXPECT_NEAR(info.normalizedTime, 2.5f, 1e-3f);
    EXPECT_TRUE(info.loop);
    // The animator's speed scales time from here on and leaves what has elapsed alone: 2.5 + 0.1 *
    // 2 = 2.7.
    r.animator->speed = 2.0f;
    Frame(0.1f);
    EXPECT_NEAR(r.animator->GetCurrentStateSnapshot(0).normalizedTime, 2.7f, 1e-3f);
}

TEST_F(StateMachineTest, ExitTimeBelowOneComesRoundEveryCycle) {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {Param("Go", P::Bool)};
    AnimatorControllerLayer layer;
    auto a = State("A", Hold("a", 0.0f));
    AnimatorStateTransition t = To("B", {{M::If, "Go", 0}});
    // Both must agree in the same update: the exit mark has to be passed in that frame while the
    // condition holds. For an exit time of 0.5 on a looping clip the marks lie at 0.5, 1.5, 2.5
    // and so on.
    t.hasExitTime = true;
    t.exitTime = 0.5f;
    a.transitions.push_back(t);
    // No defaultState is named, in which case the layer starts in the first state of the list.
    // Many tests below rely on this, so A has to come first.
    layer.stateMachine.states = {a, State("B", Hold("b", 1.0f))};
    c->layers.push_back(layer);
    Rig r = MakeRig(c);
    Frame(0.2f);
    Frame(0.2f);  // t = 0.4
    r.animator->SetBool("Go", true);
    Frame(0.2f);  // passes 0.5 with the condition true
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("B"));

    Engine::Instance().Reset();
    // The controller is used again, but the rig must be built anew after the reset, as the old one
    // belongs to the engine state just cleared.
    r = MakeRig(c);
    Frame(0.2f);
    Frame(0.2f);
    Frame(0.2f);  // t = 0.6: the mark passed while Go was false
    r.animator->SetBool("Go", true);
    Frame(0.2f);  // 0.8: no mark
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("A"));
    Frame(0.2f);
    Frame(0.2f);  // 1.2: no mark
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("A"));
    Frame(0.2f);
    Frame(0.2f);  // 1.6: passes 1.5
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("B"));
}

TEST_F(StateMachineTest, ConditionModesCompareIntsFloatsAndBools) {
    struct Case {
        AnimatorCondition condition;
        P type;
        // Carries the value for all three kinds: cast for an int, used as it is for a float, and
        // compared with zero for a bool.
        float value;
        bool fires;
    };
    // The failing cases matter as much as the others: 2 is not greater than 2, which pins the
    // comparison as strict. If and IfNot look at the bool and are given 0 as their threshold.
    std::vector<Case> cases = {
        {{M::Greater, "p", 2}, P::Int, 3, true},    {{M::Greater, "p", 2}, P::Int, 2, false},
        {{M::Less, "p", 2}, P::Float, 1.5f, true},  {{M::Less, "p", 2}, P::Float, 2.5f, false},
        {{M::Equals, "p", 4}, P::Int, 4, true},     {{M::Equals, "p", 4}, P::Int, 5, false},
        {{M::NotEqual, "p", 4}, P::Int, 5, true},   {{M::NotEqual, "p", 4}, P::Int, 4, false},
        {{M::If, "p", 0}, P::Bool, 1, true},        {{M::IfNot, "p", 0}, P::Bool, 1, false},
        {{M::IfNot, "p", 0}, P::Bool, 0, true},
    };
    for (const Case& k : cases) {
        // Every case starts from a reset engine and a controller of its own, so nothing set in one
        // case reaches the next.
        Engine::Instance().Reset();
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {Param("p", k.type)};
        AnimatorControllerLayer layer;
        auto a = State("A", Hold("a", 0.0f));
        a.transitions.push_back(To("B", {k.condition}));
        layer.stateMachine.states = {a, State("B", Hold("b", 1.0f))};
        c->layers.push_back(layer);
        Rig r = MakeRig(c);
        if (k.type == P::Int) r.animator->SetInteger("p", static_cast<int>(k.value));
        else if (k.type == P::Float) r.animator->SetFloat("p", k.value);
        else r.animator->SetBool("p", k.value != 0);
        Frame(0.1f);
        Frame(0.1f);
        // Compares the outcome with the expectation in both directions, so a transition that fires
        // when it should not is caught too.
        EXPECT_EQ(r.animator->GetCurrentStateSnapshot(0).IsName("B"), k.fires)
            << "mode " << static_cast<int>(k.condition.mode) << " value " << k.value;
    }
}

TEST_F(StateMachineTest, AParameterChangedBetweenUpdatesIsSeenByTransitionsThatDidNotHoldBefore) {
    // A rests in A for a few updates, its transition to B not holding; then one change between
    // updates, and the next update follows it (or, where nothing that matters changed, does not).
    struct Case {
        const char* what;
        AnimatorCondition condition;
        std::function<void(Animator&)> change;
        bool fires;
        // Empty for nearly all cases; the loop tests it before calling, because calling an empty
        // std::function throws.
        std::function<void(Animator&)> before = nullptr;  // ahead of the first update
    };
    // Each case starts with its condition false under the default values, or under what `before`
    // sets. For "parameters cleared", Count is 0 and NotEqual 0 fails; once the parameters are
    // gone, the condition is expected to hold.
    const std::vector<Case> cases = {
        {"bool set", {M::If, "Go", 0}, [](Animator& a) { a.SetBool("Go", true); }, true},
        {"bool set to what it was", {M::If, "Go", 0}, [](Animator& a) { a.SetBool("Go", false); }, false},
        {"trigger set", {M::If, "Jump", 0}, [](Animator& a) { a.SetTrigger("Jump"); }, true},
        {"int set", {M::Equals, "Count", 2}, [](Animator& a) { a.SetInteger("Count", 2); }, true},
        {"float set", {M::Greater, "Speed", 0.5f}, [](Animator& a) { a.SetFloat("Speed", 1.0f); }, true},
        {"float set still below", {M::Greater, "Speed", 0.5f}, [](Animator& a) { a.SetFloat("Speed", 0.25f); }, false},
        {"damped float", {M::Greater, "Speed", 0.5f},
         [](Animator& a) {
             // One damped step of 0.1 s with a damping time of 0.05 s must already carry the value
             // past the threshold, or the case would prove nothing. On failure the ASSERT leaves
             // just this lambda, and the loop still goes on to its frame.
             a.SetFloat("Speed", 1.0f, 0.05f, 0.1f);
             ASSERT_GT(a.GetFloat("Speed"), 0.5f);
         },
         true},
        // Its float stays 0 and its int 5: only the parameter's kind turns the comparison.
        {"kind changed", {M::Less, "Count", 1}, [](Animator& a) { a.SetFloat("Count", 0.0f); }, true,
         [](Animator& a) { a.SetInteger("Count", 5); }},
        {"parameters cleared", {M::NotEqual, "Count", 0}, [](Animator& a) { a.ClearParameters(); }, true},
        // Left for B by code, the bool set there, then back: A's transition now holds.
        {"state left and entered again", {M::If, "Go", 0},
         [](Animator& a) {
             // Play is a request, so the direct Update is what enters B. The second Play is left
             // pending: the frame run by the loop has to enter A and then follow its transition in
             // the same update.
             a.Play("B");
             a.Update(0.1f);
             a.SetBool("Go", true);
             a.Play("A");
         },
         true},
    };
    for (const Case& k : cases) {
        Engine::Instance().Reset();
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {Param("Go", P::Bool), Param("Jump", P::Trigger), Param("Count", P::Int), Param("Speed", P::Float)};
        AnimatorControllerLayer layer;
        auto a = State("A", Hold("a", 0.0f));
        a.transitions.push_back(To("B", {k.condition}));
        layer.stateMachine.states = {a, State("B", Hold("b", 1.0f))};
        c->layers.push_back(layer);
        Rig r = MakeRig(c);
        if (k.before) k.before(*r.animator);
        // Several updates in which the condition fails, so that the change afterwards meets a
        // state that has already been evaluated and found at rest.
        for (int i = 0; i < 3; ++i) Frame(0.1f);
        // An ASSERT here ends the whole test, not just this case, so cases further down the table
        // do not run after it fails.
        ASSERT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("A")) << k.what;
        k.change(*r.animator);
        Frame(0.1f);
        EXPECT_EQ(r.animator->GetCurrentStateSnapshot(0).IsName("B"), k.fires) << k.what;
        // Checks the pose as well as the name: with no duration, B's clip must drive the bone in
        // the very update that follows the change.
        if (k.fires) {
            EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f) << k.what;
        }
    }
}

TEST_F(StateMachineTest, AControllerSwappedForOneWithTheSameStatesFollowsTheNewTransitions) {
    // Both have A first and B second; only the new one leaves A, by a bool that starts true.
    auto resting = std::make_shared<AnimatorController>();
    resting->parameters = {Param("Go", P::Bool)};
    AnimatorControllerLayer layer;
    layer.stateMachine.states = {State("A", Hold("a", 0.0f)), State("B", Hold("b", 1.0f))};
    // The layer is copied here, so giving its first state a transition further down changes the
    // second controller and leaves this one without any.
    resting->layers.push_back(layer);
    auto leaving = std::make_shared<AnimatorController>();
    AnimatorControllerParameter go = Param("Go", P::Bool);
    go.defaultBool = true;
    leaving->parameters = {go};
    layer.stateMachine.states[0].transitions.push_back(To("B", {{M::If, "Go", 0}}));
    leaving->layers.push_back(layer);
    Rig r = MakeRig(resting);
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    // Go is true but this controller has no transition to use it. The swap must not carry over the
    // finding that A has nothing to follow, even though the state names and their order are the
    // same.
    r.animator->SetBool("Go", true);
    Frame(0.1f);
    ASSERT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("A"));
    r.animator->set_runtimeAnimatorController(leaving);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("B"));
}

TEST_F(StateMachineTest, CrossFadeBlendsBothPosesByTheElapsedFraction) {
    auto c = std::make_shared<AnimatorController>();
    AnimatorControllerLayer layer;
    layer.stateMachine.states = {State("Idle", Hold("idle", 0.0f)), State("Walk", Hold("walk", 1.0f))};
    c->layers.push_back(layer);
    Rig r = MakeRig(c);
    Frame(0.1f);
    // Fixed time means the 0.4 is in seconds, not in fractions of the clip.
    r.animator->CrossFadeInFixedTime("Walk", 0.4f);
    Frame(0.1f);  // the blend starts here
    EXPECT_TRUE(r.animator->IsInTransition(0));
    EXPECT_TRUE(r.animator->GetNextStateSnapshot(0).IsName("Walk"));
    // 0.1 s of 0.4 s is 0.25, so the bone stands at 0.75 * 0 + 0.25 * 1 = 0.25. The frame before
    // only started the blend and added nothing to it.
    Frame(0.1f);  // a quarter in
    EXPECT_NEAR(r.bone->localPosition().x, 0.25f, 1e-4f);
    EXPECT_NEAR(r.animator->GetAnimatorTransitionInfo(0).normalizedTime, 0.25f, 1e-4f);
    // Lists the clips of the state being left, not those of Walk, hence a single entry with the
    // remaining weight 1 - 0.25.
    auto clips = r.animator->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NEAR(clips[0].weight, 0.75f, 1e-4f);
    Frame(0.2f);
    EXPECT_NEAR(r.bone->localPosition().x, 0.75f, 1e-4f);
    // The blend reaches 0.5 s of its 0.4 s and ends; what was the next state becomes the current
    // one.
    Frame(0.2f);
    EXPECT_FALSE(r.animator->IsInTransition(0));
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Walk"));
    EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
}

TEST_F(StateMachineTest, TransitionsWithDurationBlendAndReportTheirNames) {
    auto c = Locomotion();
    // The frame after Speed changes starts the blend at 0, and the 0.25 s frame brings it to 0.25
    // / 0.5 = 0.5, with the bone halfway between 0 and 1.
    c->layers[0].stateMachine.states[0].transitions[0].duration = 0.5f;
    c->layers[0].stateMachine.states[0].transitions[0].name = "start walking";
    Rig r = MakeRig(c);
    Frame(0.1f);
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    Frame(0.25f);
    ASSERT_TRUE(r.animator->IsInTransition(0));
    AnimatorTransitionInfo t = r.animator->GetAnimatorTransitionInfo(0);
    // IsName matches the text made of the two state names, while IsUserName matches the name given
    // to the transition itself.
    EXPECT_TRUE(t.IsName("Idle -> Walk"));
    EXPECT_TRUE(t.IsUserName("start walking"));
    EXPECT_NEAR(t.normalizedTime, 0.5f, 1e-4f);
    EXPECT_NEAR(r.bone->localPosition().x, 0.5f, 1e-4f);
}

TEST_F(StateMachineTest, PlayJumpsAndKeepsTheTimeOfAStateAlreadyPlaying) {
    Rig r = MakeRig(Locomotion());
    Frame(0.1f);
    // Keeps Walk from returning to Idle at once, since its way back holds as long as Speed is
    // below 0.5.
    r.animator->SetFloat("Speed", 1.0f);
    r.animator->Play("Walk");
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Idle")) << "a request waits for the next update";
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Walk"));
    Frame(0.2f);
    float before = r.animator->GetCurrentStateSnapshot(0).normalizedTime;
    // Without a time argument, playing the current state does not restart it: the next frame
    // simply adds its 0.1.
    r.animator->Play("Walk");
    Frame(0.1f);
    EXPECT_NEAR(r.animator->GetCurrentStateSnapshot(0).normalizedTime, before + 0.1f, 1e-4f);
    // An explicit time does restart it. Time is set to 0 and the same frame then advances it,
    // which is why 0.1 is read and not 0.
    r.animator->Play("Base Layer.Walk", 0, 0.0f);
    Frame(0.1f);
    EXPECT_NEAR(r.animator->GetCurrentStateSnapshot(0).normalizedTime, 0.1f, 1e-4f);
    LogCapture log;
    r.animator->Play("Nowhere");
    EXPECT_TRUE(log.Contains(LogType::Warning, "Animator.Play: state could not be found"));
}

TEST_F(StateMachineTest, SpeedParameterMultipliesTheStateSpeed) {
    auto c = Locomotion();
    c->parameters.push_back(Param("Pace", P::Float));
    c->parameters.back().defaultFloat = 1.0f;
    // The state runs at speed times Pace. At first that is 2 * 1, so 0.1 s gives 0.2; with Pace at
    // 0.5 it is 2 * 0.5, so 0.2 s gives another 0.2. The snapshot reports the two factors
    // separately.
    c->layers[0].stateMachine.states[0].speedParameter = "Pace";
    c->layers[0].stateMachine.states[0].speed = 2.0f;
    Rig r = MakeRig(c);
    Frame(0.1f);
    r.animator->SetFloat("Pace", 0.5f);
    Frame(0.2f);
    AnimatorStateSnapshot info = r.animator->GetCurrentStateSnapshot(0);
    EXPECT_NEAR(info.normalizedTime, 0.2f + 0.2f, 1e-4f);  // 0.1 s at pace 1, then 0.2 s at 0.5
    EXPECT_FLOAT_EQ(info.speed, 2.0f);
    EXPECT_FLOAT_EQ(info.speedMultiplier, 0.5f);
}

TEST_F(StateMachineTest, DampedFloatApproachesItsTargetAndUndampedSetJumps) {
    Rig r = MakeRig(Locomotion());
    float v = 0.0f;
    std::vector<float> seen;
    for (int i = 0; i < 20; ++i) {
        // Takes the target, the damping time and the time step, and moves the value during the
        // call itself, so no frame is run. Twenty steps of 0.02 s make 0.4 s, four damping times,
        // by which the value is close to 1 but need not have reached it.
        r.animator->SetFloat("Speed", 1.0f, 0.1f, 0.02f);
        v = r.animator->GetFloat("Speed");
        seen.push_back(v);
    }
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_GT(seen[2], 0.0f);
    // After three steps, 0.06 s, the value is under way but not yet halfway; a set that ignored
    // the damping would already read 1.
    EXPECT_LT(seen[2], 0.5f);
    EXPECT_NEAR(v, 1.0f, 0.15f);
    r.animator->SetFloat("Speed", 0.25f);
    EXPECT_FLOAT_EQ(r.animator->GetFloat("Speed"), 0.25f);
}

TEST_F(StateMachineTest, ControllerSwapRestartsWithTheNewDefaults) {
    Rig r = MakeRig(Locomotion());
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    Frame(0.1f);
    auto other = std::make_shared<AnimatorController>();
    other->parameters = {Param("Lie", P::Bool)};
    other->parameters[0].defaultBool = true;
    AnimatorControllerLayer layer;
    layer.stateMachine.states = {State("Down", Hold("down", 5.0f))};
    other->layers.push_back(layer);
    r.animator->set_runtimeAnimatorController(other);
    // The parameters change with the assignment itself, before any update; the new state and its
    // pose are checked after the next frame.
    EXPECT_FALSE(r.animator->HasParameter("Speed"));
    EXPECT_TRUE(r.animator->GetBool("Lie"));
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Down"));
    EXPECT_NEAR(r.bone->localPosition().x, 5.0f, 1e-5f);
}

// A behaviour each animator gets its own copy of (its type is registered), counting its updates.
class UpdateCounter : public StateBehaviour {
public:
    void OnStateUpdate(Animator*, const AnimatorStateSnapshot&, int) override { ++updates; }
    // Zero on a new copy. The tests read it both to see that updates reach the copy and to see
    // that a restart put it back.
    int updates = 0;
};

// A pooled person is given the same controller each time it is taken; the animator then reuses its
// tables and behaviour copies, and must start exactly as with a controller it never had.
TEST_F(StateMachineTest, TheSameControllerGivenAgainStartsOverAsAFreshOneWould) {
    // The comma expression builds the registration once, when the static is first reached, and
    // yields true. The other test using this type does the same for itself, so neither depends on
    // the other having run.
    static const bool registered = (TypeBuilder<UpdateCounter>("Tests.UpdateCounter").Base<StateBehaviour>(), true);
    (void)registered;
    auto c = Locomotion();
    auto counter = std::make_shared<UpdateCounter>();
    c->layers[0].stateMachine.states[1].behaviours.push_back(counter);  // on Walk
    Rig r = MakeRig(c);
    // The second round starts from the same controller being assigned again at the end of the
    // first, and must pass the very same checks as the new rig did.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FLOAT_EQ(r.animator->GetFloat("Speed"), 0.0f);
        EXPECT_FALSE(r.animator->HasParameter("Extra"));
        auto* copy = r.animator->GetBehaviour<UpdateCounter>();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, counter.get());
        EXPECT_EQ(copy->updates, 0);
        // The controller does not declare this parameter; setting it creates it. It must be gone
        // once the controller is given again, which the check at the top of the next round
        // confirms.
        r.animator->SetInteger("Extra", 3);
        Frame(0.1f);
        EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Idle"));
        EXPECT_NEAR(r.bone->localPosition().x, 0.0f, 1e-5f);
        r.animator->SetFloat("Speed", 1.0f);
        Frame(0.1f);
        // The first frame enters Walk and the second updates it, so the counter needs both to rise
        // above 0.
        Frame(0.1f);
        EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Walk"));
        EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
        EXPECT_GT(copy->updates, 0);
        EXPECT_EQ(counter->updates, 0) << "the controller's own behaviour is never run";
        r.animator->set_runtimeAnimatorController(c);
    }
    // Away to a controller of another bone and back: the first one's bone is driven again.
    auto other = std::make_shared<AnimatorController>();
    other->parameters = {Param("Lie", P::Bool)};
    AnimatorControllerLayer layer;
    layer.stateMachine.states = {State("Down", Hold("down", 5.0f, 1.0f, true, "other"))};
    other->layers.push_back(layer);
    // Placed under the root before the controller that drives it is assigned, so that its name can
    // be found when the clip is bound.
    auto* second = GameObject::Create("other");
    second->transform()->SetParent(r.root->transform(), false);
    r.animator->set_runtimeAnimatorController(other);
    Frame(0.1f);
    EXPECT_NEAR(second->transform()->localPosition().x, 5.0f, 1e-5f);
    // Dirties the parameters while the second controller is active, to show that returning to the
    // first brings neither this one nor Lie along.
    r.animator->SetInteger("Extra", 3);
    r.animator->set_runtimeAnimatorController(c);
    EXPECT_FALSE(r.animator->HasParameter("Extra"));
    EXPECT_FALSE(r.animator->HasParameter("Lie"));
    EXPECT_FLOAT_EQ(r.animator->GetFloat("Speed"), 0.0f);
    ASSERT_NE(r.animator->GetBehaviour<UpdateCounter>(), nullptr);
    EXPECT_EQ(r.animator->GetBehaviour<UpdateCounter>()->updates, 0) << "back to the first controller: a fresh start";
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
    EXPECT_GT(r.animator->GetBehaviour<UpdateCounter>()->updates, 0);
}

// A person's controllers (walking, fighting, others) are made ahead as it is made: the animator then
// stays on its own controller as a fresh one would, and each controller switched to keeps its own
// behaviour copy while the others come and go.
TEST_F(StateMachineTest, ControllersReservedAheadKeepTheirOwnBehaviourCopiesAcrossSwitches) {
    static const bool registered = (TypeBuilder<UpdateCounter>("Tests.UpdateCounter").Base<StateBehaviour>(), true);
    (void)registered;
    auto walking = Locomotion();
    walking->layers[0].stateMachine.states[1].behaviours.push_back(std::make_shared<UpdateCounter>());  // on Walk
    // Makes a controller with a single state that holds the named bone at x and carries its own
    // counter. Different bones and values let the checks tell which controller was driving.
    auto lying = [](const char* bone, float x) {
        auto c = std::make_shared<AnimatorController>();
        c->parameters = {Param("Lie", P::Bool)};
        AnimatorControllerLayer layer;
        auto down = State("Down", Hold("down", x, 1.0f, true, bone));
        down.behaviours.push_back(std::make_shared<UpdateCounter>());
        layer.stateMachine.states = {down};
        c->layers.push_back(layer);
        return c;
    };
    auto fighting = lying("first", 5.0f), other = lying("second", 7.0f);
    Rig r = MakeRig(walking);
    Transform* first = GameObject::Create("first")->transform();
    Transform* second = GameObject::Create("second")->transform();
    first->SetParent(r.root->transform(), false);
    second->SetParent(r.root->transform(), false);
    // Reserving prepares a controller without making it current: the active one, its parameters
    // and the uninitialized state are all expected to stay as they were.
    r.animator->ReserveController(fighting);
    r.animator->ReserveController(other);

    EXPECT_EQ(r.animator->runtimeAnimatorController(), walking);
    EXPECT_FALSE(r.animator->isInitialized());
    EXPECT_FALSE(r.animator->HasParameter("Lie"));
    ASSERT_NE(r.animator->GetBehaviour<UpdateCounter>(), nullptr);
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(first->localPosition().x, 0.0f, 1e-5f) << "a reserved controller drives nothing";

    std::vector<const UpdateCounter*> copies;
    // Notes which copy each controller uses. The order of this list is repeated by the index in
    // the second pass and must match it.
    for (const auto& c : {fighting, other, walking}) {
        r.animator->set_runtimeAnimatorController(c);
        Frame(0.1f);
        copies.push_back(r.animator->GetBehaviour<UpdateCounter>());
    }
    // Walking was given again with Speed back at 0, so it starts in Idle and pulls the bone from 1
    // to 0.
    EXPECT_NEAR(r.bone->localPosition().x, 0.0f, 1e-5f);
    // Round again: the same copies, each starting over, and each controller's bone driven.
    for (size_t i = 0; i < 3; ++i) {
        const auto& c = i == 0 ? fighting : i == 1 ? other : walking;
        SCOPED_TRACE(i);
        r.animator->set_runtimeAnimatorController(c);
        EXPECT_EQ(r.animator->GetBehaviour<UpdateCounter>(), copies[i]);
        // Checked before the frame, so the count must be cleared by the switch itself rather than
        // by the next update.
        EXPECT_EQ(copies[i]->updates, 0);
        Frame(0.1f);
    }
    // Walking is active by now and does not drive these two bones, so they stay where their own
    // controllers last put them.
    EXPECT_NEAR(first->localPosition().x, 5.0f, 1e-5f);
    EXPECT_NEAR(second->localPosition().x, 7.0f, 1e-5f);
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
    // The pointer noted in the first pass is still the live copy, as its count rises with the two
    // frames just run.
    EXPECT_GT(copies[2]->updates, 0);
}

// Made ahead (a pooled copy being made), the binding is made again by the first update, from the
// skeleton as it is then.
TEST_F(StateMachineTest, AReservedBindingIsMadeAgainAtTheFirstUpdate) {
    Rig r = MakeRig(Locomotion());
    r.animator->ReserveBinding();
    EXPECT_FALSE(r.animator->isInitialized());
    auto* fresh = GameObject::Create("bone");
    // Takes the bone out of the rig and puts another of the same name in its place, after the
    // reservation but before any update. The clip finds its target by name under the root, so the
    // first update must pick the new one.
    r.bone->SetParent(nullptr, false);
    fresh->transform()->SetParent(r.root->transform(), false);
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(r.animator->isInitialized());
    EXPECT_NEAR(fresh->transform()->localPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(r.bone->localPosition().x, 0.0f, 1e-5f) << "the bone that left is not driven";
}

TEST_F(StateMachineTest, ParametersWithoutAControllerStillHoldTheirValues) {
    auto* a = GameObject::Create("ui")->AddComponent<Animator>();
    a->SetInteger("Count", 3);
    a->SetTrigger("Blink");
    // With no controller there is no transition to take the trigger, so it is still set after an
    // update.
    Frame(0.1f);
    EXPECT_EQ(a->GetInteger("Count"), 3);
    EXPECT_TRUE(a->IsTriggerSet("Blink"));
    EXPECT_FALSE(a->isInitialized());
}

TEST_F(StateMachineTest, ATransitionWithNeitherConditionNorExitTimeNeverFires) {
    // It would otherwise restart its destination on every update.
    auto c = std::make_shared<AnimatorController>();
    AnimatorControllerLayer layer;
    auto a = State("A", Hold("a", 0.0f));
    a.transitions.push_back(To("B"));
    layer.stateMachine.states = {a, State("B", Hold("b", 1.0f))};
    // Fires from any state if it fires at all, so it would send A back to its start again and
    // again. Three frames of 0.1 s reading 0.3 show that A was never restarted.
    layer.stateMachine.anyStateTransitions.push_back(To("A"));
    c->layers.push_back(layer);
    Rig r = MakeRig(c);
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    AnimatorStateSnapshot info = r.animator->GetCurrentStateSnapshot(0);
    EXPECT_TRUE(info.IsName("A"));
    EXPECT_NEAR(info.normalizedTime, 0.3f, 1e-4f);
}

TEST_F(StateMachineTest, UpdateModesPickTheirClock) {
    struct Case {
        AnimatorUpdateMode mode;
        float timeScale;
        float expected;  // normalised time after 0.1 s of real time
    };
    for (Case k : {Case{AnimatorUpdateMode::Normal, 1.0f, 0.1f}, Case{AnimatorUpdateMode::Normal, 0.0f, 0.0f},
                   Case{AnimatorUpdateMode::UnscaledTime, 0.0f, 0.1f}, Case{AnimatorUpdateMode::AnimatePhysics, 1.0f, 0.1f},
                   Case{AnimatorUpdateMode::AnimatePhysics, 0.0f, 0.0f}}) {
        Engine::Instance().Reset();
        // The time scale is changed after the rig is made, and ten frames of 0.01 s add up to 0.1
        // s of real time. With the scale at 0, only the unscaled mode is expected to advance.
        Rig r = MakeRig(Locomotion());
        r.animator->updateMode = k.mode;
        Time::set_timeScale(k.timeScale);
        for (int i = 0; i < 10; ++i) Frame(0.01f);
        // The time scale is global, so it is put back before the check and does not stay at 0 for
        // whatever runs next.
        Time::set_timeScale(1.0f);
        // Physics steps come every 0.02 s, so the physics clock may lag the frame by part of a step.
        EXPECT_NEAR(r.animator->GetCurrentStateSnapshot(0).normalizedTime, k.expected, 0.021f) << static_cast<int>(k.mode);
    }
}

TEST_F(StateMachineTest, RebindFollowsAMovedSkeleton) {
    Rig r = MakeRig(Locomotion());
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
    // The bone moves under another object (a rider skeleton onto a bike) and a new one takes its name.
    auto* bike = GameObject::Create("bike");
    r.bone->SetParent(bike->transform(), false);
    // Moved off 1 by hand, so that finding it at 1 after the next frame can only mean the animator
    // wrote to it.
    r.bone->set_localPosition(Vector3::zero());
    auto* fresh = GameObject::Create("bone");
    fresh->transform()->SetParent(r.root->transform(), false);
    Frame(0.1f);
    EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f) << "still bound to the old bone until rebound";
    // A changed hierarchy is not noticed by itself once the animator is bound; Rebind makes it
    // look up the bone names again. Speed is set once more afterwards, so reaching Walk does not
    // depend on the value surviving the call.
    r.animator->Rebind();
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    EXPECT_NEAR(fresh->transform()->localPosition().x, 1.0f, 1e-5f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Walk"));
}

// ---- behaviours ----

struct Journal {
    std::vector<std::string> lines;
};

class Recorder : public StateBehaviour {
public:
    // The journal is borrowed, not owned, and must outlive every callback that may still run. All
    // recorders of a test write to the same one, which is what makes the order between them
    // visible.
    Recorder(Journal* j, std::string tag) : journal(j), name(std::move(tag)) {}
    // Adds the layer index to the line, so the layer passed to the callback is checked along with
    // the order.
    void OnStateEnter(Animator*, const AnimatorStateSnapshot& info, int layer) override {
        journal->lines.push_back(name + " enter " + std::to_string(layer));
    }
    void OnStateUpdate(Animator*, const AnimatorStateSnapshot&, int) override { journal->lines.push_back(name + " update"); }
    void OnStateExit(Animator*, const AnimatorStateSnapshot&, int) override { journal->lines.push_back(name + " exit"); }
    void OnStateMachineEnter(Animator*, int) override { journal->lines.push_back(name + " machine enter"); }
    void OnStateMachineExit(Animator*, int) override { journal->lines.push_back(name + " machine exit"); }
    Journal* journal;
    std::string name;
};

TEST_F(StateMachineTest, BehavioursHearEnterUpdateAndExitInOrderAndOnce) {
    Journal j;
    auto c = Locomotion();
    auto& states = c->layers[0].stateMachine.states;
    states[0].behaviours.push_back(std::make_shared<Recorder>(&j, "idle"));
    states[1].behaviours.push_back(std::make_shared<Recorder>(&j, "walk"));
    states[1].behaviours.push_back(std::make_shared<Recorder>(&j, "walk2"));
    Rig r = MakeRig(c);
    Frame(0.1f);
    Frame(0.1f);
    r.animator->SetFloat("Speed", 1.0f);
    Frame(0.1f);
    Frame(0.1f);
    // Frame by frame: enter Idle; update Idle; leave Idle and enter Walk; update Walk. A state
    // gets no update in the frame that enters it nor in the one that leaves it, and two behaviours
    // on one state are called in the order they were added.
    std::vector<std::string> want = {"idle enter 0", "idle update", "idle exit", "walk enter 0", "walk2 enter 0",
                                     "walk update", "walk2 update"};
    EXPECT_EQ(j.lines, want);
}

TEST_F(StateMachineTest, SubStateMachinesReportEntryAndExitAndNestTheirPaths) {
    Journal j;
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {Param("In", P::Bool)};
    AnimatorControllerLayer layer;
    auto ground = State("Ground", Hold("g", 0.0f));
    AnimatorStateTransition in;
    // Aims at a machine rather than a state, which leads to that machine's starting state, here
    // Rise as its first and only one.
    in.destinationStateMachine = "Air";
    in.conditions = {{M::If, "In", 0}};
    in.duration = 0.0f;
    ground.transitions.push_back(in);
    AnimatorStateMachine air;
    air.name = "Air";
    auto rise = State("Rise", Hold("r", 1.0f));
    AnimatorStateTransition out;
    // Names no destination: an exit leaves the machine, and the layer goes on in its own starting
    // state, Ground.
    out.isExit = true;
    out.conditions = {{M::IfNot, "In", 0}};
    out.duration = 0.0f;
    rise.transitions.push_back(out);
    air.states = {rise};
    air.behaviours.push_back(std::make_shared<Recorder>(&j, "air"));
    layer.stateMachine.states = {ground};
    // The machine is copied into the layer, so its states and behaviours have to be complete
    // before this.
    layer.stateMachine.stateMachines = {air};
    c->layers.push_back(layer);
    Rig r = MakeRig(c);
    Frame(0.1f);
    r.animator->SetBool("In", true);
    Frame(0.1f);
    AnimatorStateSnapshot info = r.animator->GetCurrentStateSnapshot(0);
    EXPECT_TRUE(info.IsName("Base Layer.Air.Rise"));
    EXPECT_TRUE(info.IsName("Rise"));
    r.animator->SetBool("In", false);
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Ground"));
    // A behaviour on a machine also hears the states inside it, with the machine's own entry first
    // and its exit last. There is no update line because Rise is entered in one frame and left in
    // the next.
    std::vector<std::string> want = {"air machine enter", "air enter 0", "air exit", "air machine exit"};
    EXPECT_EQ(j.lines, want);
}

// A at rest; "ToB" blends it for a second into B (holding the bone at `b`), a blend "ToC" may cut
// into from A's side; "ToC" blends A for `toC` seconds into C (holding it at `c`).
Rig InterruptibleBlend(float toC, float b, float c) {
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters = {Param("ToB", P::Bool), Param("ToC", P::Bool)};
    AnimatorControllerLayer layer;
    auto a = State("A", Hold("a", 0.0f));
    // Added before the way to B, since the order of A's transitions is their priority: a blend
    // started by a later one can be cut into by this earlier one.
    a.transitions.push_back(To("C", {{M::If, "ToC", 0}}, toC));
    AnimatorStateTransition toB = To("B", {{M::If, "ToB", 0}}, 1.0f);
    // Lets transitions of the state being left, A, be considered while the blend to B is still
    // running.
    toB.interruptionSource = TransitionInterruptionSource::Source;
    a.transitions.push_back(toB);
    layer.stateMachine.states = {a, State("B", Hold("b", b)), State("C", Hold("c", c))};
    controller->layers.push_back(layer);
    return MakeRig(controller);
}

TEST_F(StateMachineTest, InterruptionBySourceLetsAnEarlierTransitionCutIn) {
    Rig r = InterruptibleBlend(0.2f, 1.0f, 3.0f);
    Frame(0.1f);
    r.animator->SetBool("ToB", true);
    Frame(0.1f);
    ASSERT_TRUE(r.animator->GetNextStateSnapshot(0).IsName("B"));
    r.animator->SetBool("ToC", true);
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetNextStateSnapshot(0).IsName("C"));
    // Longer than the 0.2 s blend to C, so C is the current state at the end. ToB is still true,
    // yet it must not win the blend back.
    Frame(0.3f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("C"));
}

TEST_F(StateMachineTest, AnInterruptedBlendLeavesFromThePoseItHadReached) {
    Rig r = InterruptibleBlend(1.0f, 10.0f, -10.0f);
    Frame(0.1f);
    r.animator->SetBool("ToB", true);
    Frame(0.1f);
    // The frame before started the blend at 0, so five frames reach half of its one second: 0.5 *
    // 0 + 0.5 * 10 = 5.
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    float before = r.bone->localPosition().x;
    EXPECT_NEAR(before, 5.0f, 1e-3f);
    r.animator->SetBool("ToC", true);
    // The frame that interrupts starts the new blend at 0, so the bone must still be at about 5.
    // Blending from A's own pose instead would throw it back to 0.
    Frame(0.02f);
    EXPECT_TRUE(r.animator->GetNextStateSnapshot(0).IsName("C"));
    EXPECT_NEAR(r.bone->localPosition().x, before, 0.01f) << "no jump back towards the source";
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    // Half a second into the new blend, counted from the held pose: 0.5 * 5 + 0.5 * -10 = -2.5.
    EXPECT_NEAR(r.bone->localPosition().x, 0.5f * before + 0.5f * -10.0f, 1e-3f);
    for (int i = 0; i < 6; ++i) Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("C"));
    EXPECT_NEAR(r.bone->localPosition().x, -10.0f, 1e-4f);
}

// ---- data ----

TEST_F(StateMachineTest, ControllersReadFromTypedJsonText) {
    // Enum values are written by name and clips are referred to by name too; the text holds no
    // clip data.
    const char* text = R"({
        "name": "Door",
        "parameters": [{"name": "Open", "type": "Bool"}],
        "layers": [{"name": "Base Layer", "stateMachine": {
            "defaultState": "Closed",
            "states": [
                {"name": "Closed", "motion": {"clip": "closed"},
                 "transitions": [{"destinationState": "Opened", "duration": 0,
                                  "conditions": [{"mode": "If", "parameter": "Open"}]}]},
                {"name": "Opened", "motion": {"clip": "opened"}, "tag": "Busy"}
            ]}}]})";
    std::vector<std::string> problems;
    auto c = std::make_shared<AnimatorController>(json::DeserializeAs<AnimatorController>(text, &problems));
    // The message is evaluated just when the check fails, which means the list has an entry, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Supplies the clips under the names used in the text. This has to come before Compile, which
    // looks them up and reports those it cannot find.
    c->animationClips = {Hold("closed", 0.0f), Hold("opened", 1.0f)};
    ASSERT_TRUE(c->Compile(&problems)) << problems.front();
    Rig r = MakeRig(c);
    Frame(0.1f);
    r.animator->SetBool("Open", true);
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsTag("Busy"));
    EXPECT_NEAR(r.bone->localPosition().x, 1.0f, 1e-5f);
}

TEST_F(StateMachineTest, CompileReportsWhatIsMissing) {
    auto c = Locomotion();
    // One transition with two faults, a state and a parameter that do not exist. Both must be
    // reported, so compiling may not stop at the first problem.
    c->layers[0].stateMachine.states[0].transitions.push_back(To("Swim", {{M::If, "Wet", 0}}));
    c->layers[0].stateMachine.states[1].motion->clip = "nothing";
    // The motion holds the clip itself besides its name, so both are changed; otherwise the clip
    // would still be there to use.
    c->layers[0].stateMachine.states[1].motion->clipAsset = nullptr;
    std::vector<std::string> problems;
    EXPECT_FALSE(c->Compile(&problems));
    // Looks for a part of the message, so the wording around it, such as where the fault lies, may
    // change without breaking the test.
    auto has = [&](const std::string& s) {
        for (auto& p : problems)
            if (p.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("missing state Swim"));
    EXPECT_TRUE(has("missing parameter Wet"));
    EXPECT_TRUE(has("missing clip nothing"));
    // What resolved still runs.
    Rig r = MakeRig(c);
    Frame(0.1f);
    EXPECT_TRUE(r.animator->GetCurrentStateSnapshot(0).IsName("Idle"));
}

}  // namespace
