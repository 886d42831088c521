// The weapon controller: typed slots and the loadout, switching, attack requests and firing, the
// damage it applies for the current weapon, and the attack states' behaviour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/GameItem.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "foundation/BaseProfile.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/AmmoHud.h"
#include "weapons/WeaponController.h"

using namespace platform;
using Game::Items::GameItemWeapon;
using Game::Shop::Loadout;
using Game::Shop::PlayerStoreProfile;
using weapons_test::WeaponScene;

namespace {

// Counts the attacks it is asked for, by form.
class CountingWeapon : public Weapon {
public:
    // One counter for each Attack overload. The overrides do nothing else, with no delay,
    // ammunition or hit, so the numbers show exactly which form the controller called and how
    // often.
    int plain = 0, byDirection = 0, atVictim = 0;
    void Attack(HitEntity*) override { ++plain; }
    void Attack(HitEntity*, const Vector3&) override { ++byDirection; }
    void Attack(HitEntity*, HitEntity*) override { ++atVictim; }
};

// Base for the controller tests. Arm() builds a five-slot controller on a body, GunItem() makes
// something to equip, and StoredSlot() reads back what reached the saved profile.
class ControllerTest : public WeaponScene {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        Game::Shop::ShopManager::LoadBI();
        // CurrentLoadout is static and outlives a test, so it is emptied here to keep one test's
        // weapons out of the next.
        PlayerStoreProfile::CurrentLoadout = Loadout();
    }

    // Fists, melee, secondary, main, heavy; every slot holds weapons at a hand placeholder.
    WeaponController* Arm(HitEntity* owner) {
        auto* wc = owner->gameObject()->AddComponent<WeaponController>();
        hand = GameObject::Create("Hand");
        hand->transform()->SetParent(owner->transform(), false);
        // The order fixes the indices used throughout: 0 fists, 1 melee, 2 secondary, 3 main, 4
        // heavy. All five slots share the one hand.
        for (WeaponSlotTypes t : {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional,
                                  WeaponSlotTypes::Main, WeaponSlotTypes::Heavy}) {
            WeaponSlot slot;
            slot.WeaponSlotType = t;
            slot.Placeholder = hand;
            wc->WeaponSet.Slots.push_back(slot);
        }
        // The slots are in place before Initialization runs. No weapon is put in them here, so
        // tests start without a current weapon.
        wc->Initialization();
        return wc;
    }

    // A shop item whose weapon template is a gun of the given type.
    GameItemWeapon* GunItem(int id, WeaponTypes type, DamageType damageType = DamageType::Bullet) {
        auto* tpl = GameObject::CreateTemplate("Gun" + std::to_string(id));
        // The muzzle child carries the name RangedWeapon::MuzzleName and is in place before the
        // gun component is added.
        auto* muzzle = GameObject::Create(RangedWeapon::MuzzleName);
        muzzle->transform()->SetParent(tpl->transform(), false);
        auto* gun = tpl->AddComponent<RangedWeapon>();
        gun->Type = type;
        gun->Damage = 15.0f;
        gun->WeaponDamageType = damageType;
        gun->AttackDelay = 0.1f;
        gun->AttackDistance = 100.0f;
        // With a cartridge of 10 and 20 rounds in reserve, an equipped copy shows "10 / 10": ten
        // loaded and ten left over.
        gun->AmmoCartridgeCapacity = 10;
        gun->AmmoOutOfCartridgeCount = 20;
        auto* item = GameObject::Create("item" + std::to_string(id))->AddComponent<GameItemWeapon>();
        // This ID is what the loadout stores and what EquipWeapon returns when the item is
        // replaced, so tests give their items different numbers.
        item->ID = id;
        item->Weapon = gun;
        return item;
    }

    static Loadout Stored() { return BaseProfile::GetValue<Loadout>(PlayerStoreProfile::loadoutSavingKey); }
    // Four kinds of answer: -100 if no loadout was ever saved, -1 if the saved one has no entry
    // for the slot, 0 for a slot saved as empty, otherwise the item's ID.
    static int StoredSlot(int slot) {
        if (!BaseProfile::HasKey(PlayerStoreProfile::loadoutSavingKey)) return -100;
        // Kept in a local because Find returns a pointer into the loadout, which must still exist
        // when the ID is read.
        const Loadout stored = Stored();
        const int* id = stored.Weapons.Find(Loadout::KeyFromWeaponSlot(slot));
        return id ? *id : -1;
    }

