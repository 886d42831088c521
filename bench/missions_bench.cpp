// Mission hot paths: one game event through the hub to the active missions' tasks and the open
// achievements, and the mission data of a fifteen-mission chain written and read back.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/RegisterTypes.h"
#include "missions/Achievement.h"
#include "missions/GameEventManager.h"
#include "missions/QwestMaker.h"
#include "missions/TravelTasks.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"

using namespace Game::GlobalComponent::Qwest;

namespace {

// Overrides just the event that the dispatch benchmark raises, and the override only adds one, so
// the handler itself puts next to nothing on top of the time of the dispatch.
class CountingAchievement : public Achievement {
public:
    int kills = 0;
    void NpcKilledEvent(const platform::Vector3&, Faction, HitEntity*, HitEntity*) override { ++kills; }
};

// A chain of `count` missions, each with three linked reach-point tasks.
std::vector<std::shared_ptr<Qwest>> Chain(int count) {
    std::vector<std::shared_ptr<Qwest>> list;
    for (int i = 0; i < count; ++i) {
        std::vector<std::shared_ptr<BaseTask>> tasks;
        for (int t = 0; t < 3; ++t) {
            auto task = std::make_shared<ReachPointTask>();
            task->TaskText = "Go to point " + std::to_string(t);
            task->PointPosition = platform::Vector3(static_cast<float>(i), 0.2f, static_cast<float>(t * 25));
            // Tasks are linked both ways: with three tasks, task 0 keeps an empty PrevTask, task 1
            // points back to 0 and on to 2, and task 2 keeps an empty NextTask.
            if (!tasks.empty()) {
                tasks.back()->NextTask = task;
                task->PrevTask = tasks.back();
            }
            tasks.push_back(task);
        }
        auto q = std::make_shared<Qwest>(std::move(tasks));
        q->Name = "Mission " + std::to_string(i);
        q->QwestTitle = "Title " + std::to_string(i);
        q->Rewards.MoneyReward = 100 * i;
        // Each mission becomes the single child of the one before it, so 15 missions form a tree
        // 15 levels deep, while the returned list also holds every one of them directly.
        if (!list.empty()) {
            list.back()->QwestTree.push_back(q);
            q->ParentQwest = list.back();
        }
        list.push_back(q);
    }
    return list;
}

void BM_EventToMissionsAndAchievements(benchmark::State& state) {
    platform::Debug::SetConsoleOutput(false);
    platform::Engine::Instance().Reset();
    platform::SettingsStore::OpenInMemory();
    platform::GameObject* go = platform::GameObject::Create("Hub");
    // Kept inactive until the hub and all twenty achievements are attached, so that none of them
    // goes active beside an incomplete set.
    go->SetActive(false);
    auto* hub = go->AddComponent<GameEventManager>();
    for (int i = 0; i < 20; ++i) go->AddComponent<CountingAchievement>()->achievementName = "A" + std::to_string(i);
    go->SetActive(true);
    // Active missions without a start marker: offered by hand, then started.
    for (const auto& q : Chain(static_cast<int>(state.range(0)))) {
        hub->availableQwests.push_back(q);
        hub->allQwests.push_back(q);
        q->TasksList.clear();  // no points to place: the dispatch is what is timed
        hub->StartQwest(q);
    }
    for (auto _ : state) hub->Event.NpcKilledEvent(platform::Vector3(), Faction::Gang, nullptr, nullptr);
    platform::Engine::Instance().Reset();
}
// The twenty achievements stay the same in both runs, so the difference between 10 missions and 1,
// divided by nine, is the cost of one more active mission.
BENCHMARK(BM_EventToMissionsAndAchievements)->Arg(1)->Arg(10);

void BM_MissionDataRoundTrip(benchmark::State& state) {
    platform::Debug::SetConsoleOutput(false);
    // Built once, outside the timing. An iteration pays for writing 15 missions with 45 tasks,
    // reading them back, and freeing the text and the list that was read.
    const auto chain = Chain(15);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = QwestMaker::WriteData(chain);
        auto read = platform::json::DeserializeAs<std::vector<std::shared_ptr<Qwest>>>(text);
        bytes = text.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MissionDataRoundTrip);

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; anything left over is reported and ends the
    // program before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
