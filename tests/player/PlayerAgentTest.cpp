// The hero's navigation agent in the generated city: the template carries it, switched off until a
// walk to a vehicle, and on the city's mesh it answers with a way round the buildings.
#include <gtest/gtest.h>

#include "platform/nav/Navigation.h"
#include "platform/scene/Scene.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/PlayerFixture.h"

using platform::Vector3;

namespace {

class PlayerAgentTest : public player_test::PlayerTest {};

TEST_F(PlayerAgentTest, HeroCarriesAnAnsweringAgentSwitchedOffOnTheCitysMesh) {
    ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
    Run(0.5f);
    ASSERT_EQ(platform::SceneManager::GetActiveScene().name(), "GamePlay");
    Player* hero = PlayerManager::Instance() ? PlayerManager::Instance()->Player.get() : nullptr;
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(log.Contains(platform::LogType::Error, "Can't find agent"));
    EXPECT_FALSE(log.Contains(platform::LogType::Warning, "Can't find agent"));
    EXPECT_TRUE(platform::NavigationMesh::IsLoaded());
    platform::NavigationAgent* agent = hero->agent.get();
    ASSERT_NE(agent, nullptr);
    EXPECT_FALSE(agent->enabled());
    EXPECT_FALSE(agent->movesObject());
    // Switched on, as the walk to a vehicle does, it steers the hero without moving it.
    agent->set_enabled(true);
    ASSERT_TRUE(agent->isOnMesh());
    const Vector3 at = hero->transform()->position();
    ASSERT_TRUE(agent->SetDestination(at + Vector3(6, 0, 0)));
    platform::Engine::Instance().StepFrame(1.0f / 60.0f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(agent->steeringTarget().x, at.x);
}

TEST_F(PlayerAgentTest, BodyWithoutAnAgentSaysSoWhenSetUp) {
    platform::GameObject* body = platform::GameObject::Create("Body");
    body->SetActive(false);
    auto* player = body->AddComponent<Player>();
    body->SetActive(true);
    player->Initialization(true);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Can't find agent"));
    EXPECT_EQ(player->agent.get(), nullptr);
}

}  // namespace
