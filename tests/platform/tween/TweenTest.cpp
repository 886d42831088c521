/*
 * Runs tweens on a simulated clock and checks the numbers they write to plain floats, transforms,
 * rects and graphics. A test typically starts a tween, steps a fixed number of 0.05 s frames and
 * compares the result with the share of the duration that has passed, so the checks made mid-way
 * set a linear ease. Counters and logs captured by reference show how often and in what order
 * callbacks ran. The easing test stands apart: it calls the curve function directly and steps no
 * frames.
 */
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

class TweenTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        // The scale is static, not part of the fixture, so it is put back here whatever value a
        // test left behind.
        Time::set_timeScale(1.0f);
        EngineTest::TearDown();
    }
    // Frames of 0.05 s real time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(0.05f);
    }
};

TEST_F(TweenTest, EasesStartAtZeroEndAtOneAndShapeTheMiddle) {
    struct Case {
        Ease ease;
        float atHalf;
    };
    // The bounce pair mirrors itself: InBounce at half is 1 - 0.765625 = 0.234375. The sine pair
    // does the same, 1 - 0.7071068 = 0.2928932.
    const Case cases[] = {
        {Ease::Linear, 0.5f},      {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},     {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f},   {Ease::OutCubic, 0.875f}, {Ease::InOutCubic, 0.5f},   {Ease::OutBounce, 0.765625f},
        {Ease::InBounce, 0.234375f}, {Ease::InSine, 0.2928932f}, {Ease::OutSine, 0.7071068f},
        // One blink: the value dips to nothing half way.
        {Ease::InFlash, 0.0f},     {Ease::OutFlash, 1.0f},   {Ease::InOutSine, 0.5f},    {Ease::InOutBounce, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, 0.0f, 1.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(Evaluate(c.ease, 1.0f, 1.0f), 1.0f, 1e-5f);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f, 1.0f), c.atHalf, 1e-5f);
    }
    // The back eases overshoot.
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
}

