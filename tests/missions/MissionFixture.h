/*
 * Sets up the small world in which missions can be offered, run and ended without the game's city.
 * SetUp makes the services a mission reports to and the marker templates; a test then calls
 * MakeHub, which lays out a tree of mission nodes and activates the hub over it. Missions come
 * either from such nodes or from ProbeMission, whose tasks note what they are told, so a test can
 * fire an event at the hub and read who heard it. Components that need their fields on activation
 * are built on an inactive object and switched on last, an order that new helpers should keep.
 */
#pragma once
// What the mission tests share: an in-memory profile, the pool, the message log and the counters,
// a mission hub built over an authoring tree, and a task that records what it hears.
#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "economy/GameItem.h"
#include "economy/ItemsManager.h"
#include "foundation/PoolManager.h"
#include "frontend/InGameLogManager.h"
#include "missions/Achievement.h"
#include "missions/GameEventManager.h"
#include "missions/QwestMaker.h"
#include "missions/QwestTimerManager.h"
#include "missions/TravelTasks.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "player/LevelManager.h"
#include "player/PlayerInfoManager.h"
#include "tests/player/PlayerFixture.h"

namespace missions_test {

using namespace Game::GlobalComponent::Qwest;
using platform::GameObject;
using platform::Vector3;

// Keeps the list's order and reads through each pointer, so the list must hold no null entry.
inline std::vector<std::string> QwestNames(const std::vector<std::shared_ptr<Qwest>>& list) {
    std::vector<std::string> out;
    for (const auto& q : list) out.push_back(q->Name);
    return out;
}

// Records the events it hears; done on a point event naming it.
class ProbeTask : public BaseTask {
public:
    // Holds the kind of each event in order of arrival, without its arguments. Deaths go to a list
    // of their own because there the cause matters.
    std::vector<std::string> heard;
    std::vector<SuicideAchievment::DethType> deaths;
    int started = 0;
    int finished = 0;
    void TaskStart() override {
        ++started;
        BaseTask::TaskStart();
    }
    void Finished() override {
        ++finished;
        BaseTask::Finished();
    }
    void PlayerDeadEvent(SuicideAchievment::DethType type) override { deaths.push_back(type); }
    void NpcKilledEvent(const Vector3&, Faction, HitEntity*, HitEntity*) override { heard.push_back("NpcKilled"); }
    void GetShopEvent() override { heard.push_back("GetShop"); }
    void BuyItemEvent(Game::Items::GameItem*) override { heard.push_back("BuyItem"); }
    // Compares by address, so a point of another task, or none, changes nothing. On the last task
    // Next() is null, and moving to null ends the mission.
    void PointReachedEvent(const Vector3&, BaseTask* task) override {
        if (task == this) MoveTo(Next());
    }
    // On the first task Prev() is null, so a step back from there ends the mission just as passing
    // the last task does.
    void StepBack() { MoveTo(Prev()); }
};

// Uses the same event names as ProbeTask, so that what achievements hear can be set beside what
// tasks hear.
class ProbeAchievement : public Achievement {
public:
    std::vector<std::string> heard;
    std::vector<SuicideAchievment::DethType> deaths;
    void PlayerDeadEvent(SuicideAchievment::DethType type) override { deaths.push_back(type); }
    void NpcKilledEvent(const Vector3&, Faction, HitEntity*, HitEntity*) override { heard.push_back("NpcKilled"); }
    void GetShopEvent() override { heard.push_back("GetShop"); }
};

class MissionTest : public player_test::PlayerTest {
public:
    void SetUp() override {
        PlayerTest::SetUp();
        pool = GameObject::Create("Pools")->AddComponent<PoolManager>();
        info = MakeInfo();
        levels = Make<LevelManager>("Levels");
        GameObject* logObject = GameObject::Create("Log");
        // Kept inactive until the sample line is set, since the log makes its lines from it.
        logObject->SetActive(false);
        messages = logObject->AddComponent<InGameLogManager>();
        GameObject* sample = GameObject::CreateTemplate("Line");
        messages->TextSample = sample->AddComponent<platform::Text>();
        logObject->SetActive(true);
        // The gameplay scene's countdown, with its text on a child.
        GameObject* timerObject = GameObject::Create("Timer");
        timerObject->SetActive(false);
        timer = timerObject->AddComponent<QwestTimerManager>();
        GameObject* timerText = Child(timerObject, "TimerText");
        timer->TimerText = timerText->AddComponent<platform::Text>();
        timerObject->SetActive(true);
        startTemplate = GameObject::CreateTemplate("Start")->AddComponent<QwestStart>();
        pointTemplate = GameObject::CreateTemplate("Point")->AddComponent<QwestPoint>();
    }

