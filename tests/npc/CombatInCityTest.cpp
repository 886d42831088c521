// Fights in the generated city: a gang member shot at from behind a building comes round it on the
// navigation mesh and shoots back, gangs and police fight each other by their relations, and up the
// avenue from the start the first gang's guards fight the police patrol on their pavement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/GameManager.h"
#include "foundation/PoolManager.h"
#include "missions/PickUp.h"
#include "npc/BaseNPC.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/PedestrianHumanoidController.h"
#include "npc/SmartHumanoidController.h"
#include "npc/SmartHumanoidWeaponController.h"
#include "platform/scene/Instantiate.h"
#include "platform/math/Maths.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/npc/PeopleInCity.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/RangedWeapon.h"

using namespace platform;

namespace {

class CombatInCityTest : public npc_test::PeopleInCityTest {
protected:
    // A pavement spot `distance` from the hero from which a building hides him.
    bool HiddenSpot(float distance, Vector3& out) {
        const Vector3 eye = hero->transform()->position() + Vector3::up() * 1.4f;
        for (int k = 0; k < 72; ++k) {
            const float a = k * 5.0f * Maths::Deg2Rad;
            const Vector3 p = hero->transform()->position() + Vector3(std::sin(a), 0, std::cos(a)) * distance;
            RaycastHit ground;
            if (!Physics::Raycast(p + Vector3::up() * 3.0f, Vector3::down(), ground, 4.0f)) continue;
            if (ground.point().y > 0.5f || ground.point().y < -0.2f) continue;
            if (Physics::CheckSphere(ground.point() + Vector3::up() * 1.0f, 0.6f)) continue;
            if (!Physics::Linecast(ground.point() + Vector3::up() * 1.4f, eye, LayerNames::GetMask({"ComplexStaticObject", "SimpleStaticObject"})))
                continue;
            out = ground.point() + Vector3::up() * 0.05f;
            return true;
        }
        return false;
    }
    // A gang member at `at` made a guard as a respawn point makes one: fighting at once, taking
    // everyone not friendly as a target and never handing back.
    SmartHumanoidController* Guard(const Vector3& at) {
        HumanoidStatusNPC* gang = Spawn("NPC/Gang", at);
        if (!gang) return nullptr;
        auto* root = gang->GetComponent<BaseNPC>();
        root->QuietControllerType = BaseNPC::NPCControllerType::Simple;
        BaseControllerNPC* c = nullptr;
        root->ChangeController(BaseNPC::NPCControllerType::Smart, c);
        auto* guard = dynamic_cast<SmartHumanoidController*>(c);
        if (guard) guard->IsManiac = true;
        return guard;
    }
    // An officer on the quay, shot at by the hero and fighting him; then the hero is put into the
    // sea at `swimAt`. The quay's edge is at z -455, the sea south of it.
    SmartHumanoidController* OfficerAfterASwimmer(const Vector3& swimAt, HumanoidStatusNPC*& cop) {
        hero->Health.Setup(100000.0f, 100000.0f);
        hero->rigidbody->set_position(Vector3(-150.0f, 0.05f, -445.0f));
        hero->rigidbody->set_velocity(Vector3::zero());
        Run(1.0f);
        cop = Spawn("NPC/Police", Vector3(-150.0f, 0.05f, -430.0f));
        if (!cop) return nullptr;
        Run(0.2f);
        cop->OnHit(DamageType::Bullet, hero, 5.0f, cop->transform()->position(), Vector3::forward(), 0.0f);
        Run(2.0f);
        auto* smart = dynamic_cast<SmartHumanoidController*>(cop->GetComponent<BaseNPC>()->CurrentController());
        if (smart) hero->rigidbody->set_position(swimAt);
        return smart;
    }
    // What `seconds` of frames with the officer after the swimmer show: the officer's lowest and
    // southmost point, and the health the hero lost to his shots.
    struct Watched {
        float lowest, southmost, shotDamage = 0.0f;
    };
    Watched WatchOfficer(HumanoidStatusNPC* cop, float seconds) {
        Watched w{cop->transform()->position().y, cop->transform()->position().z};
        hero->LastHitOwner = nullptr;
        for (int i = 0; i < static_cast<int>(seconds * 50.0f) && !cop->Dead; ++i) {
            const float before = hero->Health.Current;
            Frame();
            if (hero->Health.Current < before && hero->LastHitOwner.get() == cop && hero->LastDamageType == DamageType::Bullet)
                w.shotDamage += before - hero->Health.Current;
            w.lowest = std::min(w.lowest, cop->transform()->position().y);
            w.southmost = std::min(w.southmost, cop->transform()->position().z);
        }
        return w;
    }
    // A vehicle of the template from the pool at `at`, nobody in it.
    Game::Vehicle::DrivableVehicle* Parked(const char* templ, const Vector3& at) {
        GameObject* t = SceneFile::FindTemplate(templ);
        EXPECT_NE(t, nullptr) << templ;
        GameObject* go = t ? pool->GetFromPool(t, at, Quaternion::identity()) : nullptr;
        return go ? go->GetComponent<Game::Vehicle::DrivableVehicle>() : nullptr;
    }
};

// A guard with a parked, empty car in sight and nobody else about stays at its post: the car is no
// enemy, so it is neither chased nor hurt.
TEST_F(CombatInCityTest, AGuardLeavesAParkedEmptyCarAloneAndStaysAtItsPost) {
    hero->Immortal = true;
    testing_support::ClearTraffic();
    testing_support::ClearPedestrians();
    const Vector3 post = hero->transform()->position() + hero->transform()->right() * 6.0f;
    testing_support::ClearPeopleNear(post, 60.0f);
    // The hero, a neutral passer-by to a guard, is the gang's friend here: the car is all there is.
    Game::Factions::FactionsManager::Instance()->ChangePlayerRelations(Faction::Gang, Relations::Friendly);
    Game::Vehicle::DrivableVehicle* car = Parked("Car", post + hero->transform()->forward() * 7.0f);
    ASSERT_NE(car, nullptr);
    HitEntity* status = car->GetVehicleStatus();
    ASSERT_NE(status, nullptr);
    SmartHumanoidController* guard = Guard(post);
    ASSERT_NE(guard, nullptr);
    Transform* body = guard->CurrentControlledNpc->transform();
    float strayed = 0.0f, takenAt = -1.0f;
    for (int i = 0; i < 20; ++i) {
        Run(0.5f);
        if (takenAt < 0.0f && guard->EnemyTarget() == status) takenAt = i * 0.5f;
        strayed = std::max(strayed, Vector3::Distance(body->position(), post));
    }
    EXPECT_LT(takenAt, 0.0f) << "the parked car is taken as an enemy at " << takenAt << " s";
    EXPECT_FALSE(guard->HasTarget(status) || guard->HasSecondaryTarget(status)) << "nor kept in its lists";
    EXPECT_LT(strayed, 1.5f) << "the guard keeps to its post";
    EXPECT_EQ(status->Health.Current, status->Health.Max);
    EXPECT_EQ(guard->CurrentControlledNpc->CurrentControllerType(), BaseNPC::NPCControllerType::Smart) << "still on guard";
}

// A vehicle that is a fighter's enemy (the hero's tank: its crew cannot be hurt, so the tank is
// attacked) is seen, shot at and loses health.
TEST_F(CombatInCityTest, AFightersShotsAtTheHerosTankWearItDown) {
    testing_support::ClearTraffic();
    testing_support::ClearPedestrians();
    const Vector3 at = hero->transform()->position() + hero->transform()->right() * 4.0f;
    testing_support::ClearPeopleNear(at, 60.0f);
    Game::Vehicle::DrivableVehicle* tank = Parked("Tank", at);
    ASSERT_NE(tank, nullptr);
    Run(0.5f);
    PlayerInteractionsManager* seats = PlayerInteractionsManager::Instance();
    seats->LastDrivableVehicle = tank;
    seats->InstantEnterVehicle(tank, false);
    Run(1.0f);
    ASSERT_TRUE(seats->inVehicle);
    HitEntity* status = tank->GetVehicleStatus();
    ASSERT_NE(status, nullptr);
    const float full = status->Health.Current;
    SmartHumanoidController* fighter = Guard(at + hero->transform()->forward() * 10.0f);
    ASSERT_NE(fighter, nullptr);
    fighter->AddPersonalTarget(hero);
    bool chosen = false;
    for (int i = 0; i < 40 && status->Health.Current >= full; ++i) {
        Run(0.5f);
        chosen = chosen || fighter->EnemyTarget() == status;
    }
    EXPECT_TRUE(chosen) << "the tank, not its crew, is the target";
    EXPECT_TRUE(fighter->TargetInSightLine(status)) << "in the open, the tank is in sight";
    EXPECT_LT(status->Health.Current, full) << "and the shots wear it down";
    seats->InstantExitVehicle(false);
}

TEST_F(CombatInCityTest, AGangMemberShotAtComesRoundABuildingAndShootsBack) {
    Vector3 spot;
    ASSERT_TRUE(HiddenSpot(24.0f, spot) || HiddenSpot(30.0f, spot) || HiddenSpot(18.0f, spot)) << "a spot behind a building";
    HumanoidStatusNPC* gang = Spawn("NPC/Gang", spot);
    ASSERT_NE(gang, nullptr);
    hero->Health.Setup(100000.0f, 100000.0f);
    Run(0.2f);
    gang->OnHit(DamageType::Bullet, hero, 5.0f, gang->transform()->position(), Vector3::forward(), 0.0f);
    auto* root = gang->GetComponent<BaseNPC>();
    ASSERT_EQ(root->CurrentControllerType(), BaseNPC::NPCControllerType::Smart);
    auto* smart = dynamic_cast<SmartHumanoidController*>(root->CurrentController());
    ASSERT_NE(smart, nullptr);
    const float start = Vector3::Distance(gang->transform()->position(), hero->transform()->position());
    const float heroHealth = hero->Health.Current;
    float nearest = start;
    for (int i = 0; i < 40 && hero->Health.Current >= heroHealth; ++i) {
        Run(0.5f);
        nearest = std::min(nearest, Vector3::Distance(gang->transform()->position(), hero->transform()->position()));
    }
    EXPECT_EQ(smart->EnemyTarget(), static_cast<HitEntity*>(hero));
    EXPECT_LT(nearest, start - 4.0f) << "it came towards the hero";
    EXPECT_LT(hero->Health.Current, heroHealth) << "and shot him";
    EXPECT_NEAR(gang->transform()->position().y, spot.y, 0.6f) << "on its feet on the street";
}

TEST_F(CombatInCityTest, GangAndPoliceFightEachOther) {
    const Vector3 base = hero->transform()->position() + hero->transform()->right() * 6.0f;
    HumanoidStatusNPC* gang = Spawn("NPC/Gang", base);
    HumanoidStatusNPC* cop = Spawn("NPC/Police", base + hero->transform()->forward() * 8.0f);
    ASSERT_NE(gang, nullptr);
    ASSERT_NE(cop, nullptr);
    auto* gangRoot = gang->GetComponent<BaseNPC>();
    // The gang member sees the officer (its sight takes hostile people) and opens fire.
    BaseControllerNPC* c = nullptr;
    gangRoot->ChangeController(BaseNPC::NPCControllerType::Smart, c);
    auto* smart = dynamic_cast<SmartHumanoidController*>(c);
    ASSERT_NE(smart, nullptr);
    const float copHealth = cop->Health.Current;
    for (int i = 0; i < 30 && cop->Health.Current >= copHealth && !cop->Dead; ++i) Run(0.5f);
    EXPECT_TRUE(cop->Health.Current < copHealth || cop->Dead) << "the gang shot the officer";
    auto* copRoot = cop->GetComponent<BaseNPC>();
    if (!cop->Dead) {
        EXPECT_EQ(copRoot->CurrentControllerType(), BaseNPC::NPCControllerType::Smart) << "and the officer fights back";
    }
}

// A timid walker hit by a gang member runs from it; once the gang member is dead and the fight over, the
// walker goes back to walking the pavement.
TEST_F(CombatInCityTest, AWalkerHitRunsAndWalksOnWhenTheFightIsOver) {
    hero->Immortal = true;
    Run(6.0f);
    const std::vector<BaseNPC*> all = People();
    // The nearest timid walker, well inside the ring where the traffic takes people back.
    BaseNPC* walker = nullptr;
    float nearest = Maths::Infinity;
    for (BaseNPC* npc : all) {
        const float d = Vector3::Distance(npc->transform()->position(), hero->transform()->position());
        if (npc->CurrentControllerType() == BaseNPC::NPCControllerType::Pedestrian && npc->StatusNpc &&
            npc->StatusNpc->Faction == Faction::Civilian && npc->CurrentController()->behaiviour == HumanoidBehaiviour::Walk &&
            npc->SpecificNpcLinks && npc->SpecificNpcLinks->SmartActionType == ActionType::Coward && d < nearest) {
            walker = npc;
            nearest = d;
        }
    }
    ASSERT_NE(walker, nullptr) << "the traffic spawns walkers around the hero";
    BaseStatusNPC* status = walker->StatusNpc.get();
    const Vector3 from = walker->transform()->position();
    HumanoidStatusNPC* gang = Spawn("NPC/Gang", from + walker->transform()->right() * 4.0f);
    ASSERT_NE(gang, nullptr);
    status->OnHit(DamageType::MeleeHit, gang, 5.0f, from, Vector3::forward(), 0.0f);
    ASSERT_EQ(walker->CurrentControllerType(), BaseNPC::NPCControllerType::Smart) << "a hit turns it to fight or flee";
    auto* smart = dynamic_cast<SmartHumanoidController*>(walker->CurrentController());
    ASSERT_NE(smart, nullptr);
    bool ran = false;
    for (int i = 0; i < 6 && !ran; ++i) {
        Run(0.5f);
        ran = smart->CurrentActionState() == SmartHumanoidController::ActionState::RunOut;
    }
    EXPECT_TRUE(ran) << "a civilian runs from its attacker";
    gang->OnHit(DamageType::Bullet, nullptr, 100000.0f, gang->transform()->position(), Vector3::forward(), 0.0f);
    ASSERT_TRUE(gang->Dead);
    // The grace and the search before handing back take about a quarter of a minute.
    float waited = 0.0f;
    while (waited < 30.0f && walker->CurrentControllerType() != BaseNPC::NPCControllerType::Pedestrian) {
        Run(0.5f);
        waited += 0.5f;
    }
    ASSERT_EQ(walker->CurrentControllerType(), BaseNPC::NPCControllerType::Pedestrian) << "back to walking after " << waited << " s";
    EXPECT_FALSE(status->Dead);
    const Vector3 handedBack = walker->transform()->position();
    float walked = 0.0f;
    Vector3 last = handedBack;
    for (int i = 0; i < 24; ++i) {
        Run(0.5f);
        walked += Vector3::Distance(walker->transform()->position(), last);
        last = walker->transform()->position();
        EXPECT_NEAR(last.y, 0.16f, 0.35f) << "on the pavement";
    }
    EXPECT_GT(walked, 4.0f) << "it walks on";
    auto* route = dynamic_cast<PedestrianHumanoidController*>(walker->CurrentController());
    ASSERT_NE(route, nullptr);
    EXPECT_NE(route->CurrentFromPoint(), nullptr) << "along the sidewalk graph";
}

// An officer fighting the hero who knocks him down keeps after him: it goes for the ragdoll while he
// lies there and takes the hero again once he is up, instead of losing him when the ragdoll goes.
TEST_F(CombatInCityTest, AFighterTakesTheHeroAgainWhenHeGetsUpFromAKnockDown) {
    hero->Immortal = true;
    const Vector3 at = hero->transform()->position() + hero->transform()->forward() * 6.0f;
    HumanoidStatusNPC* cop = Spawn("NPC/Police", at);
    ASSERT_NE(cop, nullptr);
    BaseNPC* npc = cop->GetComponent<BaseNPC>();
    ASSERT_NE(npc, nullptr);
    npc->ChangeController(BaseNPC::NPCControllerType::Smart);
    auto* smart = dynamic_cast<SmartHumanoidController*>(npc->CurrentController());
    ASSERT_NE(smart, nullptr);
    smart->AddPersonalTarget(hero);
    Run(1.5f);
    ASSERT_EQ(smart->EnemyTarget(), static_cast<HitEntity*>(hero));
    hero->ReplaceOnRagdoll(true, Vector3(0.0f, 2.0f, 6.0f), false);
    ASSERT_NE(hero->CurrentRagdoll(), nullptr);
    bool atRagdoll = false;
    for (int i = 0; i < 60 && hero->CurrentRagdoll(); ++i) {
        Run(0.25f);
        const HitEntity* t = smart->EnemyTarget();
        atRagdoll = atRagdoll || (t && t != static_cast<HitEntity*>(hero));
    }
    ASSERT_EQ(hero->CurrentRagdoll(), nullptr) << "the hero got up";
    EXPECT_TRUE(atRagdoll) << "it went for him lying there";
    Run(1.5f);
    EXPECT_EQ(smart->EnemyTarget(), static_cast<HitEntity*>(hero)) << "back on his feet he is its target again";
    EXPECT_EQ(smart->CurrentActionState(), SmartHumanoidController::ActionState::Enemy);
}

// What a fighter leaves where it dies: beside its money (to its right), the bullets of the gun in its
// hand to its left; a robot in the robots' game leaves energy on both sides instead.
struct DeathDropCase {
    const char* templ;
    WeaponArchetype inHand;
    bool transformersGame;
    int bulletsLeft, energyLeft, energyRight, moneyRight;
};
class DeathDropTable : public CombatInCityTest, public ::testing::WithParamInterface<DeathDropCase> {};

TEST_P(DeathDropTable, AFighterDropsWhatItsDeathAndItsHandCallFor) {
    const DeathDropCase& c = GetParam();
    auto* game = Game::Managers::GameManager::Instance();
    ASSERT_NE(game, nullptr);
    game->IsTransformersGame = c.transformersGame;
    // Out of the way, so the pick-ups lying about the city are not counted.
    const Vector3 spot = hero->transform()->position() + hero->transform()->right() * 5.0f;
    HumanoidStatusNPC* npc = Spawn(c.templ, spot);
    ASSERT_NE(npc, nullptr);
    auto* root = npc->GetComponent<BaseNPC>();
    BaseControllerNPC* controller = nullptr;
    root->ChangeController(BaseNPC::NPCControllerType::Smart, controller);
    auto* smart = dynamic_cast<SmartHumanoidController*>(controller);
    ASSERT_NE(smart, nullptr);
    ASSERT_TRUE(smart->WeaponController->ActivateWeaponByType(c.inHand));
    Run(0.1f);
    const Vector3 at = npc->transform()->position(), right = npc->transform()->right();
    const AmmoTypes ammo = smart->WeaponController->CurrentWeapon()->AmmoType;
    npc->OnHit(DamageType::Bullet, nullptr, 100000.0f, at, Vector3::forward(), 0.0f);
    ASSERT_TRUE(npc->Dead);
    int bulletsLeft = 0, energyLeft = 0, energyRight = 0, moneyRight = 0;
    for (Game::PickUps::PickUp* p : FindObjectsOfType<Game::PickUps::PickUp>()) {
        if (p->gameObject()->isTemplate()) continue;
        const Vector3 where = p->transform()->position();
        const bool left = Vector3::Distance(where, at - right) < 0.5f, onRight = Vector3::Distance(where, at + right) < 0.5f;
        if (auto* b = dynamic_cast<Game::PickUps::BulletsPickup*>(p); b && left) {
            EXPECT_EQ(b->BulletType, ammo) << "the gun's own ammunition";
            ++bulletsLeft;
        }
        if (dynamic_cast<Game::PickUps::EnergyPickup*>(p)) energyLeft += left, energyRight += onRight;
        if (dynamic_cast<Game::PickUps::MoneyPickup*>(p) && onRight) ++moneyRight;
    }
    EXPECT_EQ(bulletsLeft, c.bulletsLeft);
    EXPECT_EQ(energyLeft, c.energyLeft);
    EXPECT_EQ(energyRight, c.energyRight);
    EXPECT_EQ(moneyRight, c.moneyRight);
}

INSTANTIATE_TEST_SUITE_P(Deaths, DeathDropTable,
                         ::testing::Values(DeathDropCase{"NPC/Gang", WeaponArchetype::Ranged, false, 1, 0, 0, 1},
                                           DeathDropCase{"NPC/Gang", WeaponArchetype::Melee, false, 0, 0, 0, 1},
                                           DeathDropCase{"NPC/Gang", WeaponArchetype::Ranged, true, 0, 0, 0, 0},
                                           DeathDropCase{"NPC/Robot", WeaponArchetype::Ranged, true, 0, 1, 1, 0},
                                           DeathDropCase{"NPC/Robot", WeaponArchetype::Ranged, false, 1, 0, 0, 1}));

// What a player meets going north from the start: walking up the avenue's pavement past the police
// patrol at the first gang's block, its guard and the patrol fight on the pavement around him, and
// a gang member badly hurt runs from the fight.
TEST_F(CombatInCityTest, UpTheAvenueTheGangAndThePolicePatrolFightOnThePavementAhead) {
    const Vector3 start = hero->transform()->position();
    hero->Immortal = true;
    // Half a minute's run north, at the crossing before the gang's block.
    const Vector3 crossing = start + Vector3(0.0f, 0.0f, 172.0f);
    hero->rigidbody->set_position(crossing);
    bool fighting = false, hurt = false, fled = false, stayed = false;
    float nearestFight = Maths::Infinity;
    std::map<const BaseNPC*, float> badlyHurtSince;
    bool struck = false;
    for (int i = 0; i < 120 && !(fighting && hurt && fled); ++i) {
        // He walks on up the pavement at 2 m/s and stops a quarter of the way along the block.
        if (i > 0 && i <= 28) hero->rigidbody->set_position(crossing + Vector3(0.0f, 0.0f, i * 1.0f));
        Run(0.5f);
        const float now = i * 0.5f;
        const std::vector<BaseNPC*> all = People();
        for (BaseNPC* npc : all) {
            const HitEntity* status = npc->StatusNpc.get();
            if (!status) continue;
            const bool fighter = status->Faction == Faction::Police || status->Faction == Faction::Gang;
            if (fighter && (status->Dead || status->Health.Current < status->Health.Max)) hurt = true;
            auto* smart = dynamic_cast<SmartHumanoidController*>(npc->CurrentController());
            const HitEntity* target = smart ? smart->EnemyTarget() : nullptr;
            if (status->Faction != Faction::Gang || !target) continue;
            const Vector3 at = npc->transform()->position();
            if (target->Faction == Faction::Police) {
                fighting = true;
                // How far off the hero's way: off the pavement line, or behind the crossing.
                nearestFight = std::min(nearestFight, std::fabs(at.x - crossing.x) + std::max(0.0f, crossing.z - at.z));
            }
            // Badly hurt (30 % of its health or less) it runs; still facing someone a second after
            // falling that low, it stayed to fight.
            if (status->Dead || status->Health.Current > status->Health.Max * 0.3f) continue;
            const float since = badlyHurtSince.try_emplace(npc, now).first->second;
            if (smart->CurrentActionState() == SmartHumanoidController::ActionState::RunOut) fled = true;
            else if (now - since >= 1.0f) stayed = true;
        }
        // Whether a blow happens to leave one badly hurt rather than dead is chance: once the fight
        // is on and none has run yet, an officer's blow leaves one gang fighter at a quarter of its
        // health.
        if (!fighting || !hurt || fled || struck || !badlyHurtSince.empty()) continue;
        for (BaseNPC* npc : all) {
            HitEntity* status = npc->StatusNpc.get();
            auto* smart = status ? dynamic_cast<SmartHumanoidController*>(npc->CurrentController()) : nullptr;
            const HitEntity* target = smart ? smart->EnemyTarget() : nullptr;
            if (!target || status->Faction != Faction::Gang || target->Faction != Faction::Police || status->Dead) continue;
            if (status->Health.Current <= status->Health.Max * 0.3f) continue;
            const Vector3 at = npc->transform()->position() + Vector3::up();
            status->OnHit(DamageType::Instant, const_cast<HitEntity*>(target), status->Health.Current - status->Health.Max * 0.25f, at,
                          (at - target->transform()->position()).normalized(), 0.0f);
            struck = true;
            break;
        }
    }
    EXPECT_TRUE(fighting) << "a gang member fights an officer";
    EXPECT_TRUE(hurt) << "blows are struck";
    EXPECT_LT(nearestFight, 6.0f) << "on the pavement ahead of the hero";
    EXPECT_TRUE(fled) << "a gang member badly hurt runs away";
    EXPECT_FALSE(stayed) << "none badly hurt stays to fight";
}

}  // namespace

