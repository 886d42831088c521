#pragma once
// What the blast tests share: an in-memory settings store, an empty entity registry, the pools and a
// blast template taken from them.
#include <gtest/gtest.h>

#include "foundation/PoolManager.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "tests/TestSupport.h"
#include "weapons/Explosion.h"

namespace weapons_test {

class BlastScene : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        EntityManager::Instance().Clear();
        pool = platform::GameObject::Create("Pools")->AddComponent<PoolManager>();
        blastTemplate = platform::GameObject::CreateTemplate("Blast");
        blastTemplate->AddComponent<Game::Weapons::Explosion>();
    }
    void TearDown() override {
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    // A blast from the pool at `at`; the caller starts it with Init.
    Game::Weapons::Explosion* Take(const platform::Vector3& at = platform::Vector3::zero()) {
        return pool->GetFromPool<Game::Weapons::Explosion>(blastTemplate->GetComponent<Game::Weapons::Explosion>(), at,
                                                           platform::Quaternion::identity());
    }

    PoolManager* pool = nullptr;
    platform::GameObject* blastTemplate = nullptr;
};

}  // namespace weapons_test