TEST_F(TweenTest, ValuesAtSetTimesInScaledAndUnscaledTime) {
    // -1 lies outside the 0 to 10 range, so a setter that was not called cannot pass for a tweened
    // value.
    float scaled = -1, unscaled = -1;
    Tweens::Value(0, 10, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tweens::Value(0, 10, 1, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUpdate(true);
    Time::set_timeScale(0.5f);
    Frames(5);  // 0.25 s real, 0.125 s game
    EXPECT_NEAR(scaled, 1.25f, 1e-4f);
    EXPECT_NEAR(unscaled, 2.5f, 1e-4f);
    // A paused game freezes the scaled tween only.
    Time::set_timeScale(0.0f);
    // Another 0.25 s real brings the unscaled tween to 0.5 s, so 5.0, while game time gains
    // nothing.
    Frames(5);
    EXPECT_NEAR(scaled, 1.25f, 1e-4f);
    EXPECT_NEAR(unscaled, 5.0f, 1e-4f);
    Time::set_timeScale(1.0f);
    // 1.5 s at full speed covers the 0.875 s the scaled tween still needs. Both must land exactly
    // on the end value, not near it.
    Frames(30);
    EXPECT_FLOAT_EQ(scaled, 10.0f);
    EXPECT_FLOAT_EQ(unscaled, 10.0f);
}

TEST_F(TweenTest, CallbacksAreCalledOnceAndTheDelayHoldsTheStart) {
    auto* go = GameObject::Create("box");
    go->transform()->set_localScale({1, 1, 1});
    int starts = 0, completes = 0, updates = 0;
    Tweens::Scale(go->transform(), 3.0f, 0.5f)
        .SetEase(Ease::Linear)
        .SetDelay(0.25f)
        .OnStart([&] { ++starts; })
        .OnUpdate([&] { ++updates; })
        .OnComplete([&] { ++completes; });
    Frames(4);  // 0.2 s: still waiting
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(go->transform()->localScale(), Vector3(1, 1, 1));
    // Ten frames less the 0.25 s delay leave 0.25 s of 0.5 s, so the scale is 1 + (3 - 1) * 0.5 =
    // 2.
    Frames(6);  // 0.5 s: 0.25 s into the scale
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(go->transform()->localScale().x, 2.0f, 1e-4f);
    // Two seconds past the end, so a repeated completion would show in the count.
    Frames(40);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(go->transform()->localScale(), Vector3(3, 3, 3));
    EXPECT_GT(updates, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, AKilledTweenNeverCallsBackUnlessCompleted) {
    auto* go = GameObject::Create("box");
    int completes = 0;
    Tween a = Tweens::MoveLocal(go->transform(), {10, 0, 0}, 1).OnComplete([&] { ++completes; });
    Frames(4);
    a.Kill();
    // Read after the kill: the object must stay wherever the tween had brought it, so no ease has
    // to be known here.
    Vector3 where = go->transform()->localPosition();
    Frames(40);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(go->transform()->localPosition(), where);
    EXPECT_FALSE(a.IsActive());

    Tween b = Tweens::MoveLocal(go->transform(), {0, 5, 0}, 1).OnComplete([&] { ++completes; });
    Frames(2);
    // Killing with true jumps to the end value and calls the completion. The second kill finds the
    // tween already ended, so the count stays at 1.
    b.Kill(true);
    b.Kill(true);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 5, 0));
    Frames(30);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ATweenOnADestroyedObjectEndsSilently) {
    auto* go = GameObject::Create("icon");
    auto* group = go->AddComponent<CanvasGroup>();
    int completes = 0;
    Tweens::Fade(group, 0.0f, 1.0f).OnComplete([&] { ++completes; });
    Frames(2);
    Object::Destroy(go);
    // 1.5 s runs past the 1 s fade, so a completion that was still pending would have come by now.
    Frames(30);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, YoyoLoopsGoBackAndForth) {
    float v = -1;
    int completes = 0;
    // Three loops of 0.5 s run up, down and up again, 1.5 s in all. The completion belongs to the
    // whole run, not to a loop.
    Tweens::Value(0, 1, 0.5f, [&](float x) { v = x; }).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo).OnComplete([&] {
        ++completes;
    });
    Frames(5);  // 0.25: half way up
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    Frames(10);  // 0.75: half way down the second loop
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    // 0.45 s into the 0.5 s way down: 1 - 0.9 = 0.1.
    Frames(4);  // 0.95: near the bottom
    EXPECT_NEAR(v, 0.1f, 1e-4f);
    Frames(20);
    EXPECT_FLOAT_EQ(v, 1.0f);  // three loops end at the top
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, SequencesRunInOrderAndStartFromWhereTheLastEnded) {
    auto* go = GameObject::Create("panel");
    auto* rt = go->AddComponent<RectTransform>();
    auto* img = go->AddComponent<Image>();
    std::vector<std::string> log;
    Sequence s = Tweens::NewSequence();
    // The second move is created while the rect is still at x = 0, yet must start from (100, 0),
    // so a step takes its start value when its turn comes. Join runs the fade beside that move.
    s.Append(Tweens::MoveAnchored(rt, {100, 0}, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { log.push_back("moved"); })
        .Append(Tweens::MoveAnchored(rt, {100, 50}, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Fade(img, 0.0f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .AppendCallback([&] { log.push_back("done"); });
    s.OnComplete([&] { log.push_back("complete"); });
    Frames(5);
    EXPECT_NEAR(rt->anchoredPosition().x, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(img->color().a, 1.0f);
    Frames(10);  // 0.75: second step half way, started from (100, 0)
    EXPECT_NEAR(rt->anchoredPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, 25.0f, 1e-3f);
    EXPECT_NEAR(img->color().a, 0.5f, 1e-3f);
    EXPECT_EQ(log, (std::vector<std::string>{"moved"}));
    // 0.5 for the first move, 0.5 shared by the second move and the fade, 0.25 for the interval;
    // the callbacks add no time.
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    Frames(12);
    EXPECT_EQ(log, (std::vector<std::string>{"moved", "done", "complete"}));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    Tweens::MoveLocal(a->transform(), {1, 0, 0}, 1);
    Tweens::Scale(a->transform(), 2.0f, 1);
    Tweens::MoveLocal(b->transform(), {1, 0, 0}, 1);
    // The transform is the target, so both tweens on a are counted and the one on b is not. No
    // frame has run yet, which is why a is still exactly at the origin below.
    EXPECT_EQ(Tweens::Kill(a->transform()), 2);
    Frames(30);
    EXPECT_EQ(a->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(b->transform()->localPosition(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, RotationTakesTheShortWay) {
    auto* go = GameObject::Create("wheel");
    go->transform()->set_localEulerAngles({0, 0, 350});
    Tweens::RotateLocal(go->transform(), {0, 0, 10}, 1).SetEase(Ease::Linear);
    // Half of the 20 degrees from 350 through 360 to 10 ends at 0; the long way round would be at
    // 180.
    Frames(10);
    EXPECT_NEAR(go->transform()->localEulerAngles().z, 0.0f, 0.01f);
}

}  // namespace
