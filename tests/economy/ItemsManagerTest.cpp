// The item registry (duplicate IDs, inactive items, no item 0) and the items' own rules: the
// money and VIP bonuses, the weapon maxima, and matching an item by its parameters.
#include <gtest/gtest.h>

#include <limits>

#include "economy/GameItem.h"
#include "economy/ItemsManager.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerInfoManager.h"
#include "tests/player/PlayerFixture.h"
#include "weapons/Weapon.h"

using namespace Game::Items;
using platform::GameObject;

namespace {

// Builds a small catalogue under one root object and checks how the registry takes it in and how
// single items judge themselves. Item hangs objects under the inactive root, the test fills in
// their fields, and Assemble then switches the root on and runs Init. Tests of purchase rules and
// parameter matching ask the items directly and never assemble the registry. The two helper
// classes stand in for a real weapon and for an item that counts its set-up calls.
class ItemsTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        root = GameObject::Create("Items");
        // Kept off while the test is still setting IDs, names and weapons; Assemble turns it on.
        root->SetActive(false);
        registry = root->AddComponent<ItemsManager>();
    }
    template <class T = GameItem>
    T* Item(const std::string& name, int id) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(root->transform(), false);
        T* item = go->AddComponent<T>();
        item->ID = id;
        item->ShopVariables.Name = name;
        return item;
    }
    void Assemble() {
        // The root goes on before Init because the registry leaves inactive items out.
        root->SetActive(true);
        registry->Init();
    }
    GameObject* root = nullptr;
    ItemsManager* registry = nullptr;
};

// A weapon that only carries its numbers.
class StatsWeapon : public Weapon {
public:
    // The attacks do nothing: the weapon items only need the Damage and AttackDelay fields.
    void Attack(HitEntity*) override {}
    void Attack(HitEntity*, const platform::Vector3&) override {}
    void Attack(HitEntity*, HitEntity*) override {}
};

// Counts its Init calls.
class CountingItem : public GameItem {
public:
    int inits = 0;
    void Init() override { ++inits; }
};

}  // namespace

TEST_F(ItemsTest, ASecondItemWithTheSameIdTakesItsObjectsNumberAndAThirdWithNoFreeNumberIsLeftOut) {
    GameItem* first = Item("First", 5);
    GameItem* second = Item("Second", 5);
    GameItem* third = Item("Third", 5);
    // The number the third would fall back to is already the catalogue ID of another item.
    GameItem* holder = Item("Holder", third->gameObject()->GetInstanceID());
    // Moved to the front so that it claims its number before the third item falls back to it. The
    // order is then: holder takes the number, first takes 5, second finds 5 taken and uses its
    // object's number, third finds both 5 and its own number taken.
    holder->transform()->SetAsFirstSibling();
    registry->ShowDebug = true;
    Assemble();
    EXPECT_EQ(registry->GetItem(5), first);
    EXPECT_EQ(second->ID, second->gameObject()->GetInstanceID());
    EXPECT_EQ(registry->GetItem(second->ID), second);
    EXPECT_EQ(registry->GetItem(third->ID), holder) << "the third is not registered";
    // Holder, first and second; the third has no entry at all.
    EXPECT_EQ(registry->Items.size(), 3u);
    EXPECT_TRUE(log.Contains(platform::LogType::Error, "Third не добавлен. Предмет с таким ID уже сеществует."));
    EXPECT_TRUE(log.Contains(platform::LogType::Warning, "Second - предмет с таким ID уже сеществует. Пытаюсь переполучить ID."));
}

TEST_F(ItemsTest, InactiveItemsAreNotRegisteredNorInitialisedAndThereIsNoItemZero) {
    auto* on = Item<CountingItem>("On", 1);
    auto* off = Item<CountingItem>("Off", 2);
    off->gameObject()->SetActive(false);
    Assemble();
    // Assemble has already run Init, so a registry that repeated its work would raise the count to
    // 2.
    registry->Init();  // once per registry
    EXPECT_EQ(on->inits, 1);
    EXPECT_EQ(off->inits, 0);
    EXPECT_EQ(registry->GetItem(2), nullptr);
    EXPECT_EQ(registry->GetItem(0), nullptr);
    EXPECT_EQ(ItemsManager::Instance(), registry);
}

TEST_F(ItemsTest, AMoneyBonusCannotPushMoneyPastTheMaximumEvenNearTheTop) {
    MakeInfo();
    auto* bonus = Item<GameItemBonus>("Money", 1);
    bonus->BonusType = BonusTypes::Money;
    struct Case {
        int money, bonus;
        bool buyable;
    };
    const int max = PlayerInfoManager::MoneyMaxValue;
    // The limit itself is allowed: max - 1000 plus 1000 is exactly the maximum, while max - 999
    // plus 1000 is one over and refused.
    const Case cases[] = {{0, 1000, true}, {max - 1000, 1000, true}, {max - 999, 1000, false},
                          // The sum passes 32 bits: no wrap into a small negative that would pass.
                          {max, std::numeric_limits<int>::max(), false}};
    for (const Case& c : cases) {
        PlayerInfoManager::set_Money(c.money);
        bonus->BonusValue = c.bonus;
        EXPECT_EQ(bonus->CanBeBought(), c.buyable) << c.money << " + " << c.bonus;
    }
}

