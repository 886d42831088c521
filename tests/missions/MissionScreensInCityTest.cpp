// The missions' screens in the generated city: the timed transfer runs out and fails, is taken
// again, cancelled from the mission panel, taken a third time and finished with its complete
// panel; the countdown, the dialogs, the arrow and the marks follow it all the way.
#include <gtest/gtest.h>

#include <string>

#include "frontend/MissionScreens.h"
#include "frontend/UIMarkManager.h"
#include "missions/DialogManager.h"
#include "missions/GameEventManager.h"
#include "missions/QwestCompletePanel.h"
#include "missions/QwestPanel.h"
#include "missions/QwestTimerManager.h"
#include "missions/TravelTasks.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/ui/Selectable.h"
#include "player/PlayerInfoManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/PlayerFixture.h"

using namespace Game::GlobalComponent::Qwest;
using Game::DialogSystem::DialogManager;
using platform::InputEvents;
using platform::KeyCode;

namespace {

// Fixture that loads the whole game play scene from a profile in which "Tasko" is already
// completed. SetUp fetches the hub, the mission and the screens once, and the tests then read and
// drive those same objects. Start() takes the mission and clears its opening dialogs, so a test
// that calls it goes on with the game running.
class MissionScreensInCityTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The first mission is behind the player: the timed transfer is offered.
        platform::Dictionary<std::string, bool> done;
        done["Tasko"] = true;
        // The status has to be in the profile before the scene loads. The marker check further
        // down confirms that this start state does offer the transfer.
        QwestProfile::set_QwestStatus(done);
        // A fatal failure inside LoadGamePlay returns from that function alone. The macro makes
        // SetUp stop as well, before it reaches for objects of a scene that did not load.
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(1.0f);
        testing_support::WithoutHelpOffers();
        hub = GameEventManager::Instance();
        ASSERT_NE(hub, nullptr);
        transfer = hub->Find("Transfer");
        ASSERT_NE(transfer, nullptr);
        ASSERT_NE(hub->StartMarkerOf(*transfer), nullptr);
        timer = QwestTimerManager::InstanceOrNull();
        dialogs = DialogManager::InstanceOrNull();
        marks = UIMarkManager::Instance();
        panel = QwestCompletePanel::InstanceOrNull();
        arrow = DirectionArrow::Instance();
        // One check for all five pointers, since the test body uses them without testing them
        // again.
        ASSERT_TRUE(timer && dialogs && marks && panel && arrow) << "the scene holds the missions' screens";
    }
    // A test that stops at a failed ASSERT can leave a key down or the game paused by a dialog.
    // Both are global state, so they are put back here before the base class tears down.
    void TearDown() override {
        InputEvents::Reset();
        platform::Time::set_timeScale(1.0f);
        PlayerTest::TearDown();
    }
    // Down and up fall in separate frames, so the game sees the key held for one frame and
    // released in the next. The second frame also lets the reaction to the press take effect.
    void Tap(KeyCode key) {
        InputEvents::KeyDown(key);
        Frame();
        InputEvents::KeyUp(key);
        Frame();
    }
    // Space through the dialogs on screen; the number gone through.
    int SkipDialogs() {
        // Counts dialogs, not taps: a tap that leaves the same dialog on screen adds nothing. The
        // limit of 100 taps keeps a dialog that never closes from hanging the test.
        int seen = 0;
        for (int i = 0; i < 100 && dialogs->IsShowing(); ++i) {
            EXPECT_EQ(platform::Time::timeScale(), 0.0f) << "a dialog holds the game";
            const auto shown = dialogs->currentDialog;
            Tap(KeyCode::Space);
            if (dialogs->currentDialog != shown) ++seen;
        }
        return seen;
    }
    // Starts the mission through the hub without walking to its marker. The mission must be on
    // offer again before each call, which the checks after the failure and after the cancel
    // establish.
    void Start() {
        hub->StartQwest(transfer);
        ASSERT_EQ(hub->CurrentTimeQwest, transfer);
        // Read before the dialogs are skipped, because skipping runs frames and the later check
        // wants the very first text of the countdown.
        shownAtStart = timer->TimerText->text();
        EXPECT_GE(SkipDialogs(), 1) << "the mission opens with its dialog";
    }
    // A missing label counts as not shown, and activeInHierarchy also catches a label that is
    // itself active under an inactive parent.
    bool TimerShown() const { return timer->TimerText && timer->TimerText->gameObject()->activeInHierarchy(); }

    GameEventManager* hub = nullptr;
    std::shared_ptr<Qwest> transfer;
    QwestTimerManager* timer = nullptr;
    DialogManager* dialogs = nullptr;
    UIMarkManager* marks = nullptr;
    QwestCompletePanel* panel = nullptr;
    DirectionArrow* arrow = nullptr;
    std::string shownAtStart;
};

}  // namespace

