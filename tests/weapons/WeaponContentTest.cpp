// The weapon templates and the default arsenal as data: they read without problems and arm the player;
// the vehicles' laser and minigun shots are seen in flight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "foundation/BaseProfile.h"
#include "platform/core/Application.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneFile.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/AmmoManager.h"
#include "weapons/Explosion.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/Projectile.h"
#include "weapons/RangeWeaponProjectile.h"
#include "weapons/DefaultArsenal.h"
#include "player/PlayerManager.h"
#include "weapons/WeaponController.h"
#include "weapons/LaserTracer.h"
#include "weapons/WeaponManager.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;
using Game::Shop::Loadout;
using Game::Shop::PlayerStoreProfile;
using weapons_test::WeaponScene;

namespace {

// One row of the table behind the gun template test. The name serves twice: it completes the
// template path, so "Pistol" is looked up as "Weapons/Pistol", and it becomes the suffix of the
// generated test's name.
struct GunCase {
    const char* name;
    WeaponTypes type;
    RangedWeaponType rangedType;
    AmmoTypes ammo;
    // Compared with ShotgunBulletsCount whatever the gun's kind, so the pistol, rifle and SMG rows
    // carry a count of 8 as well. A new row needs the value its template holds, even if the gun is
    // no shotgun.
    int pellets;
};
// GoogleTest finds this by argument-dependent lookup and prints the gun's name for a failing
// parameter; without it the struct would be shown as raw bytes.
void PrintTo(const GunCase& c, std::ostream* os) { *os << c.name; }

// Serves the parameterised gun test and also the launcher's plain TEST_F. GetParam() may be called
// in the TEST_P alone, since GoogleTest aborts when it is used in a test that has no parameter.
class GunTemplate : public WeaponScene, public ::testing::WithParamInterface<GunCase> {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        // Comes after the base set-up and before the test body looks up its template, so no
        // template pointer used by a test dates from before the clear.
        Resources::Clear();
    }
};

TEST_P(GunTemplate, ReadsCleanlyWithItsKindsMuzzleAndSounds) {
    const GunCase c = GetParam();
    std::vector<SceneProblem> problems;
    GameObject* tpl = SceneFile::FindTemplate(std::string("Weapons/") + c.name, &problems);
    // ADD_FAILURE does not stop the test, so the whole list of reading problems is reported before
    // the fatal null check below.
    for (const auto& p : problems) ADD_FAILURE() << p.Text();
    ASSERT_NE(tpl, nullptr);
    auto* gun = tpl->GetComponent<RangedWeapon>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->Type, c.type);
    // Type and RangedWeaponType are separate settings and need not agree: the SMG row expects
    // WeaponTypes::SMG together with RangedWeaponType::Pistol.
    EXPECT_EQ(gun->RangedWeaponType, c.rangedType);
    EXPECT_EQ(gun->AmmoType, c.ammo);
    EXPECT_EQ(gun->ShotgunBulletsCount, c.pellets);
    ASSERT_NE(gun->Muzzle.get(), nullptr);
    EXPECT_EQ(gun->Muzzle->gameObject()->name(), "Muzzle");
    // A transform with the right name is not enough; the muzzle has to sit in the template's own
    // hierarchy.
    EXPECT_TRUE(gun->Muzzle->IsChildOf(tpl->transform()));
    EXPECT_NE(gun->SoundAttack, nullptr);
    EXPECT_NE(gun->RechargeSound, nullptr);
    EXPECT_NE(gun->Tracer.get(), nullptr);
    EXPECT_GT(gun->AmmoCartridgeCapacity, 1);

    // A copy shoots a target ahead of its owner.
    HitEntity* owner = Body("owner", Vector3::zero(), Faction::Gang);
    // Placed 12 units along +Z, the same direction the copy is told to attack in below.
    HitEntity* victim = Body("victim", Vector3(0, 0, 12), Faction::Civilian);
    // The settings changed from here on belong to the copy, so the template keeps the values that
    // were checked above.
    GameObject* copy = Instantiate(tpl, owner->transform());
    copy->transform()->set_localPosition(Vector3(0, 1, 0));
    auto* live = copy->GetComponent<RangedWeapon>();
    // With no scatter the shot follows the given direction exactly, which keeps the hit on the
    // victim repeatable.
    live->ScatterAngle = 0.0f;
    // The handler stands in for a weapon controller: it notes victim, point and direction in hits
    // and applies no damage itself.
    live->InflictDamageEvent = Weapon::DamageEvent(
        [this](Weapon*, HitEntity*, HitEntity* v, const Vector3& at, const Vector3& dir, float) { hits.push_back({v, at, dir}); });
    // The reserve is filled before Init and Attack so that the gun has ammunition to shoot with.
    live->AmmoOutOfCartridgeCount = 100;
    live->Init();
    live->Attack(owner, Vector3(0, 0, 1));
    // Fatal, because front() on an empty vector is undefined. The number of hits is left open, as
    // a shotgun may report several for one shot.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().victim, victim);
}