    // The placeholder made by the latest Arm() call; arming a second controller replaces it.
    GameObject* hand = nullptr;
};

TEST_F(ControllerTest, EquippingMakesThePooledCopyCurrentUnderThePlaceholderAndStoresTheLoadout) {
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    WeaponController* wc = Arm(owner);
    GameItemWeapon* pistol = GunItem(11, WeaponTypes::Pistol);
    EXPECT_EQ(wc->CurrentWeapon(), nullptr);

    // EquipWeapon returns the ID of the item that was in the slot, and 0 here because the slot was
    // empty.
    EXPECT_EQ(wc->EquipWeapon(pistol, 2, false), 0);

    Weapon* current = wc->CurrentWeapon();
    ASSERT_NE(current, nullptr);
    // The item's gun is a template. The controller must hold a copy in WeaponInstance and keep the
    // template itself in WeaponPrefab.
    EXPECT_NE(current, pistol->Weapon.get());
    EXPECT_EQ(wc->WeaponSet.Slots[2].WeaponInstance.get(), current);
    EXPECT_EQ(wc->WeaponSet.Slots[2].WeaponPrefab.get(), pistol->Weapon.get());
    EXPECT_EQ(wc->CurrentSlotIndex(), 2);
    EXPECT_TRUE(current->gameObject()->activeSelf());
    EXPECT_EQ(current->transform()->parent(), hand->transform());
    EXPECT_EQ(current->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(current->WeaponOwner(), owner);
    EXPECT_EQ(StoredSlot(2), 11);
}

TEST_F(ControllerTest, EquippingIntoTheCurrentSlotLeavesTheOldWeaponAndEndsWithTheNewOne) {
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    WeaponController* wc = Arm(owner);
    wc->EquipWeapon(GunItem(11, WeaponTypes::Pistol), 2, false);
    auto* old = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(old, nullptr);
    // Fires four rounds. Moving lastAttackTime far into the past gets each one past the 0.1 second
    // delay without running time. Of 20 rounds, 10 were loaded and 10 kept; 6 stay loaded after
    // the shots, and 10 + 6 = 16 are back in reserve after the swap.
    for (int i = 0; i < 4; ++i) {
        old->lastAttackTime = -1e9f;
        old->PrepareAttack();
    }

    // The returned 11 is the ID of the pistol that was replaced.
    EXPECT_EQ(wc->EquipWeapon(GunItem(12, WeaponTypes::SMG), 2, false), 11);

    // The old copy was left (its cartridge back in its reserve) and went back to the pool.
    EXPECT_EQ(old->AmmoOutOfCartridgeCount, 16);
    // The pointer stays valid after the swap because the copy is only deactivated, not destroyed.
    EXPECT_FALSE(old->gameObject()->activeSelf());
    // The controller must take its handler off a weapon it lets go, or a later user of the pooled
    // copy would still report hits to it.
    EXPECT_EQ(old->InflictDamageEvent, nullptr);
    Weapon* current = wc->CurrentWeapon();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, old);
    EXPECT_EQ(wc->WeaponSet.Slots[2].WeaponInstance.get(), current);
    EXPECT_EQ(StoredSlot(2), 12);
}

TEST_F(ControllerTest, ATemporaryWeaponNeverReachesTheStoredLoadout) {
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    WeaponController* wc = Arm(owner);
    wc->EquipWeapon(GunItem(21, WeaponTypes::Rifle), 3, false);
    ASSERT_EQ(StoredSlot(3), 21);

    // The last argument marks the weapon as temporary. The call still reports 21, the item it
    // displaced in the slot.
    EXPECT_EQ(wc->EquipWeapon(GunItem(22, WeaponTypes::Rifle), 3, true), 21);
    auto* temp = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(temp, nullptr);
    EXPECT_FALSE(temp->IsFiniteAmmo);
    // Without finite ammunition the text shows the cartridge alone, with no reserve part.
    EXPECT_EQ(temp->AmmoCountText(), "10");
    EXPECT_EQ(StoredSlot(3), 21);

    // A later saved change stores the loadout whole: the mission's rifle must not be in it.
    wc->EquipWeapon(GunItem(23, WeaponTypes::Pistol), 2, false);
    EXPECT_EQ(StoredSlot(2), 23);
    EXPECT_EQ(StoredSlot(3), 21);
    // The loadout in memory is checked as well, since that is what the next save writes out.
    const int* live = PlayerStoreProfile::CurrentLoadout.Weapons.Find(Loadout::KeyFromWeaponSlot(3));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(*live, 21);
}

