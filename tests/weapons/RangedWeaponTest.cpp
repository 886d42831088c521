// Hit-scan guns: pellets, scatter, cartridge and reserve, reloads, energy shots, friends in the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "economy/GameItem.h"
#include "economy/ShopManager.h"
#include "platform/math/Maths.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/AmmoManager.h"

using namespace platform;
using weapons_test::WeaponScene;

namespace {

// The clamp is needed because rounding can lift the dot product of two unit vectors just above 1,
// where acos returns NaN. A NaN would slip through std::max in the scatter test below without
// being noticed. The result is in degrees: (0, 0, 1) against (0, 1, 1) gives a cosine of 0.707 and
// so 45.
float AngleBetween(const Vector3& a, const Vector3& b) {
    float c = std::clamp(Vector3::Dot(a.normalized(), b.normalized()), -1.0f, 1.0f);
    return std::acos(c) * Maths::Rad2Deg;
}

// The expected hits are kept apart from the pellet count because the two differ for a pistol,
// which is given 8 pellets and must still land one hit. The name also becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct PelletCase {
    const char* name;
    RangedWeaponType type;
    int pellets;
    size_t expectedHits;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PelletCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PelletCase& c, std::ostream* os) { *os << c.name; }

class Pellets : public WeaponScene, public ::testing::WithParamInterface<PelletCase> {};

TEST_P(Pellets, OneShotSpendsOneRoundAndCastsOneRayPerPellet) {
    const PelletCase c = GetParam();
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    std::vector<float> damages;
    HitEntity* victim = Body("victim", Vector3(0, 0, 10), Faction::Civilian, &damages);
    RangedWeapon* gun = Gun(shooter);
    gun->RangedWeaponType = c.type;
    gun->ShotgunBulletsCount = c.pellets;
    gun->Init();
    // Checked before the shot so that the 9 below proves that exactly one round was spent, however
    // many pellets flew.
    ASSERT_EQ(gun->AmmoInCartridgeCount(), 10);

    gun->Attack(shooter, Vector3(0, 0, 1));

    EXPECT_EQ(gun->AmmoInCartridgeCount(), 9);
    // With zero pellets the loop below has nothing to visit, so this count is what proves that the
    // shot hit nobody, although it still cost a round.
    ASSERT_EQ(hits.size(), c.expectedHits);
    for (const auto& h : hits) {
        EXPECT_EQ(h.victim, victim);
        // No scatter: every pellet follows the same ray from the muzzle.
        EXPECT_NEAR(h.at.x, 0.3f, 1e-3f);
        EXPECT_NEAR(h.at.y, 1.0f, 1e-3f);
        // The victim's centre is at z = 10 and the ray ends half a unit earlier, on the face
        // turned to the shooter.
        EXPECT_NEAR(h.at.z, 9.5f, 1e-3f);
    }
}

