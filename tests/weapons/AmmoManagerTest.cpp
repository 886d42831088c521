// Shared ammunition reserves: one per type, kept as the shop's bought count.
#include <gtest/gtest.h>

#include "economy/GameItem.h"
#include "economy/ShopManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "weapons/AmmoManager.h"

using namespace platform;
using Game::Items::GameItemAmmo;
using Game::Shop::ShopManager;

namespace {

// These tests drive the shared ammunition reserves through a fixture that builds the manager over
// an in-memory settings store. A reserve comes either from CreateContainer, which starts it at the
// item's stack size, or from Placed, which puts one under the manager to be found at the first
// lookup. Each test changes the count in memory, then reads it back from the reserve or from the
// shop's value under the item's ID. The two differ until a save or a reload brings them together,
// so the order of SetBIValue, first lookup and save decides what a test proves.
class AmmoTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The store has to be open before LoadBI, which fills the shop's tables in memory from it.
        SettingsStore::OpenInMemory();
        ShopManager::LoadBI();
        manager = GameObject::Create("Ammo")->AddComponent<AmmoManager>();
    }
    // The ID is the key of the shop's count, so tests pass the same number to SetBIValue. The
    // stack size is both the start count of a created reserve and the step of AddAmmo: with 30, a
    // new reserve holds 30 and one pick-up makes it 60.
    GameItemAmmo* Item(int id, AmmoTypes type, int perStack) {
        auto* item = GameObject::Create("item" + std::to_string(id))->AddComponent<GameItemAmmo>();
        item->ID = id;
        item->AmmoType = type;
        item->ShopVariables.PerStackAmount = perStack;
        return item;
    }
    // A reserve placed under the manager in the scene.
    JointAmmoContainer* Placed(GameItemAmmo* item, int count) {
        auto* go = GameObject::Create("placed");
        // Being under the manager is what lets GetContainer find this reserve, as nothing else
        // hands it over.
        go->transform()->SetParent(manager->transform(), false);
        auto* c = go->AddComponent<JointAmmoContainer>();
        c->GameItemAmmo = item;
        // This count lasts only until the first lookup, which replaces it with the stored one.
        c->set_AmmoCount(count);
        return c;
    }
    AmmoManager* manager = nullptr;
};

TEST_F(AmmoTest, EachTypeHasOneSharedReserveThatPickUpsFill) {
    manager->CreateContainer(Item(10, AmmoTypes::mm9, 30));
    manager->CreateContainer(Item(11, AmmoTypes::cal12, 8));
    JointAmmoContainer* pistols = manager->GetContainer(AmmoTypes::mm9);
    ASSERT_NE(pistols, nullptr);
    EXPECT_EQ(pistols->gameObject()->name(), "mm9");
    EXPECT_EQ(pistols->AmmoCount(), 30);
    manager->AddAmmo(AmmoTypes::mm9);
    EXPECT_EQ(manager->GetContainer(AmmoTypes::mm9), pistols);
    EXPECT_EQ(pistols->AmmoCount(), 60);
    EXPECT_EQ(manager->GetContainer(AmmoTypes::cal12)->AmmoCount(), 8);
    // A draw by one weapon is what every other weapon of the type sees.
    pistols->set_AmmoCount(pistols->AmmoCount() - 12);
    EXPECT_EQ(manager->GetContainer(AmmoTypes::mm9)->AmmoCount(), 48);
}

TEST_F(AmmoTest, ASecondItemOfATypeChangesNothing) {
    GameItemAmmo* first = Item(10, AmmoTypes::mm9, 30);
    manager->CreateContainer(first);
    // Had the second item been merged or taken over, the count would be 130 or 100 instead of 30.
    manager->CreateContainer(Item(12, AmmoTypes::mm9, 100));
    EXPECT_EQ(manager->ammoContainers.size(), 1u);
    EXPECT_EQ(manager->GetContainer(AmmoTypes::mm9)->GameItemAmmo.get(), first);
    EXPECT_EQ(manager->GetContainer(AmmoTypes::mm9)->AmmoCount(), 30);
}

