// The player's body as its template builds it: the typed slots on the right hand, the controller set
// up by the initialiser, the stats it reads, the arsenal arming it, and the fire button shooting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "foundation/PoolManager.h"
#include "npc/FactionsManager.h"
#include "platform/anim/RigBody.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "player/EntityManager.h"
#include "player/PlayerManager.h"
#include "player/Stats.h"
#include "tests/TestSupport.h"
#include "tests/weapons/WeaponScene.h"
#include "tests/player/PlayerScene.h"
#include "weapons/AmmoManager.h"
#include "weapons/DefaultArsenal.h"
#include "weapons/EnergyAmmoRangedWeapon.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/RangedWeapon.h"
#include "weapons/TargetManager.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponManager.h"

using namespace platform;
using Game::Character::Stats::StatsManager;
using Game::Character::Stats::StatsList;

namespace {

// Starts from an empty settings store and entity manager. Services() and player_scene::Make() are
// left to the tests, since some need only the body and others need it armed.
class PlayerWeapons : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        SettingsStore::DeleteAll();
        EntityManager::Instance().Clear();
        Resources::Clear();
        weapons_test::FreshShopProfile();
    }
    void TearDown() override {
        // Input events, the entity manager and the settings store are reached through statics and
        // would outlast the test, so what it left in them is removed here.
        InputEvents::Reset();
        EntityManager::Instance().Clear();
        SettingsStore::DeleteAll();
        EngineTest::TearDown();
    }
    // The gameplay scene's services the weapons use, and the arsenal copied from its template.
    void Services(bool arsenal) {
        // The services come before the player, which ArmedPlayer makes only after this call.
        auto* go = GameObject::Create("Services");
        go->AddComponent<Game::Factions::FactionsManager>();
        go->AddComponent<PoolManager>();
        go->AddComponent<AmmoManager>();
        go->AddComponent<WeaponManager>();
        go->AddComponent<TargetManager>();
        if (!arsenal) return;
        std::vector<SceneProblem> problems;
        GameObject* tpl = SceneFile::FindTemplate("Weapons/Arsenal", &problems);
        // Problems in the template are reported one by one without stopping, so a broken file
        // shows all of them; only a missing template ends the function.
        for (const auto& p : problems) ADD_FAILURE() << p.Text();
        ASSERT_NE(tpl, nullptr);
        // The parameter hides the field of the same name, so this-> is needed to store the result
        // where the tests find it.
        this->arsenal = Instantiate(tpl)->GetComponent<DefaultArsenal>();
    }
    // Null when no player was made or it has no controller, so a test asserts the result before
    // using it.
    WeaponController* Controller() { return s.player ? s.player->GetComponent<WeaponController>() : nullptr; }
    // The player in the services above, 0.7 s on, armed by the arsenal.
    void ArmedPlayer() {
        Services(true);
        s = player_scene::Make();
        ASSERT_NE(s.player, nullptr);
        Run(0.7f);
        // The arming happens while frames run, hence the wait above. An assertion failing inside
        // Services returns from Services alone, so a template that was not found also ends up
        // here, as a null arsenal.
        ASSERT_TRUE(arsenal && arsenal->Armed());
    }

    player_scene::Scene s;
    DefaultArsenal* arsenal = nullptr;
};

TEST_F(PlayerWeapons, TheBodyHoldsSixTypedSlotsAtAPlaceholderUnderTheRightHand) {
    s = player_scene::Make();
    ASSERT_NE(s.player, nullptr);
    WeaponController* wc = Controller();
    ASSERT_NE(wc, nullptr);
    // The position in this list is the number that ChooseSlot takes. Other tests count on it: 0
    // for the fists, 1 for the knife, 3 for the rifle and 5 for the energy gun.
    const WeaponSlotTypes expected[] = {WeaponSlotTypes::None,  WeaponSlotTypes::Melee, WeaponSlotTypes::Additional,
                                        WeaponSlotTypes::Main,  WeaponSlotTypes::Heavy, WeaponSlotTypes::Universal};
    // Fatal on a mismatch, because the loop below indexes the slots by the length of the expected
    // list.
    ASSERT_EQ(wc->WeaponSet.Slots.size(), std::size(expected));
    Transform* hand = RigBody::FindBone(s.player->transform(), "mixamorig:RightHand");
    ASSERT_NE(hand, nullptr);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const WeaponSlot& slot = wc->WeaponSet.Slots[i];
        EXPECT_EQ(slot.WeaponSlotType, expected[i]) << "slot " << i;
        ASSERT_NE(slot.Placeholder.get(), nullptr) << "slot " << i;
        EXPECT_EQ(slot.Placeholder->name(), "WeaponsPlaceholder");
        EXPECT_EQ(slot.Placeholder->transform()->parent(), hand) << "slot " << i << " is held in the hand";
    }
}