// The last argument names the instances after the gun, as in Guns/GunTemplate.<test>/Pistol.
// GoogleTest requires these names to be unique and to hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Guns, GunTemplate,
                         ::testing::Values(GunCase{"Pistol", WeaponTypes::Pistol, RangedWeaponType::Pistol, AmmoTypes::mm9, 8},
                                           GunCase{"Rifle", WeaponTypes::Rifle, RangedWeaponType::AssaultRifle, AmmoTypes::NATO556mm, 8},
                                           GunCase{"Shotgun", WeaponTypes::Shotgun, RangedWeaponType::Shotgun, AmmoTypes::cal12, 12},
                                           GunCase{"SMG", WeaponTypes::SMG, RangedWeaponType::Pistol, AmmoTypes::mm9, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the melee table; the name completes the template path and the test name in the same
// way as in GunCase.
struct MeleeCase {
    const char* name;
    WeaponTypes type;
    MeleeWeapon::MeleeWeaponType grip;
    // The exact number of entries expected in MeleeAnimations, so adding or removing a swing in a
    // template means changing its row too.
    size_t swings;
};
void PrintTo(const MeleeCase& c, std::ostream* os) { *os << c.name; }

class MeleeTemplate : public WeaponScene, public ::testing::WithParamInterface<MeleeCase> {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        Resources::Clear();
    }
};

TEST_P(MeleeTemplate, ReadsCleanlyWithItsSwingsAndTheirHitTrigger) {
    const MeleeCase c = GetParam();
    std::vector<SceneProblem> problems;
    GameObject* tpl = SceneFile::FindTemplate(std::string("Weapons/") + c.name, &problems);
    for (const auto& p : problems) ADD_FAILURE() << p.Text();
    ASSERT_NE(tpl, nullptr);
    auto* weapon = tpl->GetComponent<MeleeWeapon>();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->Type, c.type);
    EXPECT_EQ(weapon->MeleeType, c.grip);
    EXPECT_EQ(weapon->WeaponDamageType, DamageType::MeleeHit);
    ASSERT_EQ(weapon->MeleeAnimations.size(), c.swings);
    for (const auto& swing : weapon->MeleeAnimations) {
        // Stops at the first swing without a trigger, since the next line dereferences it.
        ASSERT_NE(swing.DamageTrigger.get(), nullptr);
        EXPECT_TRUE(swing.DamageTrigger->transform()->IsChildOf(tpl->transform()));
        EXPECT_GT(swing.AnimationLength, 0.0f);
    }
    // GetTargetSlot is static and needs no controller, so it can be asked about the template's own
    // component. The fists have type None and go to the None slot; the knife and the bat go to the
    // Melee slot.
    EXPECT_EQ(WeaponController::GetTargetSlot(weapon), c.type == WeaponTypes::None ? WeaponSlotTypes::None : WeaponSlotTypes::Melee);
}