class BadSlot : public ControllerTest, public ::testing::WithParamInterface<int> {};

TEST_P(BadSlot, IsRefusedWithAnErrorLineAndChangesNothing) {
    const int index = GetParam();
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    WeaponController* wc = Arm(owner);
    wc->EquipWeapon(GunItem(31, WeaponTypes::Pistol), 2, false);
    Weapon* current = wc->CurrentWeapon();
    // Clears what the set-up logged, so that the count below covers the three refused calls alone.
    log.Clear();

    // -1 marks a refusal, unlike 0, which means that an empty slot was filled.
    EXPECT_EQ(wc->EquipWeapon(GunItem(32, WeaponTypes::Pistol), index, false), -1);
    wc->ChooseSlot(index);
    wc->UnEquipWeapon(index);

    // One error line for each call: equip, choose and unequip check the index separately.
    EXPECT_EQ(log.Count(LogType::Error), 3u);
    EXPECT_EQ(wc->CurrentWeapon(), current);
    EXPECT_EQ(wc->CurrentSlotIndex(), 2);
    EXPECT_FALSE(PlayerStoreProfile::CurrentLoadout.Weapons.ContainsKey(Loadout::KeyFromWeaponSlot(index)));
}

// Arm() makes slots 0 to 4, so 5 is the first index past the end; -1 and -7 lie below the range
// and 100 far above it.
INSTANTIATE_TEST_SUITE_P(Indices, BadSlot, ::testing::Values(-1, -7, 5, 100));

TEST_F(ControllerTest, ALockedSetRefusesEveryChange) {
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    WeaponController* wc = Arm(owner);
    wc->EquipWeapon(GunItem(41, WeaponTypes::Pistol), 2, false);
    wc->EquipWeapon(GunItem(42, WeaponTypes::Rifle), 3, false);
    Weapon* current = wc->CurrentWeapon();
    // The rifle, equipped last, is current at this point, so the choice of slot 2 and the switch
    // to fists below would both be visible if they went through.
    wc->LockWeponSet();

    EXPECT_EQ(wc->EquipWeapon(GunItem(43, WeaponTypes::Rifle), 3, false), -1);
    wc->ChooseSlot(2);
    wc->UnEquipWeapon(3);
    wc->ActivateFists();

    EXPECT_EQ(wc->CurrentWeapon(), current);
    EXPECT_EQ(StoredSlot(3), 42);
    wc->UnlockWeponSet();
    // The same call that was ignored above now changes the weapon, which shows that the lock was
    // what held it back.
    wc->ChooseSlot(2);
    EXPECT_NE(wc->CurrentWeapon(), current);
}

TEST_F(ControllerTest, UnequippingTheCurrentSlotTakesTheFistsAndStoresAnEmptySlot) {
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    WeaponController* wc = Arm(owner);
    wc->EquipWeapon(GunItem(51, WeaponTypes::Heavy), 4, false);
    Weapon* heavy = wc->CurrentWeapon();
    ASSERT_NE(heavy, nullptr);

    wc->UnEquipWeapon(4);

    EXPECT_EQ(wc->CurrentWeapon(), nullptr);  // the fists slot of this set is empty
    EXPECT_FALSE(heavy->gameObject()->activeSelf());
    EXPECT_EQ(wc->WeaponSet.Slots[4].WeaponInstance.get(), nullptr);
    EXPECT_TRUE(wc->WeaponSlotIsEmpty(4));
    // An emptied slot is saved as 0 and not dropped from the loadout; StoredSlot() would give -1
    // for a missing entry. A later session can then tell that the slot was emptied on purpose.
    EXPECT_EQ(StoredSlot(4), 0);
}