// The lambda names each instance after its case; otherwise the cases would be listed by index.
INSTANTIATE_TEST_SUITE_P(Cases, Pellets,
                         ::testing::Values(PelletCase{"ShotgunEight", RangedWeaponType::Shotgun, 8, 8},
                                           PelletCase{"ShotgunThree", RangedWeaponType::Shotgun, 3, 3},
                                           PelletCase{"ShotgunNone", RangedWeaponType::Shotgun, 0, 0},
                                           PelletCase{"PistolIgnoresPelletCount", RangedWeaponType::Pistol, 8, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class Scatter : public WeaponScene, public ::testing::WithParamInterface<float> {};

TEST_P(Scatter, StaysWithinTheAngleAcrossTheMuzzleAndGathersNearTheCentre) {
    const float angle = GetParam();
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    RangedWeapon* gun = Gun(shooter);
    gun->ScatterAngle = angle;
    gun->Init();
    // The fixed seed makes the 4000 samples the same on each run, so the statistical limits below
    // cannot fail by chance.
    Random::InitState(7);
    // The scatter vector lies across the muzzle's axis, so added to a unit forward vector it turns
    // the shot by the arc tangent of its length. The longest one allowed is therefore the tangent
    // of the angle: about 0.364 for 20 degrees and 1 for 45.
    const float bound = std::tan(angle * Maths::Deg2Rad);
    std::vector<float> radii;
    for (int i = 0; i < 4000; ++i) {
        Vector3 s = gun->ScatterVector();
        EXPECT_NEAR(Vector3::Dot(s, gun->Muzzle->forward()), 0.0f, 1e-5f);
        radii.push_back(s.magnitude());
    }
    std::sort(radii.begin(), radii.end());
    EXPECT_LE(radii.back(), bound + 1e-5f);
    // At angle zero the bound is zero too, and the median check at the end would divide zero by
    // zero, so this case is settled here.
    if (angle == 0.0f) {
        EXPECT_EQ(radii.back(), 0.0f);
        return;
    }
    // Guards against a scatter that is too narrow. A squared uniform number exceeds 0.9 when the
    // number itself exceeds 0.949, which is about one sample in twenty, or some 200 of the 4000.
    EXPECT_GT(radii.back(), 0.9f * bound);
    // The radius is the square of a uniform number: half the pellets fall within a quarter of it.
    EXPECT_NEAR(radii[radii.size() / 2] / bound, 0.25f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Angles, Scatter, ::testing::Values(0.0f, 5.0f, 20.0f, 45.0f));

TEST_F(WeaponScene, ScatteredDirectionShotsCastUnitRaysWithinTheAngle) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    for (bool withMuzzle : {true, false}) {
        RangedWeapon* gun = Gun(shooter, withMuzzle);
        gun->ScatterAngle = 20.0f;
        // The 300 shots below must not run into a reload, so the cartridge is made larger than the
        // number of shots.
        gun->AmmoCartridgeCapacity = 1000;
        gun->AmmoOutOfCartridgeCount = 1000;
        gun->Init();
        Random::InitState(3);
        float widest = 0.0f;
        for (int i = 0; i < 300; ++i) {
            // No scene time passes in this loop, so the last attack is moved far into the past to
            // end the cooldown. Without this the later shots would be refused and the same
            // direction measured again.
            gun->lastAttackTime = -1e9f;
            gun->Attack(shooter, Vector3(0, 0, 1));
            EXPECT_NEAR(gun->LastHitDirectionVector.magnitude(), 1.0f, 1e-4f);
            widest = std::max(widest, AngleBetween(gun->LastHitDirectionVector, Vector3(0, 0, 1)));
        }
        // The lower limit proves that scatter is really applied on both paths, with and without a
        // muzzle; the upper one allows a hundredth of a degree for rounding.
        EXPECT_GT(widest, 12.0f) << (withMuzzle ? "from the muzzle" : "from the hold point");
        EXPECT_LE(widest, 20.01f);
        gun->gameObject()->SetActive(false);
    }
}

TEST_F(WeaponScene, ALongAimVectorIsCastAsAUnitRayToTheRightPoint) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    HitEntity* victim = Body("far", Vector3(0, 0, 30), Faction::Civilian);
    for (bool withMuzzle : {true, false}) {
        // The fixture's hit list keeps growing, so without this the second pass would count two
        // hits and check the first gun's again.
        hits.clear();
        RangedWeapon* gun = Gun(shooter, withMuzzle);
        gun->ScatterAngle = 0.0f;
        gun->Init();
        // The aim vector is 50 units long on purpose. The hit must still be at 29.5, the near face
        // of a victim centred at 30, which shows that only the direction of the vector counts.
        gun->Attack(shooter, Vector3(0, 0, 50));
        EXPECT_NEAR(gun->LastHitDirectionVector.magnitude(), 1.0f, 1e-5f);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].victim, victim);
        EXPECT_NEAR(hits[0].at.z, 29.5f, 1e-3f);
        EXPECT_NEAR(hits[0].direction.magnitude(), 1.0f, 1e-5f);
        gun->gameObject()->SetActive(false);
    }
}

TEST_F(WeaponScene, AVictimShotWithoutMuzzleAimsWithAUnitDirection) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    HitEntity* victim = Body("far", Vector3(0, 0, 40), Faction::Civilian);
    RangedWeapon* gun = Gun(shooter, false);
    log.Clear();
    gun->Init();
    // This overload takes the victim instead of a direction. The victim is about 40 units away, so
    // an offset used as it is, without normalising, would fail the length check.
    gun->Attack(shooter, victim);
    EXPECT_NEAR(gun->LastHitDirectionVector.magnitude(), 1.0f, 1e-4f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].victim, victim);
}

TEST_F(WeaponScene, AMissingMuzzleIsReportedOnceAtSetUp) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    RangedWeapon* gun = Gun(shooter, false);
    // Cleared after the gun is made, so the count covers just the two set-ups that follow.
    log.Clear();
    gun->Init();
    gun->DeInit();
    gun->Init();
    std::vector<std::string> errors = log.Messages(LogType::Error);
    // Compares whole messages, so a change to the wording of the error must be repeated here. One
    // match over two calls of Init means that the second call stays silent.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Can't find Muzzle"), 1);
}

