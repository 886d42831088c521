// Items given in the city go onto the hero: a weapon not owned lands in the first slot of its
// kind, one owned and in use stays where it is, a bonus pays at once, and the loadout is stored.
#include <gtest/gtest.h>

#include "economy/GameItem.h"
#include "economy/ItemsManager.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "economy/StuffManager.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/PlayerFixture.h"
#include "weapons/Weapon.h"
#include "weapons/WeaponController.h"

using namespace Game::Items;
using platform::GameObject;

namespace {

// Loads the game play scene and puts items on its hero through the shop and directly through
// StuffManager, then reads back what is worn or paid. Each test starts from the controller and
// item registry that SetUp takes from the running scene. The weapon test works out the expected
// slot first, gives the weapon, and compares the loadout key with that slot, again after a reload
// and after a second gift. The other test skips the shop and equips items built on the spot.
class GivingItemsInCityTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(1.0f);
        items = ItemsManager::Instance();
        ASSERT_NE(items, nullptr);
        ASSERT_NE(StuffManager::Instance(), nullptr) << "the scene applies given items";
        controller = PlayerManager::Instance()->DefaultWeaponController.get();
        ASSERT_NE(controller, nullptr);
    }
    GameItemWeapon* WeaponNamed(const std::string& name) {
        // Tries the IDs 1 to 2999 in rising order, so with two weapons of one name the lower ID
        // wins. Other kinds of item fail the cast and are passed over; null means no such weapon.
        for (int id = 1; id < 3000; ++id)
            if (auto* w = dynamic_cast<GameItemWeapon*>(items->GetItem(id)); w && w->ShopVariables.Name == name) return w;
        return nullptr;
    }
    ItemsManager* items = nullptr;
    WeaponController* controller = nullptr;
};

}  // namespace

TEST_F(GivingItemsInCityTest, AGivenWeaponGoesIntoTheFirstSlotOfItsKindAndTheLoadoutIsStored) {
    GameItemWeapon* shotgun = WeaponNamed("Shotgun");
    ASSERT_NE(shotgun, nullptr);
    ASSERT_FALSE(StuffManager::AlredyEquiped(shotgun));
    // Taken before the gift, while the loadout is still untouched; -1 would mean the hero has no
    // slot for this kind.
    const int slot = controller->WeaponSet.FirstSlotOfType(WeaponController::GetTargetSlot(shotgun->Weapon.get()));
    ASSERT_NE(slot, -1);
    EXPECT_TRUE(StuffManager::CanEquipInstantly(shotgun, false));
    Game::Shop::ShopManager::Give(shotgun, false);
    std::string key;
    EXPECT_TRUE(StuffManager::AlredyEquiped(shotgun, key)) << "it is worn at once";
    EXPECT_EQ(key, Game::Shop::Loadout::KeyFromWeaponSlot(slot));
    EXPECT_TRUE(Game::Shop::ShopManager::BoughtAlredy(shotgun));
    // The stored loadout holds it for the next run.
    Game::Shop::PlayerStoreProfile::LoadLoadout();
    EXPECT_TRUE(StuffManager::AlredyEquiped(shotgun));

    // Given again (a single item already owned): nothing changes.
    Game::Shop::ShopManager::Give(shotgun, false);
    EXPECT_TRUE(StuffManager::AlredyEquiped(shotgun, key));
    EXPECT_EQ(key, Game::Shop::Loadout::KeyFromWeaponSlot(slot));
}

TEST_F(GivingItemsInCityTest, ABonusPaysWhenItIsPutOnAndAKindWithoutItsSystemIsRefused) {
    GameObject* holder = GameObject::Create("Bonus");
    auto* bonus = holder->AddComponent<GameItemBonus>();
    bonus->Type = ItemsTypes::Bonus;
    bonus->BonusType = BonusTypes::EXP;
    bonus->BonusValue = 70;
    // The hero may already have experience, so the payment is measured as a difference: 70 more
    // than before.
    const int before = PlayerInfoManager::Experience();
    StuffManager::Instance()->EquipItem(bonus, true);
    EXPECT_EQ(PlayerInfoManager::Experience(), before + 70);
    bonus->BonusType = BonusTypes::VIP;
    bonus->BonusValue = 2;
    StuffManager::Instance()->EquipItem(bonus, true);
    // The VIP bonus is checked as the level itself, 2, not as an amount added to an earlier one.
    EXPECT_EQ(PlayerInfoManager::VipLevel(), 2);
    EXPECT_FALSE(StuffManager::CanEquipInstantly(bonus, true)) << "bonuses wait for InstantEquip";

    auto* cape = GameObject::Create("Cape")->AddComponent<GameItemClothes>();
    cape->Type = ItemsTypes::Clothes;
    cape->ID = 4321;
    // The instant check says yes to clothes, so the refusal has to come from EquipItem itself,
    // which leaves the cape unworn.
    EXPECT_TRUE(StuffManager::CanEquipInstantly(cape, false));
    StuffManager::Instance()->EquipItem(cape, true);
    EXPECT_FALSE(StuffManager::AlredyEquiped(cape)) << "no costume system: nothing is worn";
}
