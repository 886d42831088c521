// The generated city after the robots' cool-down: the traffic sends robot cars that drive up to the
// hero standing in the street, and one stands up beside him as a robot.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "npc/traffic/TrafficManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "platform/store/SettingsStore.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "vehicles/Autopilot.h"
#include "vehicles/Transformer.h"

using namespace Game::Traffic;
using Game::Vehicle::TransformerAutopilot;
using platform::Engine;
using platform::Vector3;

namespace {

TEST(RobotCarChaseInCityTest, AfterTheCoolDownRobotCarsComeAndOneStandsUpBesideTheHero) {
    // A fresh engine and settings held in memory keep earlier tests and stored settings out of the
    // result.
    Engine::Instance().Reset();
    platform::SettingsStore::OpenInMemory();
    // A fatal failure inside a helper leaves only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Engine::Instance().Run(1.0f, 1.0f / 60.0f);
    TrafficManager& traffic = TrafficManager::Instance();
    ASSERT_FALSE(traffic.TransformerVehiclesPrefab.empty()) << "the city's traffic has robot cars";
    ASSERT_GE(traffic.TransformerSpawnCooldown, 1.0f);
    // The cool-down is over.
    traffic.lastTransformerSpawnTime = platform::Time::time() - traffic.TransformerSpawnCooldown - 1.0f;
    Player* hero = PlayerManager::Instance()->Player.get();
    ASSERT_NE(hero, nullptr);
    float closest = std::numeric_limits<float>::max();
    int most = 0;
    Transformer* standing = nullptr;
    // 2400 steps of 1/60 s, so at most 40 s of game time; the first standing robot ends the loop.
    for (int step = 0; step < 60 * 40 && !standing; ++step) {
        Engine::Instance().StepFrame(1.0f / 60.0f);
        int robots = 0;
        for (const auto& v : traffic.spawnedVehicle) {
            // An entry can be empty once its car is gone. A robot car is told from ordinary
            // traffic by the autopilot among its children.
            if (!v || !v->GetComponentInChildren<TransformerAutopilot>()) continue;
            ++robots;
            // The least distance over all cars and frames, so a car that came close and left again
            // still counts.
            closest = std::min(closest, Vector3::Distance(v->transform()->position(), hero->transform()->position()));
        }
        most = std::max(most, robots);
        // Checked on every step, since a brief excess would be gone by the end.
        EXPECT_LE(traffic.currentTransformersCount, TrafficManager::TransformersMaxCount);
        // A robot counts once it is set up and its change of form is over; the hero's own is
        // passed over.
        for (Transformer* t : platform::FindObjectsOfType<Transformer>())
            if (!t->isPlayer && t->currentForm == TransformerForm::Robot && t->inited && !t->transformating) standing = t;
    }
    ASSERT_GT(most, 0) << "no robot car came";
    EXPECT_LT(closest, 25.0f) << "the robot cars drive up to the hero";
    ASSERT_NE(standing, nullptr) << "no robot stood up";
    EXPECT_LT(Vector3::Distance(standing->transform()->position(), hero->transform()->position()), 30.0f);
    Engine::Instance().Reset();
}


// A game started long after the program (a second PLAY from the menu) begins with the robots'
// cool-down like the first one, and so does every respawn.
TEST(RobotCarChaseInCityTest, ALaterGameAndARespawnStartWithTheRobotsCoolDown) {
    Engine::Instance().Reset();
    platform::SettingsStore::OpenInMemory();
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    // Copied now, because the next reset discards this game.
    const float coolDown = TrafficManager::Instance().TransformerSpawnCooldown;
    Engine::Instance().Reset();
    platform::SettingsStore::OpenInMemory();
    while (platform::Time::time() < coolDown + 30.0f) Engine::Instance().StepFrame(0.1f);
    const float started = platform::Time::time();
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    TrafficManager& traffic = TrafficManager::Instance();
    // With a cool-down of 60 s the clock stands at 90 s or more here, so a last spawn time left at
    // 0 would already count as long past.
    ASSERT_LT(traffic.TransformerSpawnCooldown, started - 10.0f) << "the clock is past a whole cool-down";
    int cars = 0, robots = 0;
    for (int step = 0; step < 60 * 6; ++step) {
        Engine::Instance().StepFrame(1.0f / 60.0f);
        // The peak is kept, so a robot car that came and went within the six seconds is not
        // missed.
        robots = std::max(robots, traffic.currentTransformersCount);
        cars = std::max(cars, static_cast<int>(traffic.spawnedVehicle.size()));
    }
    EXPECT_EQ(robots, 0) << "robot cars in the first seconds of the game";
    // Without this, a city with no traffic at all would pass the check above.
    EXPECT_GT(cars, 0) << "the ordinary traffic runs meanwhile";
    Player* hero = PlayerManager::Instance()->Player.get();
    ASSERT_NE(hero, nullptr);
    // Set far back, so the respawn itself must move it. No frame runs in between, which is why the
    // times can be compared exactly.
    traffic.lastTransformerSpawnTime = started - 1000.0f;
    hero->Resurrect();
    EXPECT_EQ(traffic.lastTransformerSpawnTime, platform::Time::time()) << "the respawn starts a cool-down";
    Engine::Instance().Reset();
}

}  // namespace