TEST_F(WeaponScene, AShotNeverStopsAtTheShootersOwnColliders) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    // An arm of the shooter's own body sticks out across the line of fire.
    auto* arm = GameObject::Create("arm");
    arm->set_layer(weapons_test::kCharacterLayer);
    // The arm has no HitEntity of its own; the parent link is what ties it to the shooter.
    arm->transform()->SetParent(shooter->transform(), false);
    arm->transform()->set_localPosition(Vector3(0, 1, 2));
    arm->AddComponent<BoxCollider>();
    HitEntity* victim = Body("victim", Vector3(0, 0, 10), Faction::Civilian);
    for (bool withMuzzle : {true, false}) {
        hits.clear();
        RangedWeapon* gun = Gun(shooter, withMuzzle);
        gun->Init();
        gun->Attack(shooter, Vector3(0, 0, 1));
        // The arm is nearer than the victim, so a cast that ended at the first collider would
        // never reach z = 10.
        ASSERT_EQ(hits.size(), 1u) << (withMuzzle ? "from the muzzle" : "from the hold point");
        EXPECT_EQ(hits[0].victim, victim);
        gun->gameObject()->SetActive(false);
    }
}

TEST_F(WeaponScene, AnEmptyCartridgeReloadsAfterTheDelayFromTheReserve) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    RangedWeapon* gun = Gun(shooter);
    gun->AmmoCartridgeCapacity = 5;
    gun->AmmoOutOfCartridgeCount = 12;
    gun->RechargeDelay = 1.5f;
    gun->Init();
    // Init already loads from the reserve: of the 12 rounds 5 go into the cartridge and 7 stay
    // outside.
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 5);
    EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 7);
    EXPECT_EQ(gun->AmmoCountText(), "5 / 7");
    for (int i = 0; i < 5; ++i) {
        gun->lastAttackTime = -1e9f;
        ASSERT_TRUE(gun->PrepareAttack()) << i;
    }
    // Ends the cooldown once more, so that the refusal below is due to the empty cartridge alone.
    // The refused call is also what sets the reload going.
    gun->lastAttackTime = -1e9f;
    EXPECT_FALSE(gun->PrepareAttack());
    EXPECT_TRUE(gun->IsRecharging);
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Recharge);
    // Half of the delay: 0.76 of 1.5 seconds is 0.507, within the tolerance of 0.5.
    Run(0.76f);
    EXPECT_NEAR(gun->GetRechargeStatus(), 0.5f, 0.03f);
    // Now 1.44 seconds have passed, just short of the delay, and no round may have moved yet. The
    // next run brings the total to 1.54 and completes the reload, leaving 7 - 5 = 2 in reserve.
    Run(0.68f);
    EXPECT_TRUE(gun->IsRecharging);
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 0);
    Run(0.1f);
    EXPECT_FALSE(gun->IsRecharging);
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 5);
    EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 2);
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Shoot);
}

TEST_F(WeaponScene, AReloadMovesOnlyWhatTheReserveHoldsAndAnEmptyReserveStaysIdle) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    RangedWeapon* gun = Gun(shooter);
    gun->AmmoCartridgeCapacity = 5;
    gun->AmmoOutOfCartridgeCount = 2;
    gun->RechargeDelay = 0.5f;
    gun->Init();
    // The capacity is 5 but the reserve holds 2, so both rounds move and the reserve ends at zero,
    // not below it.
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 2);
    EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 0);
    // Empties the cartridge without firing. With nothing in reserve either, the state must be
    // Idle, since a reload could never deliver a round.
    gun->set_AmmoInCartridgeCount(0);
    gun->lastAttackTime = -1e9f;
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
    EXPECT_FALSE(gun->IsRecharging);
}

TEST_F(WeaponScene, SwitchingAwayGivesTheCartridgeBackAndSwitchingBackReloadsAtOnce) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    RangedWeapon* gun = Gun(shooter);
    gun->AmmoOutOfCartridgeCount = 20;
    gun->Init();
    for (int i = 0; i < 3; ++i) {
        gun->lastAttackTime = -1e9f;
        gun->PrepareAttack();
    }
    // Set-up left 10 rounds in the cartridge and 10 outside. Three shots leave 7, which go back on
    // DeInit and make 17. The second Init takes 10 of them, leaving 7, with no time run in
    // between.
    gun->DeInit();
    EXPECT_EQ(gun->ammoInCartridgeCount, 0);
    EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 17);
    gun->Init();
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 10);
    EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 7);
}

