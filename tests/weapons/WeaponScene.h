/*
 * Gives weapon tests a fixture that stands up the services around a shot and hands out ready
 * bodies and guns. SetUp empties the settings store and the entity manager before it creates the
 * factions, pool and aim components; a test then calls Body for owners and targets and passes an
 * owner to Gun. Guns report into the one `hits` list, while a body's damage goes to the list given
 * to Body, if there is one.
 */
#pragma once
// A small armed scene: factions, pools, the aiming service, a shooter with a gun and targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "foundation/PoolManager.h"
#include "npc/FactionsManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "tests/TestSupport.h"
#include "weapons/RangedWeapon.h"
#include "weapons/TargetManager.h"

namespace weapons_test {

inline constexpr int kCharacterLayer = 13;

// A first run's shop state: nothing bought, the default loadout.
inline void FreshShopProfile() {
    // The shop's state is static and outlives a test, and SetUp does not reset it, so a test that
    // depends on the shop calls this itself.
    Game::Shop::ShopManager::BoughtItemsCoins.clear();
    Game::Shop::ShopManager::LoadBI();
    Game::Shop::PlayerStoreProfile::CurrentLoadout = Game::Shop::Loadout();
}

class WeaponScene : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        platform::SettingsStore::DeleteAll();
        platform::LayerNames::SetName(kCharacterLayer, "Character");
        EntityManager::Instance().Clear();
        factions = platform::GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
        pool = platform::GameObject::Create("Pools")->AddComponent<PoolManager>();
        aim = platform::GameObject::Create("Aim")->AddComponent<TargetManager>();
    }
    void TearDown() override {
        EntityManager::Instance().Clear();
        platform::SettingsStore::DeleteAll();
        EngineTest::TearDown();
    }

    // A character-sized body on the "Character" layer with a hit entity of the faction.
    template <class T = HitEntity>
    T* Body(const std::string& name, const platform::Vector3& at, Faction faction, std::vector<float>* damages = nullptr) {
        auto* go = platform::GameObject::Create(name);
        go->set_layer(kCharacterLayer);
        go->transform()->set_position(at);
        auto* box = go->AddComponent<platform::BoxCollider>();
        // Two high and centred one up, the box spans 0 to 2 above `at`, which is therefore the
        // point under the feet. A gun held at height 1 is level with its middle.
        box->set_size(platform::Vector3(1.0f, 2.0f, 1.0f));
        box->set_center(platform::Vector3(0.0f, 1.0f, 0.0f));
        T* e = go->AddComponent<T>();
        e->Faction = faction;
        e->Initialization(true);
        e->Health.Setup(1000.0f, 1000.0f);
        // The handler keeps the bare pointer, so the vector must outlive the body's damage events.
        if (damages) e->DamageEvent.Add([damages](float d, HitEntity*) { damages->push_back(d); });
        return e;
    }

    // A gun held by the owner at its hold height, its muzzle 0.6 ahead, reporting hits into `hits`.
    template <class W = RangedWeapon>
    W* Gun(HitEntity* owner, bool withMuzzle = true) {
        auto* go = platform::GameObject::Create("Gun");
        go->transform()->SetParent(owner->transform(), false);
        go->transform()->set_localPosition(platform::Vector3(0.3f, 1.0f, 0.0f));
        // With an unturned owner at the origin the muzzle ends up at (0.3, 1.0, 0.6). It is
        // attached before the weapon component is added, so the child is already in place when the
        // component arrives.
        if (withMuzzle) {
            auto* muzzle = platform::GameObject::Create(RangedWeapon::MuzzleName);
            muzzle->transform()->SetParent(go->transform(), false);
            muzzle->transform()->set_localPosition(platform::Vector3(0.0f, 0.0f, 0.6f));
        }
        W* w = go->AddComponent<W>();
        w->Damage = 10.0f;
        w->AttackDelay = 0.1f;
        w->AttackDistance = 100.0f;
        w->AmmoCartridgeCapacity = 10;
        w->AmmoOutOfCartridgeCount = 30;
        // This handler only records the hit and takes no health from the victim itself. It
        // captures the fixture, so the gun must not fire once the fixture is gone.
        w->InflictDamageEvent = Weapon::DamageEvent([this](Weapon*, HitEntity*, HitEntity* victim, const platform::Vector3& at,
                                                           const platform::Vector3& dir, float) {
            hits.push_back({victim, at, dir});
        });
        return w;
    }

    struct Hit {
        HitEntity* victim;
        platform::Vector3 at;
        platform::Vector3 direction;
    };
    std::vector<Hit> hits;
    Game::Factions::FactionsManager* factions = nullptr;
    PoolManager* pool = nullptr;
    TargetManager* aim = nullptr;
};

}  // namespace weapons_test