TEST_F(ControllerTest, TheDamageComesFromTheWeaponWithItsTypeAndTheControllersOwner) {
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    std::vector<float> damages;
    HitEntity* victim = Body("victim", Vector3(0, 0, 10), Faction::Civilian, &damages);
    WeaponController* wc = Arm(owner);
    // Energy is used because GunItem() defaults to Bullet; a controller that ignored the weapon's
    // own type would be caught.
    wc->EquipWeapon(GunItem(61, WeaponTypes::Rifle, DamageType::Energy), 3, false);

    // Attack only records the request. The shot itself comes from AttackWithWeapon, so both calls
    // are needed, in this order.
    wc->Attack(Vector3(0, 0, 1));
    wc->AttackWithWeapon();

    // Body() was given this vector to collect the damage the victim takes; a single entry means
    // that one shot was applied once.
    ASSERT_EQ(damages.size(), 1u);
    EXPECT_FLOAT_EQ(damages[0], 15.0f);
    EXPECT_EQ(victim->LastDamageType, DamageType::Energy);
    EXPECT_EQ(victim->LastHitOwner.get(), owner);
}

TEST_F(ControllerTest, TheLastControllerToMakeAWeaponCurrentOwnsItsNotifications) {
    HitEntity* first = Body("first", Vector3::zero(), Faction::Gang);
    HitEntity* second = Body("second", Vector3(3, 0, 0), Faction::Gang);
    HitEntity* victim = Body("victim", Vector3(0, 0, 10), Faction::Civilian);
    WeaponController* a = Arm(first);
    a->EquipWeapon(GunItem(71, WeaponTypes::Rifle), 3, false);
    Weapon* gun = a->CurrentWeapon();
    WeaponController* b = Arm(second);
    // The same gun is put into the second controller's slot by hand, and ChooseSlot then makes
    // that controller the last to take it.
    b->WeaponSet.Slots[3].WeaponInstance = gun;
    b->ChooseSlot(3);

    // The first controller still holds the gun as its current weapon and can fire it. Two handlers
    // would take 30 from the victim's health and leave 970, where one leaves 985.
    a->Attack(Vector3(0, 0, 1));
    a->AttackWithWeapon();

    // One hit, applied once, by the controller that armed the gun last.
    EXPECT_FLOAT_EQ(victim->Health.Current, 1000.0f - 15.0f);
    EXPECT_EQ(victim->LastHitOwner.get(), second);
}

TEST_F(ControllerTest, RequestsChooseTheAttackFormAndNeedACurrentWeapon) {
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    HitEntity* victim = Body("victim", Vector3(0, 0, 10), Faction::Civilian);
    WeaponController* wc = Arm(owner);
    // With no current weapon the request is dropped, so the method stays None.
    wc->Attack();
    EXPECT_EQ(wc->AttackTargetParameters().AttackMethod, AttackMethod::None);

    auto* go = GameObject::Create("counter");
    go->transform()->SetParent(owner->transform(), false);
    auto* counter = go->AddComponent<CountingWeapon>();
    // Placed in the slot directly, past EquipWeapon, so no shop item, pool or loadout takes part.
    wc->WeaponSet.Slots[2].WeaponInstance = counter;
    wc->ChooseSlot(2);
    log.Clear();
    // A weapon is in hand but nothing has been requested yet, which has to give an error line and
    // no attack.
    wc->AttackWithWeapon();
    EXPECT_TRUE(log.Contains(LogType::Error, "Unsupported attack method!"));

    wc->Attack();
    wc->AttackWithWeapon();
    wc->Attack(victim);
    wc->AttackWithWeapon();
    wc->AttackWithWeapon();  // the request stays until another replaces it
    wc->Attack(Vector3(1, 0, 0));
    wc->AttackWithWeapon();
    EXPECT_EQ(counter->plain, 1);
    // Two, because the request for the victim was carried out twice before the direction replaced
    // it.
    EXPECT_EQ(counter->atVictim, 2);
    EXPECT_EQ(counter->byDirection, 1);
    EXPECT_EQ(wc->AttackTargetParameters().Direction, Vector3(1, 0, 0));
}