TEST_F(WeaponScene, ATemporaryWeaponShowsOnlyItsCartridgeAndRefillsFromNothing) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    RangedWeapon* gun = Gun(shooter);
    // With this off the reserve is neither drawn on nor paid back: it stays at 30 through set-up,
    // reload and DeInit, and the text leaves it out.
    gun->IsFiniteAmmo = false;
    gun->AmmoCartridgeCapacity = 4;
    gun->AmmoOutOfCartridgeCount = 30;
    gun->RechargeDelay = 0.2f;
    gun->Init();
    EXPECT_EQ(gun->AmmoCountText(), "4");
    for (int i = 0; i < 4; ++i) {
        gun->lastAttackTime = -1e9f;
        gun->PrepareAttack();
    }
    gun->lastAttackTime = -1e9f;
    // No shot on the empty cartridge is tried first, so a gun whose state is merely polled must
    // also come to reload.
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Recharge);
    Run(0.3f);
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 4);
    EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 30);
    gun->DeInit();
    EXPECT_EQ(gun->AmmoOutOfCartridgeCount, 30);
}

TEST_F(WeaponScene, CooldownPacesTheShots) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    RangedWeapon* gun = Gun(shooter);
    gun->AttackDelay = 0.5f;
    gun->Init();
    EXPECT_TRUE(gun->PrepareAttack());
    // Unlike in the tests above, lastAttackTime is left alone, because the cooldown itself is
    // under test. While it runs the state is Idle, although the cartridge still has rounds.
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Idle);
    EXPECT_FALSE(gun->PrepareAttack());
    Run(0.4f);
    EXPECT_FALSE(gun->PrepareAttack());
    // The waits add up to 0.52 seconds, just past the delay of 0.5. Two of the four calls fired,
    // so 8 of 10 rounds remain; refused calls cost nothing.
    Run(0.12f);
    EXPECT_TRUE(gun->PrepareAttack());
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 8);
}

TEST_F(WeaponScene, UnsetValuesTakeTheirDefaultsAtSetUp) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    RangedWeapon* gun = Gun(shooter);
    // Zero damage, zero distance and a negative delay count as unset, and Init replaces each of
    // them with 1.
    gun->Damage = 0.0f;
    gun->AttackDelay = -1.0f;
    gun->AttackDistance = 0.0f;
    gun->Archetype = WeaponArchetype::Melee;
    gun->Init();
    EXPECT_EQ(gun->Damage, 1.0f);
    EXPECT_EQ(gun->AttackDelay, 1.0f);
    // The configured archetype chose the reach; the gun is ranged from then on.
    EXPECT_EQ(gun->AttackDistance, 1.0f);
    EXPECT_EQ(gun->Archetype, WeaponArchetype::Ranged);
    // The test supplies no weapon objects, and Init then enters the gun's own object.
    ASSERT_EQ(gun->WeaponObjects.size(), 1u);
    EXPECT_EQ(gun->WeaponObjects[0].get(), gun->gameObject());
}

TEST_F(WeaponScene, AFriendInTheLineOfFireHoldsTheShotEvenWithAFullCartridge) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    HitEntity* friendly = Body("friend", Vector3(0, 0, 6), Faction::Gang);
    RangedWeapon* gun = Gun(shooter);
    gun->Init();
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::ShootInFriendly);
    // No frame runs between the two queries, so the state has to be worked out from the current
    // factions at each call.
    friendly->Faction = Faction::Police;
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Shoot);
}

// The player's guns: the line of fire runs from the camera through the crosshair, past the player.
class PlayerGun : public WeaponScene {
protected:
    void SetUp() override {
        // The base set-up has to come first, as it provides the aiming service that receives the
        // camera below.
        WeaponScene::SetUp();
        Game::Shop::ShopManager::LoadBI();
        player = Body<Player>("player", Vector3::zero(), Faction::Player);
        pm = GameObject::Create("Players")->AddComponent<PlayerManager>();
        pm->Player = player;
        auto* cam = GameObject::Create("Camera");
        // Four units behind the player and above his origin, so that his own body is near the line
        // of fire.
        cam->transform()->set_position(Vector3(0, 1.5f, -4));
        camera = cam->AddComponent<Camera>();
        aim->Camera = camera;
        Frame();
    }
    Player* player = nullptr;
    PlayerManager* pm = nullptr;
    Camera* camera = nullptr;
};

TEST_F(PlayerGun, ThePlayersOwnBodyIsNoFriendInTheWay) {
    RangedWeapon* gun = Gun(player);
    gun->Init();
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::Shoot);
    // The factions differ here, so it is this relation entry that makes the officer a friend of
    // the player.
    factions->PlayerTable().push_back({Faction::Police, 20.0f});
    Body("officer", Vector3(0, 0.5f, 8), Faction::Police);
    EXPECT_EQ(gun->GetRangedAttackState(), RangedAttackState::ShootInFriendly);
}

