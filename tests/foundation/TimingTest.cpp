// Throttled updates, the main-thread queue and the one-frame physics-step counter.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/TestSupport.h"
#include "foundation/MainThreadExecuter.h"
#include "foundation/OneFrameFixedUpdate.h"
#include "foundation/SlowUpdateProc.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Scene.h"

using platform::GameObject;

namespace {

// Drives a timer from its physics step and records the step numbers at which it fired.
class TimerOwner : public platform::GameBehaviour {
public:
    // Must run before the first physics step, because FixedUpdate uses proc without a null check.
    // The callback captures this, and the component owns the timer, so the two end together.
    void Setup(float period) {
        proc = std::make_unique<SlowUpdateProc>(
            [this] {
                // Recorded before the possible throw, so a firing that fails still shows up in
                // fired.
                fired.push_back(step);
                deltas.push_back(proc->DeltaTime());
                if (throwsLeft > 0) {
                    --throwsLeft;
                    throw std::runtime_error("callback failed");
                }
            },
            period);
    }
    void FixedUpdate() override {
        // Counted before the timer is asked, so a firing on the very first step is recorded as 1.
        ++step;
        proc->ProceedOnFixedUpdate();
    }
    std::unique_ptr<SlowUpdateProc> proc;
    std::vector<long> fired;
    std::vector<float> deltas;
    long step = 0;
    int throwsLeft = 0;
};

class SlowUpdateTest : public testing_support::EngineTest {
protected:
    TimerOwner* MakeTimer(float period) {
        auto* owner = GameObject::Create("Timer")->AddComponent<TimerOwner>();
        owner->Setup(period);
        return owner;
    }
    // One physics step per frame at 0.02 s.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Frame(0.02f);
    }
};

TEST_F(SlowUpdateTest, PeriodOfThirtyStepsFiresFirstThenEveryThirtiethWithoutDrift) {
    TimerOwner* t = MakeTimer(0.6f);
    // At 0.02 s a step, 0.6 s is 30 steps, so firings are due at 1, 31, 61 and so on up to 30001.
    // That makes 1001, and the check for 1000 leaves room for the last one slipping by a step.
    Steps(30 * 1000 + 1);
    ASSERT_GE(t->fired.size(), 1000u);
    EXPECT_EQ(t->fired.front(), 1);
    for (size_t k = 1; k < t->fired.size(); ++k) {
        long gap = t->fired[k] - t->fired[k - 1];
        // Rounding in the float countdown may push a single firing one step late, hence 31. The
        // next check compares with the ideal step number, so such slips cannot add up: firing 1000
        // must still be within one step of 30001.
        EXPECT_TRUE(gap == 30 || gap == 31) << "gap " << gap << " before firing " << k;
        EXPECT_LE(std::labs(t->fired[k] - (1 + 30 * static_cast<long>(k))), 1) << "firing " << k;
    }
}

TEST_F(SlowUpdateTest, DeltaTimeCountsThePeriodAndTheOvershoot) {
    TimerOwner* t = MakeTimer(0.05f);  // 2.5 steps: the second firing is at step 4
    Steps(4);
    ASSERT_EQ(t->fired, (std::vector<long>{1, 4}));
    EXPECT_FLOAT_EQ(t->deltas[0], 0.05f);
    // Two steps after the first firing make 0.04 s, short of 0.05; the third makes 0.06 and fires.
    // The reported time is the period plus the 0.01 s by which it was overshot.
    EXPECT_NEAR(t->deltas[1], 0.06f, 1e-5f);  // 3 steps since the first firing
}

TEST_F(SlowUpdateTest, ChangedPeriodTakesEffectAfterTheRunningCountdown) {
    TimerOwner* t = MakeTimer(2.0f);
    Steps(1);
    // Set while the countdown of 2 s, or 100 steps, is running. The second firing therefore stays
    // near step 101, and only the later gaps shrink to 0.5 s, or 25 steps.
    t->proc->set_UpdateTime(0.5f);
    Steps(200);
    ASSERT_GE(t->fired.size(), 4u);
    EXPECT_EQ(t->fired[0], 1);
    EXPECT_NEAR(t->fired[1], 101, 1);  // the old 2 s countdown runs out first
    EXPECT_NEAR(t->fired[2] - t->fired[1], 25, 1);
    EXPECT_NEAR(t->fired[3] - t->fired[2], 25, 1);
}

