#pragma once
// The generated city from an empty profile: "GamePlay" loaded and one second of it played, its
// hero at hand; the keys are let go after each test.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/PlayerFixture.h"

namespace player_test {

class HeroInGamePlayTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(1.0f);
        ASSERT_EQ(platform::SceneManager::GetActiveScene().name(), "GamePlay");
        hero = PlayerManager::Instance() ? PlayerManager::Instance()->Player.get() : nullptr;
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override {
        platform::InputEvents::Reset();
        PlayerTest::TearDown();
    }

    Player* hero = nullptr;
};

}  // namespace player_test