TEST_F(ControllerTest, TheAttackStatesBehaviourFiresOnEntryAndEveryUpdatePastNineTenths) {
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    WeaponController* wc = Arm(owner);
    auto* go = GameObject::Create("counter");
    go->transform()->SetParent(owner->transform(), false);
    auto* counter = go->AddComponent<CountingWeapon>();
    wc->WeaponSet.Slots[2].WeaponInstance = counter;
    wc->ChooseSlot(2);
    wc->Attack();

    // The behaviour is driven by hand: it is given the controller and then a made-up state time
    // for each update, with no animator running.
    ShootingAssistant behaviour;
    behaviour.weaponController = wc;
    AnimatorStateSnapshot info;
    behaviour.OnStateEnter(nullptr, info, 0);
    std::vector<int> fired;
    for (float t : {0.1f, 0.3f, 0.6f, 0.85f, 0.95f, 1.1f, 1.4f, 2.0f}) {
        info.normalizedTime = t;
        // The difference across one update shows whether that very update fired, which a running
        // total would hide.
        const int before = counter->plain;
        behaviour.OnStateUpdate(nullptr, info, 0);
        fired.push_back(counter->plain - before);
    }
    // The first update after entry fires at 0.1, the next four do not, 0.95 among them, and the
    // updates at 1.1, 1.4 and 2.0 fire once each. That makes four shots in all.
    EXPECT_EQ(fired, (std::vector<int>{1, 0, 0, 0, 0, 1, 1, 1}));
    // A new visit of the state fires at once again.
    info.normalizedTime = 0.0f;
    // Entering the state again rearms the immediate shot, so the update at time 0 brings the total
    // from four to five.
    behaviour.OnStateEnter(nullptr, info, 0);
    behaviour.OnStateUpdate(nullptr, info, 0);
    EXPECT_EQ(counter->plain, 5);
}

// Pairs a weapon type with the slot type that GetTargetSlot should give for it.
struct TargetSlotCase {
    WeaponTypes type;
    WeaponSlotTypes slot;
};

TEST_F(ControllerTest, EachWeaponTypeGoesToItsSlotType) {
    // Several types share a slot type: pistol and SMG go to Additional, rifle and shotgun to Main.
    // The value cast from 42 shows the fallback to Universal.
    const TargetSlotCase cases[] = {
        {WeaponTypes::None, WeaponSlotTypes::None},      {WeaponTypes::Melee, WeaponSlotTypes::Melee},
        {WeaponTypes::Pistol, WeaponSlotTypes::Additional}, {WeaponTypes::Rifle, WeaponSlotTypes::Main},
        {WeaponTypes::Heavy, WeaponSlotTypes::Heavy},    {WeaponTypes::Shotgun, WeaponSlotTypes::Main},
        {WeaponTypes::SMG, WeaponSlotTypes::Additional}, {static_cast<WeaponTypes>(42), WeaponSlotTypes::Universal},
    };
    auto* go = GameObject::Create("w");
    auto* w = go->AddComponent<CountingWeapon>();
    for (const auto& c : cases) {
        w->Type = c.type;
        EXPECT_EQ(WeaponController::GetTargetSlot(w), c.slot) << static_cast<int>(c.type);
    }
}

TEST_F(ControllerTest, AnEmptySlotIsFoundByTypeOrUniversalAndOnlyWhenAvailable) {
    WeaponSet set;
    auto* lockItem = GameObject::Create("lock")->AddComponent<Game::Items::GameItem>();
    lockItem->ID = 901;
    // Builds three slots: 0 is Main but locked by item 901, 1 is Universal and open, 2 is Main and
    // open.
    for (auto [t, locked] : {std::pair{WeaponSlotTypes::Main, true}, std::pair{WeaponSlotTypes::Universal, false},
                             std::pair{WeaponSlotTypes::Main, false}}) {
        WeaponSlot s;
        s.WeaponSlotType = t;
        if (locked) s.BuyToUnlock = lockItem;
        set.Slots.push_back(s);
    }
    // Slot 0 is passed over because it is locked, and Universal slot 1 is taken before the exact
    // match at 2. The lowest usable index wins, not the closest type.
    EXPECT_EQ(set.GetEmptySlotOfTypeInt(WeaponSlotTypes::Main), 1);
    // FirstSlotOfType looks at the type alone, so the locked slot counts here.
    EXPECT_EQ(set.FirstSlotOfType(WeaponSlotTypes::Main), 0);
    EXPECT_EQ(set.FirstSlotOfType(WeaponSlotTypes::Heavy), -1);
    // Recording a value of 1 for item 901 counts as having bought it, which opens slot 0 to the
    // search.
    Game::Shop::ShopManager::SetBIValue(901, 1);
    EXPECT_EQ(set.GetEmptySlotOfTypeInt(WeaponSlotTypes::Main), 0);
    // Indices outside the set are tolerated: -1 counts as empty, and 3, one past the last slot,
    // holds no weapon.
    EXPECT_TRUE(set.SlotIsEmpty(-1));
    EXPECT_EQ(set.WeaponInSlot(3), nullptr);
}