INSTANTIATE_TEST_SUITE_P(Melee, MeleeTemplate,
                         ::testing::Values(MeleeCase{"Fists", WeaponTypes::None, MeleeWeapon::MeleeWeaponType::Hand, 6},
                                           MeleeCase{"Knife", WeaponTypes::Melee, MeleeWeapon::MeleeWeaponType::Knife, 3},
                                           MeleeCase{"Bat", WeaponTypes::Melee, MeleeWeapon::MeleeWeaponType::DoubleHand, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the chain of references a rocket depends on: launcher, projectile, ballistic component,
// explosion prefab. The links that are dereferenced further on are asserted first, so a break ends
// the test at the missing link and not in a crash.
TEST_F(GunTemplate, TheLauncherFiresRocketsThatBlowUp) {
    std::vector<SceneProblem> problems;
    GameObject* tpl = SceneFile::FindTemplate("Weapons/Launcher", &problems);
    for (const auto& p : problems) ADD_FAILURE() << p.Text();
    ASSERT_NE(tpl, nullptr);
    auto* launcher = tpl->GetComponent<RangeWeaponProjectile>();
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->Type, WeaponTypes::Heavy);
    EXPECT_EQ(launcher->AmmoType, AmmoTypes::Rocket);
    ASSERT_NE(launcher->Projectile.get(), nullptr);
    auto* rocket = launcher->Projectile->GetComponent<BallisticProjectile>();
    ASSERT_NE(rocket, nullptr);
    ASSERT_NE(rocket->ExplosionPrefab.get(), nullptr);
    EXPECT_NE(rocket->ExplosionPrefab->GetComponent<Game::Weapons::Explosion>(), nullptr);
    EXPECT_GT(rocket->ExplosionRange, 0.0f);
}

// An empty path from FindDataFile counts as a missing clip. The check is not fatal, so one run
// lists all the absent files, with the clip's name beside each.
TEST(WeaponSounds, EveryWeaponClipIsGenerated) {
    for (const char* clip : {"pistol_shot", "rifle_shot", "shotgun_shot", "smg_shot", "launcher_shot", "reload", "bullet_hit", "swing"})
        EXPECT_FALSE(Application::FindDataFile(std::string("Sounds/") + clip + ".wav").empty()) << clip;
}

// Tests here arm a controller from the arsenal template that SetUp reads. Session() can be called
// more than once in a test to play successive sessions over the same saved profile.
class ArsenalTest : public WeaponScene {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        Resources::Clear();
        // The shop profile is reset before any session runs, so the first Session() of a test does
        // not find a loadout left by another test.
        weapons_test::FreshShopProfile();
        // The ammunition manager has to exist before an arsenal arms a player, because the stacks
        // handed out are later read from AmmoManager::Instance().
        GameObject::Create("Ammo")->AddComponent<AmmoManager>();
        std::vector<SceneProblem> problems;
        GameObject* tpl = SceneFile::FindTemplate("Weapons/Arsenal", &problems);
        for (const auto& p : problems) ADD_FAILURE() << p.Text();
        EXPECT_NE(tpl, nullptr);
        arsenalTemplate = tpl;
    }
    // A fresh session: a new controller (fists, melee, secondary, main, heavy) and a new arsenal.
    WeaponController* Session() {
        HitEntity* owner = Body("owner", Vector3::zero(), Faction::Player);
        auto* wc = owner->gameObject()->AddComponent<WeaponController>();
        // The order of this list sets the slot indices the tests use: 0 fists, 1 melee, 2
        // secondary, 3 main, 4 heavy.
        for (WeaponSlotTypes t : {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional,
                                  WeaponSlotTypes::Main, WeaponSlotTypes::Heavy}) {
            WeaponSlot slot;
            slot.WeaponSlotType = t;
            wc->WeaponSet.Slots.push_back(slot);
        }
        wc->Initialization();
        arsenal = Instantiate(arsenalTemplate)->GetComponent<DefaultArsenal>();
        // Arming is called directly, so a session is ready on return with no frames run. The
        // placed arsenal's test covers arming by waiting.
        arsenal->Arm(wc);
        return wc;
    }
    // Gives an empty string for a slot without a weapon, which lets tests compare emptied slots
    // like filled ones. The index is not checked and must lie within the set.
    static std::string WeaponName(const WeaponController* wc, int slot) {
        const Weapon* w = wc->WeaponSet.Slots[static_cast<size_t>(slot)].WeaponInstance.get();
        return w ? w->Name : "";
    }
    GameObject* arsenalTemplate = nullptr;
    // Points at the arsenal of the latest Session() and is null until the first one.
    DefaultArsenal* arsenal = nullptr;
};

TEST_F(ArsenalTest, AFirstSessionFillsEachSlotTypeWithItsFirstWeaponAndOneStackOfEachAmmunition) {
    WeaponController* wc = Session();
    EXPECT_EQ(WeaponName(wc, 0), "Fists");
    EXPECT_EQ(WeaponName(wc, 1), "Knife");
    EXPECT_EQ(WeaponName(wc, 2), "Pistol");
    EXPECT_EQ(WeaponName(wc, 3), "Rifle");
    EXPECT_EQ(WeaponName(wc, 4), "Launcher");
    // The fists are in hand first.
    ASSERT_NE(wc->CurrentWeapon(), nullptr);
    EXPECT_EQ(wc->CurrentWeapon()->Name, "Fists");
    EXPECT_EQ(AmmoManager::Instance()->GetContainer(AmmoTypes::Rocket)->AmmoCount(), 4);
    JointAmmoContainer* nine = AmmoManager::Instance()->GetContainer(AmmoTypes::mm9);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->AmmoCount(), 60);
    // Read from the saved profile and not from CurrentLoadout, so this shows that arming also
    // saved the result. The copy is kept in a local because Find returns a pointer into it.
    const Loadout storedLoadout = BaseProfile::GetValue<Loadout>(PlayerStoreProfile::loadoutSavingKey);
    const int* stored = storedLoadout.Weapons.Find("WeaponSlot2");
    ASSERT_NE(stored, nullptr);
    // The saved value is the shop item's ID, here the pistol's, not an index or a name.
    EXPECT_EQ(*stored, 1008);
}