TEST_F(PlayerGun, AnEnergyGunShootsStaminaAndLeavesTheCartridgeAlone) {
    RangedWeapon* gun = Gun(player);
    gun->EnergyCost = 25.0f;
    player->stats.stamina.Setup(60.0f, 100.0f);
    gun->Init();
    const int cartridge = gun->ammoInCartridgeCount;
    // For an energy gun the method counts the shots that the stamina allows: 60 / 25 gives 2 whole
    // shots, and after one of them 35 / 25 gives 1. The field of nearly the same name holds the
    // real cartridge and must not change.
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 2);
    EXPECT_TRUE(gun->PrepareAttack());
    EXPECT_FLOAT_EQ(player->stats.stamina.Current, 35.0f);
    EXPECT_EQ(gun->ammoInCartridgeCount, cartridge);
    EXPECT_EQ(gun->AmmoInCartridgeCount(), 1);
}

TEST_F(PlayerGun, GunsOfOneAmmunitionTypeShareOneReserve) {
    auto* ammo = GameObject::Create("Ammo")->AddComponent<AmmoManager>();
    auto* item = GameObject::Create("mm9 item")->AddComponent<Game::Items::GameItemAmmo>();
    item->ID = 501;
    item->AmmoType = AmmoTypes::mm9;
    item->ShopVariables.PerStackAmount = 12;
    ammo->CreateContainer(item);
    RangedWeapon* first = Gun(player);
    RangedWeapon* second = Gun(player);
    // The type has to be set before Init, which is where each gun gets its container.
    for (RangedWeapon* g : {first, second}) g->AmmoType = AmmoTypes::mm9;
    first->Init();
    second->Init();
    // Without this check two null containers would pass as equal in the next line.
    ASSERT_NE(first->AmmoContainer.get(), nullptr);
    EXPECT_EQ(first->AmmoContainer.get(), second->AmmoContainer.get());
    EXPECT_EQ(first->AmmoInCartridgeCount(), 10);
    // The first reload left only two for the second gun.
    EXPECT_EQ(second->AmmoInCartridgeCount(), 2);
    EXPECT_EQ(first->AmmoCountText(), "10 / 0");
    // Adds one stack of 12 to the shared reserve, so the texts of both guns change although
    // neither gun was touched.
    ammo->AddAmmo(AmmoTypes::mm9);
    EXPECT_EQ(first->AmmoCountText(), "10 / 12");
    EXPECT_EQ(second->AmmoCountText(), "2 / 12");
    // The default player's reloads and discharges store the shared count.
    first->DeInit();
    // The first gun returns its 10 rounds to the 12 in reserve. The 2 in the second gun's
    // cartridge are not part of the stored count. The key is the item's ID set above.
    EXPECT_EQ(Game::Shop::ShopManager::GetBIValue(501, false), 22);
}

TEST_F(WeaponScene, AMinigunFiresOnlyOnceItsBarrelSpinsFastEnough) {
    HitEntity* shooter = Body("shooter", Vector3::zero(), Faction::Gang);
    auto* gun = Gun<MinigunRangedWeapon>(shooter);
    gun->RotateToShooting = 0.05f;
    gun->CrankingCounter = 1.0f;
    gun->AttackDelay = 0.1f;
    gun->Init();
    int idle = 0;
    RangedAttackState state = RangedAttackState::Idle;
    // Polling and frames alternate because the barrel gains speed while the gun is being asked for
    // its state. The limit of 100 keeps a barrel that never gets there from hanging the test; the
    // state check below then fails.
    while ((state = gun->GetRangedAttackState()) == RangedAttackState::Idle && idle < 100) {
        ++idle;
        Frame();
    }
    EXPECT_EQ(state, RangedAttackState::Shoot);
    // 0.02 s frames add 0.02 each: three frames pass 0.05, then the cooldown of the last spin-up.
    EXPECT_GE(idle, 3);
    const float spin = gun->currentRotateSpeed;
    // The barrel keeps its speed until the cooldown and one more second have passed since the last spin-up.
    Run(gun->lastAttackTime + gun->AttackDelay + 0.95f - platform::Time::time());
    EXPECT_FLOAT_EQ(gun->currentRotateSpeed, spin);
    Run(0.1f);
    EXPECT_LT(gun->currentRotateSpeed, spin);
}

}  // namespace