TEST_F(SlowUpdateTest, PeriodZeroFiresOnEveryCall) {
    TimerOwner* t = MakeTimer(0.0f);
    Steps(7);
    EXPECT_EQ(t->fired, (std::vector<long>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(SlowUpdateTest, ThrowingCallbackFiresAgainOnTheNextStep) {
    TimerOwner* t = MakeTimer(1.0f);
    t->throwsLeft = 1;
    Steps(3);
    // A callback that returned normally would next fire at step 51. The failed one does not start
    // a new countdown, so the timer is still due at step 2.
    EXPECT_EQ(t->fired, (std::vector<long>{1, 2}));
    // The two log types are added up, so either one will do, but the failure must be reported
    // exactly once.
    EXPECT_EQ(log.Count(platform::LogType::Error) + log.Count(platform::LogType::Exception), 1u);
}

TEST_F(SlowUpdateTest, NothingFiresWhileTimeIsStopped) {
    TimerOwner* t = MakeTimer(0.1f);
    Steps(1);
    // The period is five steps and one firing has happened. If the fifty frames at scale zero
    // counted, the timer would fire again before the scale is restored.
    platform::Time::set_timeScale(0.0f);
    Steps(50);
    platform::Time::set_timeScale(1.0f);
    EXPECT_EQ(t->fired.size(), 1u);
    Steps(5);
    EXPECT_EQ(t->fired.size(), 2u);  // the countdown resumes where it was
}

class MainThreadTest : public testing_support::EngineTest {};

TEST_F(MainThreadTest, TwelveCallbacksRunFiveFiveAndTwoInOrder) {
    auto* exec = GameObject::Create("Exec")->AddComponent<MainThreadExecuter>();
    ASSERT_EQ(MainThreadExecuter::Instance(), exec);
    std::vector<int> ran;
    // The default limit is five callbacks a frame, so twelve drain as 5, 5 and 2, and the fourth
    // frame finds the queue empty.
    for (int i = 0; i < 12; ++i) exec->Run([&ran, i] { ran.push_back(i); });
    std::vector<size_t> perFrame;
    for (int f = 0; f < 4; ++f) {
        size_t before = ran.size();
        Frame();
        perFrame.push_back(ran.size() - before);
    }
    EXPECT_EQ(perFrame, (std::vector<size_t>{5, 5, 2, 0}));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(MainThreadTest, ThrowingCallbackLeavesTheRestForTheNextFrame) {
    auto* exec = GameObject::Create("Exec")->AddComponent<MainThreadExecuter>();
    int ran = 0;
    exec->Run([&] { ++ran; });
    exec->Run([] { throw std::runtime_error("boom"); });
    exec->Run([&] { ++ran; });
    Frame();
    EXPECT_EQ(ran, 1);
    // The throwing callback has already left the queue, so it is not tried again. It ends this
    // frame's batch, and only the third callback is still waiting.
    EXPECT_EQ(exec->PendingCount(), 1u);
    Frame();
    EXPECT_EQ(ran, 2);
}

TEST_F(MainThreadTest, CallbacksFromOtherThreadsAllRunOnceOnTheMainThread) {
    auto* exec = GameObject::Create("Exec")->AddComponent<MainThreadExecuter>();
    exec->RunsPerFrame = 1000;
    const std::thread::id main = std::this_thread::get_id();
    // A plain int is enough as long as the callbacks run on the main thread, which also reads it.
    // offMain is atomic because it would be raised from another thread if that rule were broken.
    int ran = 0;
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                exec->Run([&] {
                    ++ran;
                    if (std::this_thread::get_id() != main) ++offMain;
                });
        });
    for (int f = 0; f < 5; ++f) Frame();  // draining while the threads still queue
    for (auto& th : threads) th.join();
    // The threads are joined, so nothing more is queued. At most 2000 callbacks can be left, which
    // two frames of 1000 clear; the third is spare.
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(ran, 2000);
    EXPECT_EQ(offMain.load(), 0);
}

TEST_F(MainThreadTest, SecondExecuterFromALaterSceneRemovesItselfAndTheFirstKeepsItsQueue) {
    platform::SceneManager::RegisterScene("ExecOne", [] { GameObject::Create("Exec")->AddComponent<MainThreadExecuter>(); });
    platform::SceneManager::RegisterScene("ExecTwo", [] { GameObject::Create("Exec2")->AddComponent<MainThreadExecuter>(); });
    platform::SceneManager::LoadScene("ExecOne");
    MainThreadExecuter* first = MainThreadExecuter::Instance();
    ASSERT_NE(first, nullptr);
    first->RunsPerFrame = 0;  // hold the queue
    int ran = 0;
    // This callback must outlive the scene change, so the count at the end shows that the first
    // executer and its queue were kept.
    first->Run([&] { ++ran; });
    platform::SceneManager::LoadScene("ExecTwo");
    // Gives the second executer's object a frame to disappear before it is searched for by name.
    Frame();
    EXPECT_EQ(MainThreadExecuter::Instance(), first);
    EXPECT_EQ(GameObject::Find("Exec2"), nullptr);
    EXPECT_EQ(first->PendingCount(), 1u);
    first->RunsPerFrame = 5;
    Frame();
    EXPECT_EQ(ran, 1);
}

class OneFrameTest : public testing_support::EngineTest {};

TEST_F(OneFrameTest, CountsPhysicsStepsWithinOneRenderedFrame) {
    OneFrameFixedUpdate f;
    Frame();
    // The first call in a new frame answers false and starts the count at 1; the two calls after
    // it answer true and bring it to 3.
    EXPECT_FALSE(f.IsSameFrameCountFrame());
    EXPECT_TRUE(f.IsSameFrameCountFrame());
    EXPECT_TRUE(f.IsSameFrameCountFrame());
    EXPECT_EQ(f.FixedCounts(), 3);
    EXPECT_TRUE(f.IsSameFrame());
    EXPECT_EQ(f.FixedCounts(), 3);  // the plain test does not count
    Frame();
    EXPECT_FALSE(f.IsSameFrame());
    // In a new frame the plain test answers false as well, and the count reads 1 again, so the
    // counting call that follows brings it to 2.
    EXPECT_EQ(f.FixedCounts(), 1);
    EXPECT_TRUE(f.IsSameFrameCountFrame());
    EXPECT_EQ(f.FixedCounts(), 2);
}

}  // namespace