TEST_F(MissionScreensInCityTest, ATimedMissionRunsOutIsCancelledAndIsFinishedWithItsCompletePanel) {
    EXPECT_FALSE(TimerShown());
    EXPECT_FALSE(arrow->gameObject()->activeSelf()) << "no target: no arrow";

    // The start: the countdown, the arrow and the static mark on the first point.
    Start();
    EXPECT_TRUE(TimerShown());
    EXPECT_EQ(shownAtStart, "00:40");
    Run(1.0f);
    EXPECT_EQ(timer->TimerText->text(), "00:38") << "counting down (39.0 s shows 00:38 once it is below 39)";
    platform::Transform* target = transfer->GetQwestTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(arrow->gameObject()->activeSelf());
    EXPECT_EQ(marks->TargetStaticMark(), target);
    EXPECT_TRUE(marks->StaticMarkActive());
    // The direction is taken from the arrow itself, not from the hero. Both vectors have length
    // one, so a dot product above 0.99 means the arrow is at most about 8 degrees off.
    const platform::Vector3 toTarget = (target->position() - arrow->transform()->position()).normalized();
    EXPECT_GT(platform::Vector3::Dot(arrow->transform()->forward(), toTarget), 0.99f) << "the arrow looks at the point";

    // Out of time: failed, offered again, the countdown and the marks gone.
    timer->currentTimerValue = 0.3f;
    // Half a second outlasts the 0.3 s put on the countdown, so the mission fails without the rest
    // of its 40 s being played.
    Run(0.5f);
    EXPECT_TRUE(hub->ActiveQwests.empty());
    EXPECT_NE(hub->StartMarkerOf(*transfer), nullptr) << "its beacon is back";
    EXPECT_FALSE(TimerShown());
    EXPECT_FALSE(marks->StaticMarkActive());
    // The arrow gets a few more frames than the mark before it is expected to be off.
    Run(0.1f);
    EXPECT_FALSE(arrow->gameObject()->activeSelf());

    // Taken again, then cancelled from the panel: J opens it, the record shows the mission, X cancels.
    Start();
    platform::GameObject* screens = platform::GameObject::Find(Game::UI::MissionScreens::RootName);
    ASSERT_NE(screens, nullptr);
    platform::Transform* panelTransform = screens->transform()->Find(Game::UI::MissionScreens::MissionPanelName);
    ASSERT_NE(panelTransform, nullptr);
    platform::GameObject* missionPanel = panelTransform->gameObject();
    EXPECT_FALSE(missionPanel->activeSelf());
    Tap(KeyCode::J);
    ASSERT_TRUE(missionPanel->activeSelf());
    auto* records = missionPanel->GetComponent<QwestPanelManager>();
    // Record 0 is the line for an empty list and missions begin at record 1, so one active mission
    // needs two records.
    ASSERT_GE(records->Records.size(), 2u);
    EXPECT_FALSE(records->Records[0]->gameObject()->activeSelf());
    ASSERT_TRUE(records->Records[1]->gameObject()->activeSelf());
    EXPECT_EQ(records->Records[1]->Qwest, transfer);
    EXPECT_EQ(records->Records[1]->GetComponentInChildren<platform::Text>()->text(), "The transfer: Go to the pick-up point");
    platform::Button* cancel = records->Records[1]->transform()->Find("Cancel")->gameObject()->GetComponent<platform::Button>();
    ASSERT_NE(cancel, nullptr);
    // No frame runs between the click and the checks below, so the cancel has to take effect
    // within the click itself.
    cancel->Click();
    EXPECT_TRUE(hub->ActiveQwests.empty());
    EXPECT_FALSE(timer->countdown) << "cancelling the timed mission ends its countdown";
    EXPECT_NE(hub->StartMarkerOf(*transfer), nullptr);
    Tap(KeyCode::J);
    EXPECT_FALSE(missionPanel->activeSelf());

    // The third time through to the end.
    const int gems = PlayerInfoManager::Gems();
    Start();
    int steps = 0;
    // The step limit ends the loop if a task never completes, and the check after it then reports
    // the mission as unfinished.
    while (!hub->ActiveQwests.empty() && steps++ < 10) {
        BaseTask* task = transfer->GetCurrentTask();
        // The hub is told that the point was reached, so the hero need not walk there. A task of
        // another kind gets no event here, just the time that passes below.
        if (auto* reach = dynamic_cast<ReachPointTask*>(task)) hub->Event.PointReachedEvent(reach->PointPosition, reach);
        Run(0.3f);
        // A dialog opened by the last step holds the time scale at 0, so it is cleared before the
        // next task has to go on.
        SkipDialogs();
    }
    ASSERT_TRUE(hub->ActiveQwests.empty()) << "finished";
    EXPECT_TRUE(QwestProfile::QwestStatus().ContainsKey("Transfer"));
    EXPECT_EQ(PlayerInfoManager::Gems(), gems + 10);
    EXPECT_FALSE(timer->countdown);
    // The banner, then the reward panel over a paused game.
    for (int i = 0; i < 200 && !panel->RewardShown(); ++i) {
        Frame();
        SkipDialogs();
    }
    ASSERT_TRUE(panel->RewardShown());
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    EXPECT_EQ(panel->HeaderText->text(), "Mission complete");
    std::vector<std::string> lines;
    // Children without line content are passed over, and the rest are read in the container's
    // order, which is the order compared below.
    for (int i = 0; i < panel->ContentContainer->childCount(); ++i)
        if (auto* line = panel->ContentContainer->GetChild(i)->gameObject()->GetComponent<QwestCompleteLineContent>()) lines.push_back(line->TextSample->text());
    EXPECT_EQ(lines, (std::vector<std::string>{"+10 gems!", "+150 EXP!"}));
    Tap(KeyCode::Return);
    Frame();
    EXPECT_FALSE(panel->RewardShown()) << "Enter closes it";
    EXPECT_EQ(platform::Time::timeScale(), 1.0f) << "and the game goes on";
    EXPECT_NE(hub->StartMarkerOf(*hub->Find("Street racing")), nullptr) << "the follow-up is offered";
}
