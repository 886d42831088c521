// The mission hub: offers from the completed set, the dispatch of the game events (the timed
// filter, tasks against achievements), the order of a mission's ending, failing, the follow-ups,
// the guards of a mission without tasks, and missions freed with their scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/BaseProfile.h"
#include "missions/QwestProfileList.h"
#include "tests/missions/MissionFixture.h"

using namespace missions_test;

namespace {

// The order is kept, so comparing the result checks the order of the offers as well as their
// names.
std::vector<std::string> Names(const std::vector<std::shared_ptr<Qwest>>& list) {
    std::vector<std::string> out;
    for (const auto& q : list) out.push_back(q->Name);
    return out;
}

// A chain: A (follow-ups B, then C under B), and D on its own.
void Chain(GameObject* container) {
    // Nesting is what makes a follow-up: B sits under A's object and C under B's. Each point has
    // its own x, so a position tells which mission it belongs to.
    QwestNode* a = MissionTest::MissionNode(container, "A", Vector3(1, 0, 0));
    QwestNode* b = MissionTest::MissionNode(a->gameObject(), "B", Vector3(2, 0, 0));
    MissionTest::MissionNode(b->gameObject(), "C", Vector3(3, 0, 0));
    MissionTest::MissionNode(container, "D", Vector3(4, 0, 0));
}

}  // namespace

// Runs the same tree against several stored sets of completed missions, with a new hub for each. A
// mission is offered when it is not in the set itself and has either no parent or a completed one.
// Just the direct parent counts, which is why C is offered with B stored and A not.
TEST_F(MissionTest, TheHubOffersWhatIsNotCompletedAndWhoseParentIs) {
    struct Case {
        std::vector<const char*> completed;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {{}, {"A", "D"}},
        {{"A"}, {"B", "D"}},
        {{"A", "B"}, {"C", "D"}},
        {{"A", "B", "C", "D"}, {}},
        // A follow-up completed itself is not offered again even when its parent is completed.
        {{"A", "B", "C"}, {"D"}},
        // Only the stored set counts: a follow-up of a completed mission is offered.
        {{"B"}, {"A", "C", "D"}},
    };
    for (const Case& c : cases) {
        platform::Dictionary<std::string, bool> done;
        for (const char* n : c.completed) done[n] = true;
        // Stored before the hub is made, because the hub works out its offers while it registers.
        QwestProfile::set_QwestStatus(done);
        GameEventManager* hub = MakeHub(Chain);
        // The full list does not depend on progress. It follows the tree downwards first: A, its
        // follow-up B, B's follow-up C, and then D.
        EXPECT_EQ(Names(hub->allQwests), (std::vector<std::string>{"A", "B", "C", "D"}));
        EXPECT_EQ(Names(hub->availableQwests), c.offered) << c.completed.size() << " completed";
        // Every offer has its start marker, placed at the mission's start with its radius.
        for (const auto& q : hub->availableQwests) {
            QwestStart* marker = hub->StartMarkerOf(*q);
            ASSERT_NE(marker, nullptr) << q->Name;
            EXPECT_EQ(marker->transform()->position(), q->StartPosition);
            // The radius is added to a base size of one, so a radius of 0 gives a scale of 1 and a
            // radius of 2 gives 3.
            EXPECT_EQ(marker->transform()->localScale(), Vector3(1, 1, 1) * (q->AdditionalStartPointRadius + 1.0f));
        }
        // The hub goes at the end of each round, so that the next case does not run beside the hub
        // and markers of this one.
        platform::Object::DestroyImmediate(hub->gameObject());
    }
}

