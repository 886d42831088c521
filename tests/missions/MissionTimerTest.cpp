// The timed mission's countdown: its display, the time help below 5 s, time added by tasks and
// the help, failing at zero, and the end that stops it before the reward.
#include <gtest/gtest.h>

#include "economy/HelpfullAdsManager.h"
#include "platform/core/Exception.h"
#include "platform/scene/Time.h"
#include "tests/missions/MissionFixture.h"

namespace missions_test {
namespace {

using Game::GlobalComponent::HelpfulAds::HelpfullAdsManager;
using Game::GlobalComponent::HelpfulAds::HelpfullAdsType;
using Game::GlobalComponent::HelpfulAds::HelpfulAds;

// A time help that counts the offers the countdown asks for.
class CountingTimeHelp : public HelpfulAds {
public:
    HelpfullAdsType HelpType() const override { return HelpfullAdsType::Time; }
};

// The `timer` read here comes from the MissionTest fixture. Text and visibility are read
// separately because an idle countdown hides the label's whole object as well as emptying its
// text.
class MissionTimerTest : public MissionTest {
public:
    std::string Shown() const { return timer->TimerText->text(); }
    bool TextShown() const { return timer->TimerText->gameObject()->activeSelf(); }
};

TEST_F(MissionTimerTest, TheCountdownShowsMinutesAndSecondsAndHidesWhenIdle) {
    EXPECT_FALSE(TextShown()) << "idle: hidden";
    struct Case {
        float remaining;
        const char* text;
    };
    // The fraction of a second is cut, not rounded: 75.4 gives 01:15 and 59.99 gives 00:59 rather
    // than 01:00. A value just below zero, which the last step can leave, still reads 00:00.
    for (const Case& c : {Case{90.0f, "01:30"}, Case{75.4f, "01:15"}, Case{59.99f, "00:59"}, Case{600.0f, "10:00"}, Case{0.0f, "00:00"},
                          Case{-0.01f, "00:00"}})
        EXPECT_EQ(QwestTimerManager::Format(c.remaining), c.text) << c.remaining;

    GameEventManager* hub = MakeHub([](GameObject*) {});
    auto q = ProbeMission("Timed", 1, 90.0f);
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    EXPECT_TRUE(timer->countdown);
    EXPECT_EQ(timer->currentQwest, q);
    EXPECT_TRUE(TextShown());
    EXPECT_EQ(Shown(), "01:30");
    // 90 - 30.98 leaves about 59.02, which is cut to 00:59. Running a full 31 s would land on the
    // edge between two displayed seconds, where a tiny float error could change the text.
    Run(30.98f);
    EXPECT_EQ(Shown(), "00:59");
    EXPECT_NEAR(timer->currentTimerValue, 59.0f, 0.05f);

    // Paused, the countdown stands still: it counts in physics steps only.
    platform::Time::set_timeScale(0.0f);
    // At time scale zero these 5 s must not count. The tolerance of 0.05 is far below 5, so a
    // countdown that ran on would be noticed.
    Run(5.0f);
    EXPECT_NEAR(timer->currentTimerValue, 59.0f, 0.05f);
    // The scale is set through a static call, not on an object of this test, so it is put back
    // before the test ends.
    platform::Time::set_timeScale(1.0f);
}

TEST_F(MissionTimerTest, AtZeroTheMissionFailsAndIsOfferedAgainAndTheCountdownEnds) {
    GameEventManager* hub = MakeHub([](GameObject*) {});
    // The arguments are the mission's name, its number of tasks and its full time in seconds.
    auto q = ProbeMission("Timed", 2, 3.0f);
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    // The task is fetched while the mission runs, because the check after the failure needs the
    // task that was current at that moment.
    ProbeTask* task = Current(*q);
    Run(2.9f);
    EXPECT_EQ(hub->CurrentTimeQwest, q) << "still running just before zero";
    // 2.9 + 0.2 = 3.1 s in total, so the 3 s limit is crossed within this run.
    Run(0.2f);
    EXPECT_EQ(task->finished, 1) << "the failure cleans up the current task";
    EXPECT_TRUE(hub->ActiveQwests.empty());
    EXPECT_EQ(hub->CurrentTimeQwest, nullptr);
    EXPECT_EQ(QwestNames(hub->availableQwests), (std::vector<std::string>{"Timed"}));
    EXPECT_TRUE(Logged(MessageType::QuestFailed, "Timed title"));
    EXPECT_FALSE(timer->countdown);
    EXPECT_EQ(timer->currentQwest, nullptr);
    EXPECT_FALSE(TextShown());
    EXPECT_EQ(Shown(), "");
}

TEST_F(MissionTimerTest, BelowFiveSecondsTheTimeHelpIsAskedForInEveryStep) {
    GameObject* helpObject = GameObject::Create("Help");
    // The object stays inactive while it is put together, so the manager wakes only when its child
    // with the time help is already there.
    helpObject->SetActive(false);
    auto* help = helpObject->AddComponent<HelpfullAdsManager>();
    Child(helpObject, "Time")->AddComponent<CountingTimeHelp>();
    helpObject->SetActive(true);
    Run(0.1f);

    GameEventManager* hub = MakeHub([](GameObject*) {});
    auto q = ProbeMission("Timed", 1, 6.0f);
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    // 6.0 - 0.9 leaves 5.1 s, just above the threshold; the next 0.2 s brings it to 4.9.
    Run(0.9f);
    EXPECT_EQ(help->PendingOffer(), nullptr) << "above 5 s nothing is asked";
    Run(0.2f);
    ASSERT_NE(help->PendingOffer(), nullptr) << "below 5 s the time help is offered";
    EXPECT_TRUE(help->IsReady);
    // Every later step asks again: the manager decides what to show.
    for (int i = 0; i < 3; ++i) {
        // Clearing the flag by hand makes each step prove itself: only a new request in the
        // following 0.02 s step can set it again.
        help->IsReady = false;
        Run(0.02f);
        EXPECT_TRUE(help->IsReady) << "asked again in step " << i;
    }

    // The help adds a share of the full time and says so.
    timer->AddAdditionalTimeOfProcentMaxTime(0.25f);
    // 6.0 - 0.9 - 0.2 - 3 * 0.02 leaves 4.84 s, and a quarter of the full 6 s adds 1.5. The logged
    // amount is cut to whole seconds, hence "1".
    EXPECT_NEAR(timer->currentTimerValue, 4.84f + 1.5f, 0.1f);
    EXPECT_TRUE(Logged(MessageType::AddQuestTime, "1"));
}

TEST_F(MissionTimerTest, AHelpListWithoutTheTimeHelpCostsTheOfferNotTheCountdown) {
    GameObject* helpObject = GameObject::Create("Help");
    helpObject->AddComponent<HelpfullAdsManager>();
    Run(0.1f);
    GameEventManager* hub = MakeHub([](GameObject*) {});
    // 5.5 s less the first run of 1 s leaves 4.5, shown as 00:04 and already below the help
    // threshold. The 5 s after that pass zero.
    auto q = ProbeMission("Timed", 1, 5.5f);
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    Run(1.0f);
    EXPECT_EQ(Shown(), "00:04") << "the display goes on below 5 s";
    Run(5.0f);
    EXPECT_TRUE(hub->ActiveQwests.empty()) << "and the mission still fails at zero";
}

TEST_F(MissionTimerTest, TasksAddTheirTimeOnceAndTheEndStopsTheCountdownBeforeTheReward) {
    GameEventManager* hub = MakeHub([](GameObject*) {});
    auto q = ProbeMission("Timed", 3, 60.0f);
    // Index 1 is the second of three tasks, so its time is due when the first task is completed,
    // not when the mission starts.
    q->TasksList[1]->AdditionalTimer = 7.9f;
    q->Rewards.MoneyReward = 100;
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    Run(10.0f);
    // The value is read here instead of assuming 50, so rounding over the 10 s run does not enter
    // the tight comparison below.
    const float before = timer->currentTimerValue;
    Current(*q)->PointReachedEvent(Vector3(), Current(*q));
    EXPECT_NEAR(timer->currentTimerValue, before + 7.9f, 1e-3f) << "added once, when the task becomes current";
    // The time help takes its share from the full time, so time added by a task must not enlarge
    // that base.
    EXPECT_NEAR(timer->maxTimerValue, 60.0f, 1e-6f) << "the full time stays";
    EXPECT_TRUE(Logged(MessageType::AddQuestTime, "7"));
    Current(*q)->PointReachedEvent(Vector3(), Current(*q));
    EXPECT_NEAR(timer->currentTimerValue, before + 7.9f, 1e-3f) << "a task without extra time adds nothing";

    // The money arrives after the countdown has stopped.
    bool countingAtPay = true;
    // The listener records whether the countdown was running at the moment the money changed. Its
    // flag starts as true, so the test also fails if the listener is not called at all.
    info->AddOnValueChangedEvent(PlayerInfoType::Money,
                                 PlayerInfoManager::OnInfoValueChanged([&](int) { countingAtPay = timer->countdown; }));
    // This completes the third and last task, which ends the mission and pays the reward.
    Current(*q)->PointReachedEvent(Vector3(), Current(*q));
    EXPECT_EQ(PlayerInfoManager::Money(), 100);
    EXPECT_FALSE(countingAtPay);
    EXPECT_EQ(hub->CurrentTimeQwest, nullptr);
    EXPECT_TRUE(QwestProfile::QwestStatus().ContainsKey("Timed"));
}

TEST_F(MissionTimerTest, ATimedMissionWithoutACountdownNamesWhatIsMissing) {
    // The countdown has to be gone at once, since Init looks for it in the very next calls without
    // a step in between.
    platform::Object::DestroyImmediate(timer->gameObject());
    auto q = ProbeMission("Timed", 1, 10.0f);
    try {
        q->Init();
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "Qwest Timer Manager not found!");
    }
}

}  // namespace
}  // namespace missions_test