namespace {

// In a window: the gang and the police fighting in front of the hero and a rider on a small
// bicycle, as the player sees them (the frames go to <build>/test-output/Combat/).
class PeopleWindowTest : public CombatInCityTest {
protected:
    void SetUp() override {
        if (!platform::Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(testing_support::OpenTestWindow(640, 360));
        CombatInCityTest::SetUp();
        outDir = testing_support::TestOutputDir("Combat");
    }
    void TearDown() override {
        if (!platform::Window::IsOpen()) return;
        platform::Window::Close();
        CombatInCityTest::TearDown();
    }
    std::filesystem::path outDir;
};

TEST_F(PeopleWindowTest, TheFightIsDrawnWithGunsDrawn) {
    const Vector3 ahead = hero->transform()->position() + hero->transform()->forward() * 6.0f;
    HumanoidStatusNPC* gang = Spawn("NPC/Gang", ahead + hero->transform()->right() * 2.0f);
    HumanoidStatusNPC* cop = Spawn("NPC/Police", ahead + hero->transform()->forward() * 10.0f + hero->transform()->right() * 2.0f);
    ASSERT_NE(gang, nullptr);
    ASSERT_NE(cop, nullptr);
    gang->Health.Setup(1000.0f, 1000.0f);
    cop->Health.Setup(1000.0f, 1000.0f);
    gang->GetComponent<BaseNPC>()->ChangeController(BaseNPC::NPCControllerType::Smart);
    // Coarse frames: the window draws every one of them.
    Run(2.5f, 0.1f);
    std::vector<std::uint8_t> frame;
    int w = 0, h = 0;
    Frame(0.001f);
    ASSERT_TRUE(platform::Window::ReadFrame(w, h, frame));
    EXPECT_TRUE(platform::WritePng((outDir / "fight.png").string(), w, h, frame));
    auto* gangController = dynamic_cast<SmartHumanoidController*>(gang->GetComponent<BaseNPC>()->CurrentController());
    ASSERT_NE(gangController, nullptr);
    EXPECT_EQ(gangController->EnemyTarget(), static_cast<HitEntity*>(cop));
    ASSERT_NE(gangController->WeaponController->CurrentWeapon(), nullptr);
    EXPECT_TRUE(gangController->WeaponController->CurrentWeapon()->gameObject()->activeInHierarchy()) << "the gun is in hand";
    EXPECT_LT(cop->Health.Current, 1000.0f) << "shots hit";
}

}  // namespace

namespace {

TEST_F(PeopleWindowTest, ARiderIsDrawnOnItsBicycle) {
    GameObject* t = SceneFile::FindTemplate("NPC/SmallBicycleRider");
    ASSERT_NE(t, nullptr);
    const Vector3 at = hero->transform()->position() + hero->transform()->forward() * 7.0f + hero->transform()->right() * 1.5f;
    GameObject* go = pool->GetFromPool(t, at, Quaternion::LookRotation(-hero->transform()->forward()));
    auto* npc = go->GetComponent<BaseNPC>();
    npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian);
    Run(0.6f, 0.1f);
    std::vector<std::uint8_t> frame;
    int w = 0, h = 0;
    Frame(0.001f);
    ASSERT_TRUE(platform::Window::ReadFrame(w, h, frame));
    EXPECT_TRUE(platform::WritePng((outDir / "rider.png").string(), w, h, frame));
    platform::Animator* anim = npc->NPCAnimator.get();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->GetBool("BiCycle")) << "seated on the bicycle";
}

}  // namespace