    // A hub over the tree `build` lays under its container; achievements may be added by `extra`
    // before the hub registers.
    template <class Build, class Extra>
    GameEventManager* MakeHub(Build build, Extra extra) {
        GameObject* go = GameObject::Create("Hub");
        // The hub takes in its missions and achievements when it is activated, so both callbacks
        // have to run before that. A node added to the tree afterwards would miss the
        // registration.
        go->SetActive(false);
        auto* hub = go->AddComponent<GameEventManager>();
        hub->QwestStartPrefab = startTemplate;
        hub->QwestPointPrefab = pointTemplate;
        go->AddComponent<QwestMaker>();
        GameObject* container = Child(go, "QwestContainer");
        build(container);
        // Receives the hub's own object, not the container, because the achievements are added as
        // components beside the hub.
        extra(go);
        go->SetActive(true);
        return hub;
    }
    template <class Build>
    GameEventManager* MakeHub(Build build) {
        return MakeHub(build, [](GameObject*) {});
    }
    // The items' registry with one item, ammunition 77 called "Cartridges"; `tune` sets the rest of
    // its shop record before the registry starts.
    void RegisterCartridges(const std::function<void(Game::Items::GameItemAmmo&)>& tune = nullptr) {
        GameObject* registry = GameObject::Create("Items");
        registry->SetActive(false);
        auto* items = registry->AddComponent<Game::Items::ItemsManager>();
        auto* ammo = Child(registry, "Ammo")->AddComponent<Game::Items::GameItemAmmo>();
        ammo->ID = 77;
        ammo->ShopVariables.Name = "Cartridges";
        // The default is an empty function, and calling one would throw. The tuning also has to
        // come before Init, which should find the record complete.
        if (tune) tune(*ammo);
        registry->SetActive(true);
        items->Init();
    }
    static GameObject* Child(GameObject* parent, const std::string& name, Vector3 at = {}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        // Set after parenting, so `at` is a position in the world and not an offset: under a
        // parent at x = 1, a child given x = 4 stands at 4, not 5.
        go->transform()->set_position(at);
        return go;
    }
    // A mission node with one reach-point task at `point`.
    static QwestNode* MissionNode(GameObject* parent, const std::string& name, Vector3 point = {}, int money = 0) {
        GameObject* go = Child(parent, name);
        auto* q = go->AddComponent<QwestNode>();
        q->QwestTitle = name + " title";
        q->Rewards.MoneyReward = money;
        // The point goes to the task, while the mission's object stays at the origin. This is the
        // node's first child, and a hub test finds the task by that index, so nothing should be
        // added before it.
        GameObject* t = Child(go, "Reach", point);
        t->AddComponent<ReachPointTaskNode>()->TaskText = "Go";
        return q;
    }
    // A mission made in code with `count` probe tasks linked in order.
    static std::shared_ptr<Qwest> ProbeMission(const std::string& name, int count, float timer = 0.0f) {
        std::vector<std::shared_ptr<BaseTask>> tasks;
        for (int i = 0; i < count; ++i) {
            auto t = std::make_shared<ProbeTask>();
            t->TaskText = "step " + std::to_string(i);
            // Links each task with the one before it, leaving the first without a previous task
            // and the last without a next one. A count of 2 gives "step 0" and "step 1", linked
            // both ways; 0 gives a mission without tasks.
            if (!tasks.empty()) {
                tasks.back()->NextTask = t;
                t->PrevTask = tasks.back();
            }
            tasks.push_back(t);
        }
        auto q = std::make_shared<Qwest>(std::move(tasks));
        q->Name = name;
        q->QwestTitle = name + " title";
        // Zero leaves the mission untimed; a positive value makes it the timed mission once it
        // starts.
        q->TimerValue = timer;
        return q;
    }
    // Null when no task is current or when it is not a probe, so use it on missions from
    // ProbeMission that are running.
    static ProbeTask* Current(const Qwest& q) { return dynamic_cast<ProbeTask*>(q.GetCurrentTask()); }

    // The texts of the log lines waiting and shown, in order.
    std::vector<std::string> Lines() const {
        // Shown lines come before waiting ones, as they were logged earlier. Lines whose text
        // object is gone are skipped.
        std::vector<std::string> out;
        for (const auto& t : messages->Shown())
            if (t) out.push_back(t->text());
        for (const auto& t : messages->Waiting())
            if (t) out.push_back(t->text());
        return out;
    }
    // Looks through waiting lines too, so a test need not run frames until its message is on
    // screen. The whole formatted line must match, not a part of it.
    bool Logged(MessageType type, const std::string& text) const {
        const std::string line = InGameLogManager::Format(type, text);
        for (const std::string& l : Lines())
            if (l == line) return true;
        return false;
    }

    // The scene owns these objects; the pointers are no longer valid once a test resets the
    // engine.
    PoolManager* pool = nullptr;
    PlayerInfoManager* info = nullptr;
    LevelManager* levels = nullptr;
    InGameLogManager* messages = nullptr;
    QwestTimerManager* timer = nullptr;
    QwestStart* startTemplate = nullptr;
    QwestPoint* pointTemplate = nullptr;
};

}  // namespace missions_test
