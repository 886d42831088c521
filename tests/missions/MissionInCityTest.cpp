// The first mission in the generated city, played with the keys: the hero walks into the start
// marker near where it stands, through the mission's points, and is paid; the completed mission
// is in the profile for the next run and its follow-up is offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frontend/InGameLogManager.h"
#include "missions/BeaconColumn.h"
#include "missions/DialogManager.h"
#include "missions/GameEventManager.h"
#include "missions/QwestCompletePanel.h"
#include "missions/TravelTasks.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/HeroInGamePlay.h"

using namespace Game::GlobalComponent::Qwest;
using platform::InputEvents;
using platform::KeyCode;
using platform::Vector3;

namespace {

class MissionInCityTest : public player_test::HeroInGamePlayTest {
protected:
    void SetUp() override {
        HeroInGamePlayTest::SetUp();
        if (HasFatalFailure()) return;
        hub = GameEventManager::Instance();
        ASSERT_NE(hub, nullptr);
    }
    // Stands the hero `before` units short of `target` on the same line of x, facing it (north),
    // lets the camera settle behind, then holds W until `done` or the time runs out.
    template <class Done>
    bool WalkInto(const Vector3& target, float before, Done done) {
        const Vector3 at(target.x, 0.2f, target.z - before);
        EXPECT_FALSE(platform::Physics::SphereCast(platform::Ray(at + Vector3(0, 1.0f, 0), Vector3::forward()), 0.4f, before,
                                                  ~0, platform::QueryTriggerInteraction::Ignore))
            << "the way to " << target.z << " is open";
        hero->rigidbody->set_position(at);
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
        Run(0.5f);
        InputEvents::KeyDown(KeyCode::W);
        bool reached = false;
        for (int i = 0; i < 500 && !reached; ++i) {
            Frame();
            reached = done();
            SkipDialogs();
        }
        InputEvents::KeyUp(KeyCode::W);
        return reached;
    }
    // Space through the dialogs on screen, as a player would; counts them.
    void SkipDialogs() {
        auto* dialogs = Game::DialogSystem::DialogManager::InstanceOrNull();
        for (int i = 0; i < 200 && dialogs && dialogs->IsShowing(); ++i) {
            if (platform::Time::timeScale() == 0.0f) paused = true;
            InputEvents::KeyDown(KeyCode::Space);
            Frame();
            InputEvents::KeyUp(KeyCode::Space);
            Frame();
            if (!dialogs->IsShowing()) ++dialogsSeen;
        }
    }
    GameEventManager* hub = nullptr;
    int dialogsSeen = 0;
    bool paused = false;
};

}  // namespace

TEST_F(MissionInCityTest, TheHeroWalksIntoTheFirstMissionThroughItsPointsAndIsPaid) {
    std::shared_ptr<Qwest> tasko = hub->Find("Tasko");
    ASSERT_NE(tasko, nullptr);
    QwestStart* marker = hub->StartMarkerOf(*tasko);
    ASSERT_NE(marker, nullptr) << "the first mission is offered";
    EXPECT_LT((marker->transform()->position() - hero->transform()->position()).magnitude(), 40.0f)
        << "its start is a few steps from where the hero stands";
    const int money = PlayerInfoManager::Money();

    ASSERT_TRUE(WalkInto(tasko->StartPosition, 6.0f, [&] { return hub->MarkedQwest == tasko; })) << "the mission started";
    EXPECT_EQ(hub->StartMarkerOf(*tasko), nullptr) << "its marker went back to the pool";
    SkipDialogs();
    EXPECT_EQ(dialogsSeen, 1) << "the mission opens with its dialog";
    EXPECT_TRUE(paused) << "which stops the game while it shows";
    EXPECT_EQ(platform::Time::timeScale(), 1.0f) << "and lets it go on after";
    int points = 0;
    while (!hub->ActiveQwests.empty() && points < 5) {
        auto* task = dynamic_cast<ReachPointTask*>(tasko->GetCurrentTask());
        ASSERT_NE(task, nullptr);
        ASSERT_NE(task->Point(), nullptr) << "the task's point stands in the world";
        ASSERT_EQ(tasko->GetQwestTarget(), task->Point()->transform());
        const BaseTask* before = task;
        ASSERT_TRUE(WalkInto(task->PointPosition, 6.0f, [&] { return tasko->GetCurrentTask() != before || hub->ActiveQwests.empty(); }))
            << "point " << points;
        ++points;
    }
    EXPECT_EQ(points, 3);
    SkipDialogs();
    EXPECT_EQ(dialogsSeen, 2) << "and closes with one";
    EXPECT_TRUE(hub->ActiveQwests.empty());
    EXPECT_EQ(PlayerInfoManager::Money(), money + 500);
    InGameLogManager* log = InGameLogManager::Instance();
    bool paidLine = false, finishedLine = false;
    auto look = [&](const std::vector<platform::Ref<platform::Text>>& lines) {
        for (const auto& t : lines) {
            if (!t) continue;
            paidLine = paidLine || t->text() == InGameLogManager::Format(MessageType::Money, "500");
            finishedLine = finishedLine || t->text() == InGameLogManager::Format(MessageType::QuestFinished, tasko->QwestTitle);
        }
    };
    look(log->Waiting());
    look(log->Shown());
    EXPECT_TRUE(finishedLine);
    EXPECT_TRUE(paidLine);
    EXPECT_TRUE(QwestProfile::QwestStatus().ContainsKey("Tasko"));
    std::shared_ptr<Qwest> next = hub->Find("Transfer");
    ASSERT_NE(next, nullptr);
    EXPECT_NE(hub->StartMarkerOf(*next), nullptr) << "the follow-up is offered";
}