TEST_F(MissionTest, TheMissionDataSharesFollowUpsParentsAndTasksWithTheList) {
    GameEventManager* hub = MakeHub(Chain);
    ASSERT_EQ(hub->allQwests.size(), 4u);
    const auto& a = hub->allQwests[0];
    const auto& b = hub->allQwests[1];
    ASSERT_EQ(a->QwestTree.size(), 1u);
    // Compares pointers, not contents: a copy of B with equal fields would fail here. Progress
    // made on one would otherwise be missing from the other.
    EXPECT_EQ(a->QwestTree[0], b) << "the follow-up read back is the list's entry";
    EXPECT_EQ(b->Parent(), a);
    // Entry 3 is D, which lies directly in the container and so has no parent.
    EXPECT_EQ(hub->allQwests[3]->Parent(), nullptr);
    auto* reach = dynamic_cast<ReachPointTask*>(a->TasksList.at(0).get());
    ASSERT_NE(reach, nullptr) << "the task keeps its kind";
    EXPECT_EQ(reach->PointPosition, Vector3(1, 0, 0));
    EXPECT_EQ(reach->TaskText, "Go");
}

// Fires the same kill once before and once after the timed mission starts. The plain mission hears
// the first, the timed one the second, and the achievement both.
TEST_F(MissionTest, WhileATimedMissionRunsOnlyItsTaskHearsEventsAndAchievementsStillDo) {
    ProbeAchievement* achievement = nullptr;
    GameEventManager* hub = MakeHub([](GameObject*) {}, [&](GameObject* go) {
        achievement = go->AddComponent<ProbeAchievement>();
        achievement->achievementName = "Probe";
    });
    ASSERT_EQ(hub->activeAchievements.size(), 1u);
    auto plain = ProbeMission("Plain", 1);
    auto timed = ProbeMission("Timed", 1, 60.0f);
    // A mission made in code is not part of the hub's tree, so it has to be offered by hand before
    // it can be started.
    hub->PlaceQuestOnMap(plain);
    hub->PlaceQuestOnMap(timed);
    hub->StartQwest(plain);
    hub->Event.NpcKilledEvent(Vector3(), Faction::Gang, nullptr, nullptr);
    hub->StartQwest(timed);
    EXPECT_EQ(hub->CurrentTimeQwest, timed);
    hub->Event.NpcKilledEvent(Vector3(), Faction::Gang, nullptr, nullptr);
    EXPECT_EQ(Current(*plain)->heard, (std::vector<std::string>{"NpcKilled"}));
    EXPECT_EQ(Current(*timed)->heard, (std::vector<std::string>{"NpcKilled"}));
    EXPECT_EQ(achievement->heard, (std::vector<std::string>{"NpcKilled", "NpcKilled"}));

    // Purchases: the shop event reaches achievements only, the item event tasks only.
    hub->Event.GetShopEvent();
    hub->Event.BuyItemEvent(nullptr);
    // The list has no "GetShop", which shows that the shop event passed the tasks by although the
    // probe would have noted it.
    EXPECT_EQ(Current(*timed)->heard, (std::vector<std::string>{"NpcKilled", "BuyItem"}));
    EXPECT_EQ(achievement->heard.back(), "GetShop");

    // No other mission starts while the timed one runs.
    auto third = ProbeMission("Third", 1);
    // Offered first, so that the refusal below comes from the running timed mission and not from a
    // missing offer.
    hub->PlaceQuestOnMap(third);
    hub->StartQwest(third);
    EXPECT_EQ(Names(hub->ActiveQwests), (std::vector<std::string>{"Plain", "Timed"}));

    // Resolving the plain mission meanwhile pays it but leaves it active and unrecorded.
    plain->Rewards.MoneyReward = 40;
    // Moving to no task is how a mission ends, so this takes the ordinary ending while the timed
    // mission is still running.
    plain->MoveToTask(nullptr);
    EXPECT_EQ(PlayerInfoManager::Money(), 40);
    EXPECT_EQ(Names(hub->ActiveQwests), (std::vector<std::string>{"Plain", "Timed"}));
    EXPECT_FALSE(QwestProfile::QwestStatus().ContainsKey("Plain"));
}