TEST_F(AmmoTest, UnknownTypesGiveNothingAndAddNothing) {
    manager->CreateContainer(Item(10, AmmoTypes::mm9, 30));
    EXPECT_EQ(manager->GetContainer(AmmoTypes::Rocket), nullptr);
    // Neither call may create a reserve or fall back to the existing one, so the 9 mm count has to
    // stay at 30.
    manager->AddAmmo(AmmoTypes::Rocket);
    manager->AddAmmo(AmmoTypes::None);
    manager->UpdateAmmo(AmmoTypes::Rocket);
    EXPECT_EQ(manager->GetContainer(AmmoTypes::mm9)->AmmoCount(), 30);
}

TEST_F(AmmoTest, APlacedReserveLoadsItsStoredCountOnFirstUse) {
    // The value is stored before the first lookup because that lookup reads it: the 5 given to the
    // placed reserve gives way to 77.
    ShopManager::SetBIValue(10, 77);
    JointAmmoContainer* c = Placed(Item(10, AmmoTypes::mm9, 30), 5);
    EXPECT_EQ(manager->GetContainer(AmmoTypes::mm9), c);
    EXPECT_EQ(c->AmmoCount(), 77);
}

TEST_F(AmmoTest, ASavedReserveComesBackInTheNextSession) {
    JointAmmoContainer* c = Placed(Item(10, AmmoTypes::mm9, 30), 0);
    // The first call also triggers the load, which finds nothing stored, so two stacks of 30 make
    // 60.
    manager->AddAmmo(AmmoTypes::mm9);
    manager->AddAmmo(AmmoTypes::mm9);
    c->SaveAmmo();
    // The manager and reserve of the first session are not used after this; both are built again
    // below, so the 60 can only come from the store.
    engine().Reset();
    ShopManager::LoadBI();  // the store stays; the tables in memory are read again
    manager = GameObject::Create("Ammo")->AddComponent<AmmoManager>();
    JointAmmoContainer* again = Placed(Item(10, AmmoTypes::mm9, 30), 0);
    EXPECT_EQ(manager->GetContainer(AmmoTypes::mm9), again);
    EXPECT_EQ(again->AmmoCount(), 60);
}