// The initialiser runs the controller before the player, whose stats then reach it; the upgrade
// rows for melee damage and scatter answer their levels' values (no row would answer 0).
TEST_F(PlayerWeapons, TheInitialisedControllerTakesTheMeleeAndScatterStatsOfTheUpgradeLevel) {
    // Each level moves both values by a tenth from 1.0, melee damage up and scatter down: level 2
    // gives 1.0 + 0.2 = 1.2 and 1.0 - 0.2 = 0.8.
    struct Case {
        int level;
        float melee, scatter;
    };
    for (const Case c : {Case{0, 1.0f, 1.0f}, Case{2, 1.2f, 0.8f}, Case{5, 1.5f, 0.5f}}) {
        // The loop builds a new player for each level, so the scene, the saved stats and the
        // entities of the round before are removed first.
        Engine::Instance().Reset();
        SettingsStore::DeleteAll();
        EntityManager::Instance().Clear();
        // Saved before the player is made, so that its stats find the level in the store when they
        // are set up.
        StatsManager::SaveStat(StatsList::MeleeWeaponDamage, c.level);
        StatsManager::SaveStat(StatsList::ScatterBullets, c.level);
        s = player_scene::Make();
        ASSERT_NE(s.player, nullptr);
        Run(0.1f);
        WeaponController* wc = Controller();
        ASSERT_NE(wc, nullptr);
        EXPECT_EQ(wc->Owner.get(), s.player) << "the controller was initialised";
        EXPECT_NEAR(wc->MeleeWeaponDamageMultipler(), c.melee, 1e-5f) << "level " << c.level;
        EXPECT_NEAR(s.player->stats.GetPlayerStat(StatsList::ScatterBullets), c.scatter, 1e-5f) << "level " << c.level;
    }
}

TEST_F(PlayerWeapons, TheArsenalArmsTheBodyWithOnlyTheWeaponInHandShown) {
    // A fatal failure in a helper leaves only the helper. This wrapper ends the test as well, so
    // the lines below never run on a player that was not made.
    ASSERT_NO_FATAL_FAILURE(ArmedPlayer());
    WeaponController* wc = Controller();
    ASSERT_NE(wc->CurrentWeapon(), nullptr);
    EXPECT_EQ(wc->CurrentWeapon()->Name, "Fists");
    wc->ChooseSlot(3);
    ASSERT_NE(wc->CurrentWeapon(), nullptr);
    EXPECT_EQ(wc->CurrentWeapon()->Name, "Rifle");
    for (const WeaponSlot& slot : wc->WeaponSet.Slots) {
        // A slot may be empty, and is then passed over.
        if (!slot.WeaponInstance) continue;
        EXPECT_EQ(slot.WeaponInstance->transform()->parent(), slot.Placeholder->transform());
        EXPECT_EQ(slot.WeaponInstance->gameObject()->activeSelf(), slot.WeaponInstance.get() == wc->CurrentWeapon())
            << slot.WeaponInstance->Name;
    }
}

