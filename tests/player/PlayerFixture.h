/*
 * Puts the player tests on common ground and gives them short helpers that spawn a named object
 * and hand back one component, which the scene object holds.
 */
#pragma once
#include <gtest/gtest.h>

#include "tests/TestSupport.h"
#include "npc/FactionsManager.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/PlayerInfoManager.h"

namespace player_test {

// A fresh engine, an empty in-memory profile, the registry emptied and a counters service.
class PlayerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        EntityManager::Instance().Clear();
    }
    void TearDown() override {
        // The registry is a single shared instance, so it is emptied before the engine goes down
        // and leaves no entry to the next test.
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    PlayerInfoManager* MakeInfo() {
        return platform::GameObject::Create("Info")->AddComponent<PlayerInfoManager>();
    }
    Game::Factions::FactionsManager* MakeFactions() {
        return platform::GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
    }
    template <class T>
    T* Make(const std::string& name, platform::Vector3 pos = {}) {
        auto* go = platform::GameObject::Create(name);
        // Placed before the component is added, so the component finds its object already in
        // position.
        go->transform()->set_position(pos);
        return go->AddComponent<T>();
    }
};

}  // namespace player_test