// Space, the dialogs' and the complete panel's own key, held as a player holds it: the press that
// closes each of them does not reach the hero, who stays standing instead of jumping (or climbing
// the wall beside him) as the game goes on.
TEST_F(MissionInCityTest, SpaceHeldThroughAMissionsDialogsAndItsCompletePanelLeavesTheHeroStanding) {
    std::shared_ptr<Qwest> tasko = hub->Find("Tasko");
    ASSERT_NE(tasko, nullptr);
    auto* dialogs = Game::DialogSystem::DialogManager::InstanceOrNull();
    auto* panel = QwestCompletePanel::InstanceOrNull();
    ASSERT_TRUE(dialogs && panel);
    Run(0.5f);
    const float ground = hero->transform()->position().y;
    float highest = ground;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
            highest = std::max(highest, hero->transform()->position().y);
        }
    };
    auto press = [&] {
        InputEvents::KeyDown(KeyCode::Space);
        frames(6);
        InputEvents::KeyUp(KeyCode::Space);
        frames(6);
    };
    // What the hero does in the 1.5 s after `shown` has been pressed away.
    auto riseAfter = [&](auto shown) {
        highest = ground;
        for (int presses = 0; presses < 20 && shown(); ++presses) press();
        EXPECT_FALSE(shown());
        EXPECT_EQ(platform::Time::timeScale(), 1.0f) << "the game goes on";
        frames(75);
        return highest - ground;
    };
    hub->StartQwest(tasko);
    ASSERT_TRUE(dialogs->IsShowing()) << "the mission opens with its dialog";
    EXPECT_LT(riseAfter([&] { return dialogs->IsShowing(); }), 0.2f) << "after the start dialog the hero stays on the ground";

    tasko->MoveToTask(nullptr);
    ASSERT_TRUE(dialogs->IsShowing()) << "and closes with one";
    EXPECT_LT(riseAfter([&] { return dialogs->IsShowing(); }), 0.2f) << "after the end dialog";
    // The accomplish banner first, then the reward.
    for (int i = 0; i < 300 && !panel->RewardShown(); ++i) Frame(0.02f);
    ASSERT_TRUE(panel->RewardShown());
    EXPECT_LT(riseAfter([&] { return panel->RewardShown(); }), 0.2f) << "after the complete panel's OK";
}

// A hero standing just past a start beacon puts the camera inside the column: the column is not
// drawn then (it would tint the whole view), and is again once the camera is out.
TEST_F(MissionInCityTest, ABeaconIsNotDrawnWhileTheCameraIsInsideIt) {
    std::shared_ptr<Qwest> tasko = hub->Find("Tasko");
    ASSERT_NE(tasko, nullptr);
    QwestStart* marker = hub->StartMarkerOf(*tasko);
    ASSERT_NE(marker, nullptr);
    auto* column = marker->GetComponentInChildren<BeaconColumn>();
    ASSERT_NE(column, nullptr);
    auto* renderer = column->GetComponent<platform::Renderer>();
    ASSERT_NE(renderer, nullptr);
    platform::Camera* camera = platform::Camera::main();
    ASSERT_NE(camera, nullptr);
    // The hero's sensor reaches far enough to start the mission first: its trigger is off here.
    auto* trigger = marker->GetComponent<platform::Collider>();
    ASSERT_NE(trigger, nullptr);
    trigger->set_enabled(false);
    const Vector3 base = marker->transform()->position();
    struct Case {
        float ahead;
        bool inside;
    } cases[] = {{2.2f, true}, {12.0f, false}, {2.2f, true}};
    for (const Case& c : cases) {
        // The camera sits half a unit right of the hero's line.
        hero->rigidbody->set_position(Vector3(base.x - 0.5f, 0.2f, base.z + c.ahead));
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
        Run(1.5f);
        ASSERT_EQ(hub->StartMarkerOf(*tasko), marker) << "the hero stays out of the start";
        const Vector3 eye = camera->transform()->position();
        ASSERT_EQ(column->Contains(eye, camera->nearClipPlane()), c.inside) << "camera at " << eye.ToString();
        EXPECT_EQ(renderer->enabled(), !c.inside) << c.ahead;
    }
}