// What the body tells its motor each step about the weapon in hand.
TEST_F(PlayerWeapons, TheAttackStateFollowsTheWeaponInHandAndWhetherItMayAttackNow) {
    ASSERT_NO_FATAL_FAILURE(ArmedPlayer());
    WeaponController* wc = Controller();
    // One row: the slot to take in hand, whether the attack button counts as held, a last change
    // to the weapon, and the state expected from UpdateAttackState.
    struct Case {
        const char* name;
        int slot;
        bool attack;
        std::function<void(Weapon*)> prepare;
        bool aim, canAttack;
        RangedAttackState ranged;
        RangedWeaponType rangedType;
        bool meleeSwing;  // an attack state other than None and Idle
        MeleeAttackState melee;  // checked when not a swing
        MeleeWeapon::MeleeWeaponType meleeType;
    };
    using MT = MeleeWeapon::MeleeWeaponType;
    auto nothing = [](Weapon*) {};
    auto cooling = [](Weapon* w) { w->lastAttackTime = Time::time(); };
    // The cast is unchecked, so this may be used only in rows whose slot holds a ranged weapon.
    auto empty = [](Weapon* w) { static_cast<RangedWeapon*>(w)->set_AmmoInCartridgeCount(0); };
    // With the button up nothing is aimed, yet the weapon's type is still reported. With it held,
    // the body aims even when it cannot attack: cooling gives Idle, and an empty rifle gives
    // Recharge. A weapon that is not melee reports Hand as its melee type.
    const Case cases[] = {
        {"fists at rest", 0, false, nothing, false, false, RangedAttackState::None, RangedWeaponType::None, false, MeleeAttackState::None, MT::Hand},
        {"fists swing", 0, true, nothing, true, true, RangedAttackState::None, RangedWeaponType::None, true, MeleeAttackState::None, MT::Hand},
        {"knife cooling", 1, true, cooling, true, false, RangedAttackState::None, RangedWeaponType::None, false, MeleeAttackState::Idle, MT::Knife},
        {"rifle at rest", 3, false, nothing, false, false, RangedAttackState::None, RangedWeaponType::AssaultRifle, false, MeleeAttackState::None, MT::Hand},
        {"rifle fires", 3, true, nothing, true, true, RangedAttackState::Shoot, RangedWeaponType::AssaultRifle, false, MeleeAttackState::None, MT::Hand},
        {"rifle cooling", 3, true, cooling, true, false, RangedAttackState::Idle, RangedWeaponType::AssaultRifle, false, MeleeAttackState::None, MT::Hand},
        {"rifle empty", 3, true, empty, true, false, RangedAttackState::Recharge, RangedWeaponType::AssaultRifle, false, MeleeAttackState::None, MT::Hand},
    };
    // All rows share one player, and what a row does to its weapon remains. The cooldown is lifted
    // each time, but an emptied cartridge is not refilled, so the empty rifle has to come after
    // the other rifle rows.
    for (const Case& c : cases) {
        if (c.slot == 0) wc->ActivateFists();
        else wc->ChooseSlot(c.slot);
        ASSERT_NE(wc->CurrentWeapon(), nullptr) << c.name;
        // Lifts any cooldown before prepare runs, so that only a row which sets the time itself
        // finds the weapon cooling.
        wc->CurrentWeapon()->lastAttackTime = -1e9f;
        c.prepare(wc->CurrentWeapon());
        const AttackState a = s.player->UpdateAttackState(c.attack);
        EXPECT_EQ(a.Aim, c.aim) << c.name;
        EXPECT_EQ(a.CanAttack, c.canAttack) << c.name;
        EXPECT_EQ(a.RangedAttackState, c.ranged) << c.name;
        EXPECT_EQ(a.RangedWeaponType, c.rangedType) << c.name;
        EXPECT_EQ(a.MeleeWeaponType, c.meleeType) << c.name;
        if (c.meleeSwing) {
            // Which swing is offered is left open here; it only has to be a real one.
            EXPECT_NE(a.MeleeAttackState, MeleeAttackState::None) << c.name;
            EXPECT_NE(a.MeleeAttackState, MeleeAttackState::Idle) << c.name;
        } else {
            EXPECT_EQ(a.MeleeAttackState, c.melee) << c.name;
        }
    }
}

