#pragma once
// A test that plays in the generated city from a first run's state: settings in memory, nothing
// bought, "GamePlay" loaded and one second of play behind it; key taps and waiting for a condition.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "platform/scene/Scene.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/TestSupport.h"
#include "tests/weapons/WeaponScene.h"

namespace testing_support {

class CityTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        platform::SettingsStore::DeleteAll();
        EntityManager::Instance().Clear();
        weapons_test::FreshShopProfile();
        BeforeLoading();
        ASSERT_NO_FATAL_FAILURE(LoadGamePlay());
        Run(1.0f);
    }
    // What the profile holds before the scene loads, for a test that starts further into the game.
    virtual void BeforeLoading() {}
    void TearDown() override {
        platform::InputEvents::Reset();
        EntityManager::Instance().Clear();
        platform::SettingsStore::DeleteAll();
        EngineTest::TearDown();
    }
    // One press and release, a frame each.
    void Tap(platform::KeyCode key) {
        platform::InputEvents::KeyDown(key);
        Frame();
        platform::InputEvents::KeyUp(key);
        Frame();
    }
    // The desktop way to a weapon slot: Tab opens the choice panel, the slot's number key picks it.
    void Choose(int slot) {
        Tap(platform::KeyCode::Tab);
        Tap(static_cast<platform::KeyCode>(static_cast<int>(platform::KeyCode::Alpha1) + slot));
    }
    // Steps 20 ms frames until `done` holds or `seconds` have passed; says whether it held.
    template <class F>
    bool RunUntil(F done, float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.02f) {
            if (done()) return true;
            Frame(0.02f);
        }
        return done();
    }
};

// The city with its hero, and no walkers, who would step into what the test drives or rides.
class CityHeroTest : public CityTest {
protected:
    void SetUp() override {
        CityTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(platform::SceneManager::GetActiveScene().name(), "GamePlay");
        ClearPedestrians();
        players = PlayerManager::Instance();
        manager = PlayerInteractionsManager::Instance();
        ASSERT_NE(players, nullptr);
        ASSERT_NE(manager, nullptr);
    }
    Player* Body() const { return players->Player.get(); }
    PlayerManager* players = nullptr;
    PlayerInteractionsManager* manager = nullptr;
};

}  // namespace testing_support