TEST_F(ArsenalTest, ALaterSessionRestoresTheStoredLoadoutAndKeepsEmptiedSlotsEmpty) {
    {
        WeaponController* wc = Session();
        // The SMG replaces the pistol; the rifle is taken off.
        wc->EquipWeapon(arsenal->ItemById(1017), 2, false);
        wc->UnEquipWeapon(3);
        // The first session's player is switched off before the second is built, so two active
        // players do not share the scene.
        wc->gameObject()->SetActive(false);
    }
    // Clears the loadout held in memory. What the second session puts in the slots must then come
    // from the saved profile.
    PlayerStoreProfile::CurrentLoadout = Loadout();
    WeaponController* wc = Session();
    EXPECT_EQ(WeaponName(wc, 2), "SMG");
    // A first session would put the rifle here. A slot saved as empty must therefore be told apart
    // from one that has no entry yet.
    EXPECT_EQ(WeaponName(wc, 3), "");
}

TEST_F(ArsenalTest, ThePlacedArsenalArmsAPlayerSetUpAfterIt) {
    // Arm is not called in this test: the arsenal is placed first, finds no player during the
    // first run, and has to arm the one that appears later by itself.
    DefaultArsenal* placed = Instantiate(arsenalTemplate)->GetComponent<DefaultArsenal>();
    ASSERT_NE(placed, nullptr);
    Run(0.6f);
    EXPECT_FALSE(placed->Armed());
    HitEntity* owner = Body("player", Vector3::zero(), Faction::Player);
    auto* wc = owner->gameObject()->AddComponent<WeaponController>();
    for (WeaponSlotTypes t : {WeaponSlotTypes::None, WeaponSlotTypes::Main}) {
        WeaponSlot slot;
        slot.WeaponSlotType = t;
        wc->WeaponSet.Slots.push_back(slot);
    }
    auto* pm = GameObject::Create("Players")->AddComponent<PlayerManager>();
    // Both the current and the default controller are set to the new player's before the second
    // run gives the arsenal time to find it.
    pm->WeaponController = pm->DefaultWeaponController = wc;
    wc->Initialization();
    Run(0.6f);
    EXPECT_TRUE(placed->Armed());
    // This set has two slots, so Main is at index 1 here and not at 3 as in Session().
    EXPECT_EQ(WeaponName(wc, 1), "Rifle");
}

// ---- Shots seen in flight ----

class ShotInFlightTest : public WeaponScene {
protected:
    // Takes a pooled copy of a template and hangs it on the owner, ready to fire. It returns null
    // if the template or its gun is missing, so callers must assert the result; ASSERT macros
    // cannot be used here because the function returns a value.
    RangedWeapon* Gun(const char* templ, HitEntity* owner) {
        GameObject* tpl = SceneFile::FindTemplate(std::string("Weapons/") + templ);
        EXPECT_NE(tpl, nullptr) << templ;
        GameObject* go = tpl ? pool->GetFromPool(tpl, Vector3(0, 1, 0), Quaternion::identity()) : nullptr;
        auto* gun = go ? go->GetComponent<RangedWeapon>() : nullptr;
        if (!gun) return nullptr;
        go->transform()->SetParent(owner->transform(), true);
        // Init runs once the gun is under its owner, after the pool has placed it.
        gun->Init();
        return gun;
    }
};