TEST_F(ItemsTest, AVipBonusIsBoughtOnlyBelowItsLevel) {
    MakeInfo();
    auto* vip = Item<GameItemBonus>("Vip3", 1);
    vip->BonusType = BonusTypes::VIP;
    vip->BonusValue = 3;
    for (int level = 0; level <= 4; ++level) {
        PlayerInfoManager::set_VipLevel(level);
        // For a bonus of level 3 the levels 0, 1 and 2 may buy; 3 already has it and 4 is above
        // it.
        EXPECT_EQ(vip->CanBeBought(), level < 3) << level;
    }
    vip->BonusType = BonusTypes::Gems;
    // The level is still 4 from the loop and the value still 3, so this shows that the level rule
    // holds for VIP bonuses only.
    EXPECT_TRUE(vip->CanBeBought());
}

TEST_F(ItemsTest, ItemsMatchTheShopsParameters) {
    auto* bonus = Item<GameItemBonus>("Vip2", 1);
    bonus->BonusType = BonusTypes::VIP;
    bonus->BonusValue = 2;
    EXPECT_TRUE(bonus->SameParametrWithOther({int64_t(0), int64_t(2)}));
    // The second number is compared with the bonus value. When it is left out, as in the next
    // check, the value does not matter, but an empty list or one number too many does not match.
    EXPECT_FALSE(bonus->SameParametrWithOther({int64_t(0), int64_t(3)}));
    EXPECT_TRUE(bonus->SameParametrWithOther({int64_t(0)}));
    EXPECT_FALSE(bonus->SameParametrWithOther({}));
    EXPECT_FALSE(bonus->SameParametrWithOther({int64_t(0), int64_t(2), int64_t(2)}));

    auto* ammo = Item<GameItemAmmo>("Ammo", 2);
    ammo->AmmoType = AmmoTypes::mm9;
    EXPECT_TRUE(ammo->SameParametrWithOther({int64_t(AmmoTypes::mm9)}));
    EXPECT_FALSE(ammo->SameParametrWithOther({}));

    auto* pack = Item<GameItemPack>("Pack", 3);
    GameItemPack other;
    EXPECT_TRUE(pack->SameParametrWithOther({static_cast<const void*>(&pack->PackedItems)}));
    // Neither list was filled, so equal contents are not enough: the pack is recognised by the
    // address of its own list.
    EXPECT_FALSE(pack->SameParametrWithOther({static_cast<const void*>(&other.PackedItems)}));
    EXPECT_FALSE(pack->SameParametrWithOther({}));

    auto* ability = Item<GameItemWallClimb>("Climb", 4);
    EXPECT_TRUE(ability->SameParametrWithOther({}));
    // An ability ignores the parameters it is given, while a plain item, below, turns down even a
    // single number.
    EXPECT_TRUE(ability->SameParametrWithOther({int64_t(9)}));
    GameItem plain;
    EXPECT_FALSE(plain.SameParametrWithOther({int64_t(0)}));
}

TEST_F(ItemsTest, WeaponItemsKeepTheLargestDamageUpToTheLimitAndTheSmallestDelay) {
    // These are static and shared by all weapon items, so values from an earlier test would spoil
    // the result. They are put back to zero at the end for the same reason.
    GameItemWeapon::maxDamage = 0.0f;
    GameItemWeapon::minAttackDelay = 0.0f;
    auto weaponItem = [&](const char* name, int id, float damage, float delay) {
        auto* item = Item<GameItemWeapon>(name, id);
        auto* w = GameObject::CreateTemplate(std::string(name) + " weapon")->AddComponent<StatsWeapon>();
        w->Damage = damage;
        w->AttackDelay = delay;
        item->Weapon = w;
        return item;
    };
    auto* light = weaponItem("Light", 1, 40.0f, 0.5f);
    weaponItem("Heavy", 2, 450.0f, 1.5f);
    weaponItem("Quick", 3, 10.0f, 0.1f);
    Assemble();
    // The largest damage is 450, but it is held at the limit of 300.
    EXPECT_FLOAT_EQ(GameItemWeapon::maxDamage, 300.0f);
    // The starting 0 must count as not yet set: as a plain minimum it would stay below 0.5, 1.5
    // and 0.1.
    EXPECT_FLOAT_EQ(GameItemWeapon::minAttackDelay, 0.1f);
    // The weapon item is matched by the pointer to its weapon, and a call without parameters finds
    // nothing.
    EXPECT_TRUE(light->SameParametrWithOther({static_cast<const void*>(light->Weapon.get())}));
    EXPECT_FALSE(light->SameParametrWithOther({}));
    GameItemWeapon::maxDamage = 0.0f;
    GameItemWeapon::minAttackDelay = 0.0f;
}
