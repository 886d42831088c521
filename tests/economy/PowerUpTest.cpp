// Timed power-ups: the bought time by stacks, the clock in steps of 3 s that switches a used-up
// power-up off and starts its cooldown, the refill once the cooldown is over, the store's toggle,
// and the character changer's swap of the body and the hero's return.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "economy/GameItemPowerUp.h"
#include "economy/ItemsManager.h"
#include "economy/ShopManager.h"
#include "economy/StuffManager.h"
#include "foundation/BaseProfile.h"
#include "platform/core/DateTime.h"
#include "platform/scene/GameObject.h"
#include "tests/player/PlayerFixture.h"

using namespace Game::Items;
using Game::Shop::ShopManager;
using platform::DateTime;
using platform::GameObject;

namespace {

// Buys power-ups, switches them on through StuffManager and watches their time run out. Two clocks
// are at work: Run plays frames, which use up the active time, while Later moves the overridden
// date, which the cooldown is measured by. Bought makes a power-up under the shared root and pays
// for its stacks; the tests then toggle, pause or update it and compare the time left. The same
// root later carries the registry for the character look-up.
class PowerUpTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        GameObject* root = GameObject::Create("Arsenal");
        stuff = root->AddComponent<StuffManager>();
        items = root;
        now = DateTime::UtcNow().ToFileTimeUtc();
        DateTime::SetNowOverride(now);
    }
    void TearDown() override {
        // The override holds for the whole process, so it must be lifted or later tests would see
        // a frozen date.
        DateTime::SetNowOverride(std::nullopt);
        PlayerTest::TearDown();
    }
    // A power-up of `stacks` bought stacks (each purchase one stack), with a fresh ID per test.
    template <class T = GameItemPowerUp>
    T* Bought(int stacks) {
        GameObject* go = GameObject::Create("PowerUp");
        go->transform()->SetParent(items->transform(), false);
        T* p = go->AddComponent<T>();
        static int nextId = 0;  // the bought tables outlive a test
        p->ID = 90000 + nextId++;
        p->Type = ItemsTypes::PowerUp;
        p->ShopVariables.MaxAmount = 5;
        // The ID and the maximum are set before the first purchase, since the shop books each
        // stack on the finished item.
        for (int i = 0; i < stacks; ++i) ShopManager::Give(p, true);
        return p;
    }
    void Later(double seconds) {
        now += static_cast<int64_t>(seconds * DateTime::TicksPerSecond);
        DateTime::SetNowOverride(now);
    }
    // Reads the profile directly, under the prefix followed by the ID, so it shows what was saved
    // and not what the object holds.
    int Stored(GameItemPowerUp* p) { return BaseProfile::ResolveValueWitoutDefault<int>(GameItemPowerUp::durationStorePrefix + std::to_string(p->ID)); }

    StuffManager* stuff = nullptr;
    GameObject* items = nullptr;
    int64_t now = 0;
};

TEST_F(PowerUpTest, TwoStacksRunOutInStepsOfThreeSecondsAndRefillAfterTheCooldown) {
    GameItemPowerUp* p = Bought(2);
    ASSERT_EQ(p->RemainingDuration, 120) << "one purchase of 60 s per stack";
    EXPECT_TRUE(p->CanBeEquiped());
    stuff->EquipItem(p, false);
    ASSERT_TRUE(p->isActive);
    ASSERT_EQ(StuffManager::ActivePowerUps.size(), 1u);
    Run(2.9f);
    EXPECT_EQ(p->RemainingDuration, 120) << "the clock goes in steps of 3 s";
    Run(0.2f);
    EXPECT_EQ(p->RemainingDuration, 117);
    EXPECT_EQ(Stored(p), 117) << "each step is stored";
    // With the 3.1 s before, this makes 121.1 s, just past the forty steps of 3 s that use up 120.
    Run(118.0f);
    EXPECT_FALSE(p->isActive) << "used up, it switches itself off";
    EXPECT_TRUE(StuffManager::ActivePowerUps.empty());
    EXPECT_LE(p->RemainingDuration, 0);
    EXPECT_FALSE(p->CanBeEquiped()) << "no time and the cooldown runs";
    Later(599.0);
    p->UpdateItem();
    EXPECT_LE(p->RemainingDuration, 0) << "still cooling";
    // Together with the 599 s above this makes 601 s since the switch-off, so the cooldown ends
    // between these two updates.
    Later(2.0);
    p->UpdateItem();
    EXPECT_EQ(p->RemainingDuration, 120) << "the store refills the bought time after the cooldown";
    EXPECT_TRUE(p->CanBeEquiped());
}

TEST_F(PowerUpTest, SwitchedOffEarlyItKeepsItsTimeAndAPausedOneStandsStill) {
    GameItemPowerUp* p = Bought(1);
    stuff->EquipItem(p, false);
    Run(15.1f);
    // In 15.1 s five whole steps pass: 60 - 5 x 3 = 45.
    ASSERT_EQ(p->RemainingDuration, 45);
    stuff->EquipItem(p, false);  // the store's toggle
    EXPECT_FALSE(p->isActive);
    EXPECT_TRUE(p->CanBeEquiped()) << "time is left, whatever the cooldown";
    p->UpdateItem();
    EXPECT_EQ(p->RemainingDuration, 45) << "a cooling power-up keeps what it has";
    // It can go on again although the cooldown has not passed, because 45 s are left.
    stuff->EquipItem(p, false);
    p->Pause();
    Run(10.0f);
    EXPECT_EQ(p->RemainingDuration, 45) << "paused";
    p->Continue();
    Run(3.1f);
    // The ten paused seconds cost nothing; only the one step after Continue counts, 45 - 3.
    EXPECT_EQ(p->RemainingDuration, 42);
}

TEST_F(PowerUpTest, TheChangerFoundForItsCharacterAndOnlyThat) {
    GameObject* robot = GameObject::CreateTemplate("Robot");
    GameObject* other = GameObject::CreateTemplate("Other");
    auto* changer = Bought<GameItemPlayerChanger>(1);
    changer->NewPlayerPrefab = robot;
    // Added last, so the changer already has its character when the registry takes in the items
    // under this root.
    items->AddComponent<ItemsManager>()->Init();
    EXPECT_EQ(GameItemPlayerChanger::ForCharacter(robot), changer);
    EXPECT_EQ(GameItemPlayerChanger::ForCharacter(other), nullptr);
    EXPECT_EQ(GameItemPlayerChanger::ForCharacter(nullptr), nullptr);
}

}  // namespace