TEST_F(MissionTest, TasksHearADeathAsNoneAndAchievementsHearItsCause) {
    ProbeAchievement* achievement = nullptr;
    GameEventManager* hub = MakeHub([](GameObject*) {}, [&](GameObject* go) {
        achievement = go->AddComponent<ProbeAchievement>();
        achievement->achievementName = "Probe";
    });
    auto q = ProbeMission("Q", 1);
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    // One event is fired, but its cause is replaced on the way to the tasks: they get None, while
    // the achievement gets Falling.
    hub->Event.PlayerDeadEvent(SuicideAchievment::DethType::Falling);
    EXPECT_EQ(Current(*q)->deaths, (std::vector<SuicideAchievment::DethType>{SuicideAchievment::DethType::None}));
    EXPECT_EQ(achievement->deaths, (std::vector<SuicideAchievment::DethType>{SuicideAchievment::DethType::Falling}));
}

TEST_F(MissionTest, TheEndingLogsThenPaysThenRecordsAndOffersTheFollowUps) {
    GameEventManager* hub = MakeHub(Chain);
    std::shared_ptr<Qwest> a = hub->Find("A");
    a->Rewards.MoneyReward = 300;
    // When the money arrives the end was told and the mission is not yet recorded.
    bool loggedBeforePay = false, recordedBeforePay = true;
    // The listener runs inside the payment, so it sees the state at that very moment. Both flags
    // start at the opposite of what is expected, so the test also fails if the listener is not
    // called at all.
    info->AddOnValueChangedEvent(PlayerInfoType::Money, PlayerInfoManager::OnInfoValueChanged([&](int) {
        loggedBeforePay = Logged(MessageType::QuestFinished, "A title");
        recordedBeforePay = QwestProfile::QwestStatus().ContainsKey("A");
    }));
    hub->StartQwest(a);
    EXPECT_TRUE(Logged(MessageType::QuestStart, "A title"));
    EXPECT_EQ(hub->MarkedQwest, a);
    ASSERT_NE(a->GetQwestTarget(), nullptr) << "the reach task's point is its target";
    auto* reach = dynamic_cast<ReachPointTask*>(a->GetCurrentTask());
    ASSERT_NE(reach, nullptr);
    ASSERT_NE(reach->Point(), nullptr);
    EXPECT_EQ(reach->Point()->transform()->position(), Vector3(1, 0, 0));

    // A point of another task is ignored; its own point ends the mission.
    hub->Event.PointReachedEvent(Vector3(), nullptr);
    // The event carried no task, so the mission stays where it is. What counts is the task passed
    // with the event, and the next call names the right one.
    EXPECT_EQ(a->GetCurrentTask(), reach);
    hub->Event.PointReachedEvent(Vector3(1, 0, 0), reach);
    EXPECT_EQ(PlayerInfoManager::Money(), 300);
    EXPECT_TRUE(loggedBeforePay);
    EXPECT_FALSE(recordedBeforePay);
    EXPECT_TRUE(QwestProfile::QwestStatus().ContainsKey("A"));
    EXPECT_TRUE(hub->ActiveQwests.empty());
    EXPECT_EQ(hub->MarkedQwest, nullptr);
    // D comes first because it was on offer all along; B is added at the end when A is recorded.
    EXPECT_EQ(Names(hub->availableQwests), (std::vector<std::string>{"D", "B"}));
    EXPECT_NE(hub->StartMarkerOf(*hub->Find("B")), nullptr);
}

// Starts two missions and fails them one after the other. The mission started last is the marked
// one; when it fails the mark passes to the mission still active, and with none left it is
// cleared. A failed mission returns to the offers and can be started again from the beginning.
TEST_F(MissionTest, FailingTheMarkedMissionMarksTheFirstOtherAndOffersItAgain) {
    GameEventManager* hub = MakeHub([](GameObject*) {});
    auto first = ProbeMission("First", 2);
    auto second = ProbeMission("Second", 1);
    hub->PlaceQuestOnMap(first);
    hub->PlaceQuestOnMap(second);
    hub->StartQwest(first);
    hub->StartQwest(second);
    EXPECT_EQ(hub->MarkedQwest, second);
    // Held from before the failure, so the count read below belongs to the task that was running,
    // whatever the mission's current task is by then.
    ProbeTask* task = Current(*second);
    hub->QwestFailed(second);
    EXPECT_EQ(task->finished, 1) << "the current task cleans up";
    EXPECT_EQ(hub->MarkedQwest, first);
    EXPECT_EQ(Names(hub->availableQwests), (std::vector<std::string>{"Second"}));
    EXPECT_NE(hub->StartMarkerOf(*second), nullptr);
    EXPECT_TRUE(Logged(MessageType::QuestFailed, "Second title"));
    hub->QwestFailed(second);  // not active: ignored
    // The second call must not offer the mission twice: the count stays at 1.
    EXPECT_EQ(hub->availableQwests.size(), 1u);
    // The last one failed leaves nothing marked; restarted, it begins at its first task.
    Current(*first)->PointReachedEvent(Vector3(), Current(*first));
    // Moved on to its second task first, since otherwise the restart below could not show that
    // progress is dropped.
    EXPECT_EQ(Current(*first)->TaskText, "step 1");
    hub->QwestFailed(first);
    EXPECT_EQ(hub->MarkedQwest, nullptr);
    hub->StartQwest(first);
    EXPECT_EQ(Current(*first)->TaskText, "step 0");
}