// In each case the expected count is what the shop stores plus the change made in play, for
// example 150 + 30 = 180 or 100 - 20 = 80.
struct ReloadCase {
    const char* what;
    int stored;       // read at first use
    int playChange;   // picked up (+) or fired (-) since
    int shopStores;   // what the shop writes before the reload
    int expected;
};
class AmmoReload : public AmmoTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(AmmoReload, AReloadFromTheStoreKeepsWhatPlayChangedSinceTheLastSync) {
    const auto c = GetParam();
    ShopManager::SetBIValue(10, c.stored);
    JointAmmoContainer* reserve = Placed(Item(10, AmmoTypes::mm9, 30), 0);
    // This lookup does the first load and so sets the count from which later changes are measured.
    ASSERT_EQ(manager->GetContainer(AmmoTypes::mm9)->AmmoCount(), c.stored);
    reserve->set_AmmoCount(reserve->AmmoCount() + c.playChange);
    ShopManager::SetBIValue(10, c.shopStores);
    // In the first case the reserve went from 100 to 130 while the shop wrote 150. Taking the
    // store alone would give 150 and lose the pick-up; keeping memory alone would give 130 and
    // lose the purchase.
    manager->UpdateAmmo(AmmoTypes::mm9);
    EXPECT_EQ(reserve->AmmoCount(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, AmmoReload,
                         ::testing::Values(ReloadCase{"picked up, then bought", 100, 30, 150, 180},
                                           ReloadCase{"fired, store unchanged", 100, -20, 100, 80},
                                           ReloadCase{"nothing changed", 100, 0, 100, 100},
                                           ReloadCase{"bought only", 0, 0, 30, 30}));

TEST_F(AmmoTest, PausingOrQuittingSavesAmmunitionGainedInPlay) {
    for (bool quit : {false, true}) {
        ShopManager::SetBIValue(10, 40);
        JointAmmoContainer* c = Placed(Item(10, AmmoTypes::mm9, 30), 0);
        manager->AddAmmo(AmmoTypes::mm9);
        ASSERT_EQ(c->AmmoCount(), 70);
        if (quit)
            manager->OnApplicationQuit();
        else
            engine().SendApplicationPause(true);
        EXPECT_EQ(ShopManager::GetBIValue(10, false), 70) << (quit ? "quit" : "pause");
        // Reading the tables again discards what was held only in memory, so a save that never
        // reached the store would fail the next check.
        ShopManager::LoadBI();
        EXPECT_EQ(ShopManager::GetBIValue(10, false), 70) << "stored, not only in memory";
        // Repeats the fixture's setup so that the quit pass does not meet the manager or reserve
        // of the pause pass.
        engine().Reset();
        SettingsStore::OpenInMemory();
        ShopManager::LoadBI();
        manager = GameObject::Create("Ammo")->AddComponent<AmmoManager>();
    }
}

TEST_F(AmmoTest, ResumingDoesNotSave) {
    ShopManager::SetBIValue(10, 40);
    Placed(Item(10, AmmoTypes::mm9, 30), 0);
    manager->AddAmmo(AmmoTypes::mm9);
    manager->OnApplicationPause(false);
    // The reserve holds 70 by now, so 40 shows that the resume call wrote nothing.
    EXPECT_EQ(ShopManager::GetBIValue(10, false), 40);
}

TEST_F(AmmoTest, SavingOnQuitNeverOverwritesAStoredCountItNeverRead) {
    ShopManager::SetBIValue(10, 500);
    // A created reserve starts at 30 without reading the stored 500. Item 11 has no stored count
    // to lose, so its 8 is written.
    manager->CreateContainer(Item(10, AmmoTypes::mm9, 30));
    manager->CreateContainer(Item(11, AmmoTypes::cal12, 8));
    manager->OnApplicationQuit();
    EXPECT_EQ(ShopManager::GetBIValue(10, false), 500);
    EXPECT_EQ(ShopManager::GetBIValue(11, false), 8);
}

TEST_F(AmmoTest, APlayerEnergyReserveCountsWholeStaminaAndIsSavedOnPause) {
    auto* player = GameObject::Create("Player")->AddComponent<Player>();
    // The count is the whole part of the current stamina: 35.7 gives 35, not 36.
    player->stats.stamina.Setup(35.7f, 100.0f);
    GameObject::Create("Players")->AddComponent<PlayerManager>()->Player = player;
    auto* go = GameObject::Create("Battery");
    go->transform()->SetParent(manager->transform(), false);
    auto* energy = go->AddComponent<EnergyAmmoContainer>();
    energy->IsPlayer = true;
    energy->GameItemAmmo = Item(20, AmmoTypes::Battery, 10);
    // For the player's reserve the count follows stamina, so the 3 set here does not show in the
    // next read.
    energy->set_AmmoCount(3);
    EXPECT_EQ(energy->AmmoCount(), 35);
    ASSERT_EQ(manager->GetContainer(AmmoTypes::Battery), energy);
    // Stamina changes without going through the reserve, so the save has to take the current
    // value, 12, and not the 35 read earlier.
    player->stats.stamina.Current = 12.2f;
    engine().SendApplicationPause(true);
    EXPECT_EQ(ShopManager::GetBIValue(20, false), 12);
}

TEST_F(AmmoTest, AnEnergyReserveOfAnotherOwnerKeepsItsOwnCount) {
    // IsPlayer is left unset, so the reserve is tied to no stamina and the count set is the count
    // read.
    auto* energy = GameObject::Create("Battery")->AddComponent<EnergyAmmoContainer>();
    energy->set_AmmoCount(7);
    EXPECT_EQ(energy->AmmoCount(), 7);
    EXPECT_EQ(energy->stamina(), nullptr);
}

}  // namespace