// The arsenal's energy gun sits in the universal slot; its cartridge is the stamina in shots.
TEST_F(PlayerWeapons, TheEnergyGunShootsOnStaminaAndItsCountFollowsTheStaminaStep) {
    ASSERT_NO_FATAL_FAILURE(ArmedPlayer());
    WeaponController* wc = Controller();
    const int universal = 5;
    ASSERT_EQ(wc->WeaponSet.Slots[universal].WeaponSlotType, WeaponSlotTypes::Universal);
    wc->ChooseSlot(universal);
    auto* gun = dynamic_cast<EnergyAmmoRangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(gun, nullptr);
    // Shots are whole: stamina of 35 at 10 a shot counts as 3, the 25 left after one shot as 2,
    // and 9 as 0.
    gun->EnergyPerShot = 10.0f;
    auto* text = GameObject::Create("AmmoText")->AddComponent<platform::Text>();
    wc->AmmoText = text;
    auto& stamina = s.player->stats.stamina;
    stamina.Current = 35.0f;
    EXPECT_EQ(gun->AmmoCount(), 3);
    EXPECT_EQ(gun->AmmoCountText(), "3");
    gun->lastAttackTime = -1e9f;
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Shoot);
    // Preparing the attack is what takes the energy, one shot's worth of 10.
    EXPECT_TRUE(gun->PrepareAttack());
    EXPECT_FLOAT_EQ(stamina.Current, 25.0f);
    EXPECT_EQ(gun->AmmoCount(), 2);
    // The stamina step writes the count: nothing else tells the text the stamina moved.
    stamina.Current = 9.0f;
    s.player->ProceedStamina();
    EXPECT_EQ(text->text(), "0");
    gun->lastAttackTime = -1e9f;
    // The cooldown is lifted, so the lack of stamina alone forbids the shot. The answer is Idle,
    // not the Recharge an empty rifle gives, because this gun has no cartridge to reload.
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
    // Leaving it gives nothing back and saves nothing.
    wc->ActivateFists();
    EXPECT_FLOAT_EQ(stamina.Current, 9.0f);
}

TEST_F(PlayerWeapons, TheBodyAnswersForItsWeaponInHand) {
    ASSERT_NO_FATAL_FAILURE(ArmedPlayer());
    WeaponController* wc = Controller();
    Player* p = s.player;
    EXPECT_TRUE(p->CheckWeaponAmmoExist());  // fists need none
    EXPECT_EQ(p->GetRangedWeaponType(), RangedWeaponType::None);
    EXPECT_TRUE(p->CheckIsPlayerWeapon(wc->CurrentWeapon()));
    wc->ChooseSlot(3);
    auto* rifle = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(p->GetRangedWeaponType(), RangedWeaponType::AssaultRifle);
    // The weapon need not be in hand: one lying in another of the player's slots counts as the
    // player's too, while the gun made below, which is in no slot, does not.
    EXPECT_TRUE(p->CheckIsPlayerWeapon(wc->WeaponSet.Slots[2].WeaponInstance.get()));
    GameObject* other = GameObject::Create("NpcGun");
    EXPECT_FALSE(p->CheckIsPlayerWeapon(other->AddComponent<RangedWeapon>()));

    const int before = rifle->Reserve();
    p->AddAmmoForCurrentWeapon();
    EXPECT_EQ(rifle->Reserve(), before + 90);  // one stack of the rifle's ammunition
    // Both stores have to be emptied, the cartridge and the reserve, before the body answers that
    // it has no ammunition.
    rifle->set_AmmoInCartridgeCount(0);
    rifle->AmmoContainer->set_AmmoCount(0);
    EXPECT_FALSE(p->CheckWeaponAmmoExist());

    auto* pm = PlayerManager::Instance();
    ASSERT_NE(pm, nullptr);
    EXPECT_FALSE(pm->WeaponIsRecharging());
    // The reserve was emptied above, so it gets 30 rounds to give the recharge something to load.
    rifle->AmmoContainer->set_AmmoCount(30);
    rifle->RechargeCall();
    EXPECT_TRUE(pm->WeaponIsRecharging());
    // Putting the rifle away ends its recharge at once; no frame is stepped before the check.
    wc->ActivateFists();
    EXPECT_FALSE(pm->WeaponIsRecharging());
    wc->ChooseSlot(3);

    // Hiding goes through the controller and showing through the player, and both must act on the
    // same weapon in hand.
    wc->HideWeapon();
    EXPECT_FALSE(rifle->gameObject()->activeSelf());
    p->ShowWeapon();
    EXPECT_TRUE(rifle->gameObject()->activeSelf());
}

}  // namespace