TEST_F(MissionTest, AStepBackWithNoPreviousTaskEndsTheMissionWithItsReward) {
    GameEventManager* hub = MakeHub([](GameObject*) {});
    auto q = ProbeMission("Q", 2);
    q->Rewards.MoneyReward = 25;
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    // The mission stands at "step 0", whose previous task is null. Moving there counts as the
    // ordinary ending, so the reward is paid and the name recorded although "step 1" was not
    // played.
    Current(*q)->StepBack();
    EXPECT_EQ(PlayerInfoManager::Money(), 25);
    EXPECT_TRUE(QwestProfile::QwestStatus().ContainsKey("Q"));
}

TEST_F(MissionTest, ARepeatableMissionIsOfferedAgainAndNeverRecorded) {
    GameEventManager* hub = MakeHub([](GameObject*) {});
    auto q = ProbeMission("Again", 1);
    q->RepeatableQuest = true;
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    // The mission reaches its ordinary ending, yet it goes back on offer and leaves no trace in
    // the profile; a stored name would keep it from being offered by the next hub.
    q->MoveToTask(nullptr);
    EXPECT_EQ(Names(hub->availableQwests), (std::vector<std::string>{"Again"}));
    EXPECT_FALSE(QwestProfile::QwestStatus().ContainsKey("Again"));
}

// Ending the first mission stores its name and then offers the follow-up, and that offer clears
// the progress. The order matters: the name has already been written, so it is wiped with the
// rest.
TEST_F(MissionTest, OfferingStealACar2WipesTheStoredProgressTheNameJustStoredIncluded) {
    GameEventManager* hub = MakeHub([](GameObject* c) {
        QwestNode* one = MissionNode(c, "Steal a car 1");
        MissionNode(one->gameObject(), "Steal a car 2");
    });
    // Set away from its default of true, so that the check at the end can tell a wiped setting
    // from one left alone.
    QwestProfile::set_QwestArrow(false);
    auto one = hub->Find("Steal a car 1");
    hub->StartQwest(one);
    one->MoveToTask(nullptr);
    EXPECT_EQ(Names(hub->availableQwests), (std::vector<std::string>{"Steal a car 2"}));
    EXPECT_FALSE(BaseProfile::HasKey("QwestStatus"));
    EXPECT_TRUE(QwestProfile::QwestStatus().empty());
    EXPECT_TRUE(QwestProfile::QwestArrow()) << "the arrow setting is back to its default";
}

// Takes a mission with an empty task list through starting, reporting and failing. Starting it
// does not complete it: it remains active, and so the failure can put it back on offer.
TEST_F(MissionTest, AMissionWithoutTasksStartsAndReportsWithoutReadingPastItsList) {
    GameEventManager* hub = MakeHub([](GameObject*) {});
    auto empty = std::make_shared<Qwest>();
    empty->Name = "Empty";
    empty->QwestTitle = "Nothing";
    hub->PlaceQuestOnMap(empty);
    hub->StartQwest(empty);
    EXPECT_EQ(empty->GetCurrentTask(), nullptr);
    // The status is the title, a colon and a space, then the current task's text, which is empty
    // here.
    EXPECT_EQ(empty->GetQwestStatus(), "Nothing: ");
    EXPECT_EQ(empty->GetQwestTarget(), nullptr);
    hub->QwestFailed(empty);
    EXPECT_EQ(Names(hub->availableQwests), (std::vector<std::string>{"Empty"}));
}

