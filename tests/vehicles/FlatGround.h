#pragma once
// The vehicle tests' world: a terrain box `size` metres square and 1 m thick whose top is at y = 0,
// and the fixture most vehicle tests start from.
#include "foundation/PoolManager.h"
#include "platform/input/VirtualInput.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "tests/TestSupport.h"

namespace testing_support {

inline platform::GameObject* CreateFlatGround(float size) {
    platform::GameObject* g = platform::GameObject::Create("Ground");
    g->set_layer(platform::LayerNames::NameToLayer("Terrain"));
    g->AddComponent<platform::BoxCollider>()->set_size(platform::Vector3(size, 1, size));
    g->transform()->set_position(platform::Vector3(0, -0.5f, 0));
    return g;
}

// Tags and layers, settings in memory, no entities left from another test, a pool manager and
// flat ground `groundSize` metres square (none for 0); the virtual input is cleared after each test.
class VehicleWorldTest : public EngineTest {
protected:
    explicit VehicleWorldTest(float groundSize = 400) : groundSize_(groundSize) {}
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        platform::SceneFile::LoadTagsAndLayers();
        EntityManager::Instance().Clear();
        pools = platform::GameObject::Create("Pools")->AddComponent<PoolManager>();
        if (groundSize_ > 0) CreateFlatGround(groundSize_);
    }
    void TearDown() override {
        platform::VirtualInput::Clear();
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    // A pooled copy of the template standing at `at`, after `settle` seconds of play; its T, or
    // null (and a failed expectation) when the template or the component is missing.
    template <class T>
    T* Take(const char* templ, const platform::Vector3& at, float settle) {
        platform::GameObject* t = platform::SceneFile::FindTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        platform::GameObject* go = t ? pools->GetFromPool(t, at, platform::Quaternion::identity()) : nullptr;
        if (settle > 0) Run(settle);
        T* c = go ? go->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << templ;
        return c;
    }
    PoolManager* pools = nullptr;

private:
    float groundSize_;
};

}  // namespace testing_support