TEST_F(ControllerTest, ThePlayersAmmunitionTextFollowsShotsAndIsOffForEnergyGuns) {
    auto* player = Body<Player>("player", Vector3::zero(), Faction::Player);
    auto* pm = GameObject::Create("Players")->AddComponent<PlayerManager>();
    pm->Player = player;
    auto* text = GameObject::Create("Ammo")->AddComponent<Text>();
    auto* wc = player->gameObject()->AddComponent<WeaponController>();
    // The text is attached before Initialization and before the first weapon is equipped, so the
    // equip below already has a text to fill.
    wc->AmmoText = text;
    for (WeaponSlotTypes t : {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional, WeaponSlotTypes::Main}) {
        WeaponSlot slot;
        slot.WeaponSlotType = t;
        wc->WeaponSet.Slots.push_back(slot);
    }
    pm->WeaponController = wc;
    wc->Initialization();
    wc->EquipWeapon(GunItem(81, WeaponTypes::Pistol), 2, false);
    EXPECT_TRUE(text->enabled());
    EXPECT_EQ(text->text(), "10 / 10");
    auto* gun = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(gun, nullptr);
    // The shot is taken on the gun itself, not through the controller, and the text must still
    // drop from 10 to 9.
    gun->PrepareAttack();
    EXPECT_EQ(text->text(), "9 / 10");

    GameItemWeapon* laser = GunItem(82, WeaponTypes::Rifle);
    // Set on the template before equipping, so the pooled copy starts out as an energy gun. Its
    // text is switched off because it has no rounds to count.
    dynamic_cast<RangedWeapon*>(laser->Weapon.get())->EnergyCost = 10.0f;
    wc->EquipWeapon(laser, 3, false);
    EXPECT_FALSE(text->enabled());
}

TEST_F(ControllerTest, TheHudCountIsHandedToThePlayersControllerAndShowsTheCurrentGun) {
    auto* player = Body<Player>("player", Vector3::zero(), Faction::Player);
    auto* pm = GameObject::Create("Players")->AddComponent<PlayerManager>();
    pm->Player = player;
    auto* wc = player->gameObject()->AddComponent<WeaponController>();
    for (WeaponSlotTypes t : {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional}) {
        WeaponSlot slot;
        slot.WeaponSlotType = t;
        wc->WeaponSet.Slots.push_back(slot);
    }
    // The player's controller is registered before the HUD is built, so that AmmoHud::Build can
    // hand its text to it.
    pm->WeaponController = pm->DefaultWeaponController = wc;
    wc->Initialization();
    wc->EquipWeapon(GunItem(91, WeaponTypes::Pistol), 2, false);

    auto* canvas = GameObject::Create("Game")->AddComponent<RectTransform>();
    // Built after the pistol was equipped, so the text has to show the gun already in hand and
    // cannot wait for the next change of weapon.
    Text* text = AmmoHud::Build(canvas);

    EXPECT_EQ(wc->AmmoText.get(), text);
    EXPECT_TRUE(text->enabled());
    EXPECT_EQ(text->text(), "10 / 10");
    // This set's fists slot is empty, so no gun is left to count rounds for and the text goes off.
    wc->ActivateFists();
    EXPECT_FALSE(text->enabled());
}

}  // namespace
