#pragma once
// The generated city 1.5 s into play, its hero, and the pool its people come from.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/HumanoidStatusNPC.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/PlayerFixture.h"

namespace npc_test {

class PeopleInCityTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(1.5f);
        hero = PlayerInteractionsManager::Player();
        ASSERT_NE(hero, nullptr);
        pool = PoolManager::InstanceOrNull();
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override {
        platform::InputEvents::Reset();
        PlayerTest::TearDown();
    }
    // Everyone the pool has out.
    std::vector<BaseNPC*> People() const {
        std::vector<BaseNPC*> all(512, nullptr);
        all.resize(static_cast<size_t>(pool->GetItemInUse(all)));
        return all;
    }
    // A person of the template taken from the pool at `at`.
    HumanoidStatusNPC* Spawn(const char* templ, const platform::Vector3& at,
                             const platform::Quaternion& facing = platform::Quaternion::identity()) {
        platform::GameObject* t = platform::SceneFile::FindTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        if (!t) return nullptr;
        platform::GameObject* go = pool->GetFromPool(t, at, facing);
        return go->GetComponent<HumanoidStatusNPC>();
    }

    Player* hero = nullptr;
    PoolManager* pool = nullptr;
};

}  // namespace npc_test