namespace {

// An officer fighting the hero who swims off the quay keeps to the land: the sea is no way for him,
// so he stays on the quay, alive and still after the hero, instead of walking in and drowning.
TEST_F(CombatInCityTest, AnOfficerFightingASwimmerStaysOnTheQuay) {
    HumanoidStatusNPC* cop = nullptr;
    // 12 m out in the sea, beyond the reach of the quay's walkable ground.
    SmartHumanoidController* smart = OfficerAfterASwimmer(Vector3(-150.0f, -1.0f, -468.0f), cop);
    ASSERT_NE(smart, nullptr) << "the officer fights";
    const Watched w = WatchOfficer(cop, 12.0f);
    ASSERT_TRUE(hero->IsSwiming) << "the hero swims";
    EXPECT_FALSE(cop->Dead) << "the officer did not drown";
    EXPECT_GT(w.lowest, -0.3f) << "he never went into the sea";
    EXPECT_GT(w.southmost, -455.0f) << "north of the quay's edge";
    EXPECT_EQ(smart->EnemyTarget(), static_cast<HitEntity*>(hero)) << "and is still after the hero";
}

// Beside a swimmer close to the quay the officer's way ends on the quay itself: he comes to the edge,
// stops there to fight, and neither the stop nor a blow carries him over it into the sea.
TEST_F(CombatInCityTest, AnOfficerAfterASwimmerCloseToTheQuayStopsAtItsEdge) {
    constexpr float kEdge = -455.0f;  // the quay's edge; the sea lies south of it
    for (float out : {1.0f, 2.5f, 4.0f}) {
        SCOPED_TRACE(out);
        HumanoidStatusNPC* cop = nullptr;
        SmartHumanoidController* smart = OfficerAfterASwimmer(Vector3(-150.0f, -1.0f, kEdge - out), cop);
        ASSERT_NE(smart, nullptr) << "the officer fights";
        const Watched w = WatchOfficer(cop, 15.0f);
        ASSERT_TRUE(hero->IsSwiming) << "the hero swims";
        EXPECT_FALSE(cop->Dead) << "the officer did not drown";
        EXPECT_GT(w.lowest, -0.3f) << "he never went into the sea";
        EXPECT_GT(w.southmost, kEdge - 0.1f) << "he stood on the quay";
        EXPECT_LT(w.southmost, kEdge + 3.0f) << "he came to its edge";
        EXPECT_EQ(smart->EnemyTarget(), static_cast<HitEntity*>(hero)) << "and is still after the hero";
        if (!cop->Dead) pool->ReturnToPool(cop->gameObject());
        Run(0.5f);
    }
}

// From the quay's edge the officer shoots the swimmer a few metres out, and the shots hurt him: they
// go on through the water's surface to his body, most of which lies under it.
TEST_F(CombatInCityTest, AnOfficerOnTheQuayShootsASwimmerAndHurtsHim) {
    for (float out : {2.5f, 4.0f}) {
        SCOPED_TRACE(out);
        HumanoidStatusNPC* cop = nullptr;
        SmartHumanoidController* smart = OfficerAfterASwimmer(Vector3(-150.0f, -1.0f, -455.0f - out), cop);
        ASSERT_NE(smart, nullptr) << "the officer fights";
        const Watched w = WatchOfficer(cop, 10.0f);
        ASSERT_TRUE(hero->IsSwiming) << "the hero swims";
        EXPECT_EQ(smart->WeaponController->CurrentArchetype(), WeaponArchetype::Ranged) << "the officer holds his gun";
        EXPECT_GT(w.shotDamage, 0.0f) << "and his shots hurt the swimmer";
        if (!cop->Dead) pool->ReturnToPool(cop->gameObject());
        Run(0.5f);
    }
}

}  // namespace