TEST_F(MissionTest, AMiniMapMarkNumberPastTheListHasNoMark) {
    GameObject* marks = GameObject::Create("Marks");
    GameObject* only = Child(marks, "Mark 0");
    GameEventManager* hub = MakeHub([](GameObject*) {});
    hub->MapMarksListTransform = marks->transform();
    // With a single mark in the list, 0 is the one valid number: 1 is just past the end, 7 is far
    // past it and -3 lies before it.
    for (int id : {1, 7, -3}) {
        Qwest q;
        q.MMMarkId = id;
        hub->ToggleQwestMark(q, true);
        EXPECT_EQ(q.MarkForMiniMap.get(), nullptr) << id;
    }
    Qwest q;
    q.MMMarkId = 0;
    q.StartPosition = Vector3(5, 0, 5);
    // Hidden beforehand, so that finding it active afterwards is the work of the call.
    only->SetActive(false);
    hub->ToggleQwestMark(q, true);
    EXPECT_EQ(q.MarkForMiniMap.get(), only->transform());
    EXPECT_TRUE(only->activeSelf());
    EXPECT_EQ(only->transform()->position(), Vector3(5, 0, 5));
    hub->ToggleQwestMark(q, false);
    EXPECT_FALSE(only->activeSelf());
}

// Tasks that point at each other would keep themselves alive if both links owned their target, and
// so would a mission and its follow-up. The test holds weak pointers to two missions and two tasks
// and expects all of them to expire with the scene.
TEST_F(MissionTest, MissionsAndTasksAreFreedWithTheHub) {
    // A's two tasks link to each other both ways; B follows A.
    GameEventManager* hub = MakeHub([](GameObject* c) {
        QwestNode* a = MissionNode(c, "A");
        GameObject* second = Child(a->gameObject(), "Back");
        auto* back = second->AddComponent<ReachPointTaskNode>();
        // Child 0 is the reach task that MissionNode has already added; the new "Back" object
        // comes after it.
        auto* first = a->transform()->GetChild(0)->gameObject()->GetComponent<ReachPointTaskNode>();
        first->NextTask = back;
        back->PrevTask = first;
        MissionNode(a->gameObject(), "B");
    });
    // Weak on purpose: a shared pointer kept in this test would itself hold the mission past the
    // reset. The locks below last just for their own statement.
    std::weak_ptr<Qwest> a = hub->Find("A"), b = hub->Find("B");
    ASSERT_EQ(a.lock()->TasksList.size(), 2u);
    std::weak_ptr<BaseTask> task = a.lock()->TasksList[0], other = a.lock()->TasksList[1];
    EXPECT_EQ(task.lock()->Next(), other.lock());
    EXPECT_EQ(other.lock()->Prev(), task.lock());
    // Started so that the hub's active list and the task's point in the world are also in play
    // when the scene ends.
    hub->StartQwest(a.lock());
    // The scene ends: every object goes, the hub and the pool's points with it.
    engine().Reset();
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());
    EXPECT_TRUE(task.expired());
    EXPECT_TRUE(other.expired());
}

TEST_F(MissionTest, CompletedMissionsAreRememberedByTheNextScene) {
    {
        GameEventManager* hub = MakeHub(Chain);
        auto a = hub->Find("A");
        hub->StartQwest(a);
        a->MoveToTask(nullptr);
        // Takes the first hub away before the second is made. The inner block also lets go of the
        // mission, so nothing but the stored profile carries over.
        platform::Object::DestroyImmediate(hub->gameObject());
    }
    platform::SettingsStore::Save();
    GameEventManager* again = MakeHub(Chain);
    // The new hub builds its offers in tree order, so B stands before D. In a hub that was running
    // when A ended, the order is D and then B.
    EXPECT_EQ(Names(again->availableQwests), (std::vector<std::string>{"B", "D"}));
}