// A mech laser's shot draws its glowing beam from the muzzle to where it hit, for a moment only.
TEST_F(ShotInFlightTest, AMechLaserShotDrawsItsBeamToTheHit) {
    HitEntity* owner = Body("mech", Vector3::zero(), Faction::Player);
    Body("target", Vector3(0, 0, 20), Faction::Gang);
    RangedWeapon* gun = Gun("MechLaser", owner);
    ASSERT_NE(gun, nullptr);
    auto* tracer = gun->GetComponent<LaserTracer>();
    ASSERT_NE(tracer, nullptr) << "the laser carries no beam";
    Run(0.3f);  // past the first shot's delay
    gun->Attack(owner, Vector3::forward());
    platform::LineRenderer* beam = tracer->currentLaser.get();
    ASSERT_NE(beam, nullptr);
    // Two points are the least that make a line: index 0 is compared with the muzzle and the last
    // index with the hit.
    ASSERT_GE(beam->positionCount(), 2);
    ASSERT_NE(beam->sharedMaterial(), nullptr);
    EXPECT_EQ(beam->sharedMaterial()->name, "LaserBeam");
    EXPECT_LT(Vector3::Distance(beam->GetPosition(0), gun->Muzzle->position()), 1e-3f);
    const Vector3 end = beam->GetPosition(beam->positionCount() - 1);
    // The target's centre is at z = 20, so an end between 18.9 and 20.1 passes; a beam drawn to
    // the gun's full range would not.
    EXPECT_NEAR(end.z, 19.5f, 0.6f) << "the beam does not end at the target's front";
    // The same renderer is read again after its lifetime, so the beam is expected to be emptied of
    // points while the object itself stays alive.
    Run(tracer->LifeTime + 0.1f);
    EXPECT_EQ(beam->positionCount(), 0) << "the beam stayed after the shot";
}

// A minigun shot sends a streak of glowing rounds out along the shot, not a single dot.
TEST_F(ShotInFlightTest, AMinigunShotSendsAStreakOfTracerRoundsAlongTheShot) {
    auto* manager = GameObject::Create("Weapons")->AddComponent<WeaponManager>();
    ASSERT_NE(manager, nullptr);
    // The rounds are counted through this instance, so it must exist once the manager has been
    // added.
    ASSERT_NE(TraceSFX::Instance(), nullptr);
    HitEntity* owner = Body("heli", Vector3::zero(), Faction::Player);
    RangedWeapon* gun = Gun("HeliMinigun", owner);
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->Tracer.get(), nullptr);
    Run(0.3f);  // past the first shot's delay, and the tracer rounds are all still
    // Normalised so that the dot product below gives a distance in scene units. The diagonal also
    // shows that the rounds follow the aim and not a fixed axis.
    const Vector3 direction = Vector3(1, 0, 1).normalized();
    gun->Attack(owner, direction);
    Run(0.05f);
    // The starting values make an empty result fail: with no rounds the spread would be 0 - 1e9,
    // far below the 1.5 asked for.
    float nearest = 1e9f, farthest = 0.0f;
    int rounds = 0;
    for (const auto& e : TraceSFX::Instance()->emmiters) {
        ASSERT_NE(e.get(), nullptr);
        for (const auto& p : e->particles()) {
            const Vector3 from = p.position - gun->Muzzle->position();
            // Splits a round's offset into distance along the aim and sideways drift. At 10 units
            // the drift may reach 10 * 0.04 + 0.05 = 0.45, while 2 degrees of scatter gives about
            // 0.35.
            const float along = Vector3::Dot(from, direction);
            // Within the gun's 2 degree scatter of the aim.
            EXPECT_LT((from - direction * along).magnitude(), along * 0.04f + 0.05f) << "a round left the line of the shot";
            nearest = std::min(nearest, along);
            farthest = std::max(farthest, along);
            ++rounds;
        }
    }
    EXPECT_GE(rounds, 6);
    EXPECT_GT(farthest - nearest, 1.5f) << "the rounds fly as one dot";
    EXPECT_GT(nearest, 2.0f) << "the rounds did not leave the muzzle";
}

}  // namespace
