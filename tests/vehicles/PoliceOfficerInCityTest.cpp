// The driver of a police car in the generated city, with the game's own templates: let out beside a
// wanted hero he steps out with his gun put away, then runs at the hero and shoots him; pulled out
// or dead at the wheel he leaves the way his exit says.
#include <gtest/gtest.h>

#include <string>

#include "npc/BaseNPC.h"
#include "npc/FactionsManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/SmartHumanoidController.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/CityTest.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/DummyDriver.h"
#include "weapons/Weapon.h"

using Game::Vehicle::DrivableVehicle;
using Game::Vehicle::DummyDriver;
using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

namespace {

class PoliceOfficerInCityTest : public testing_support::CityHeroTest {
protected:
    void SetUp() override {
        CityHeroTest::SetUp();
        if (HasFatalFailure()) return;
        testing_support::WithoutHelpOffers();
        factions = Game::Factions::FactionsManager::Instance();
        ASSERT_NE(factions, nullptr);
        // Two stars: the police are hostile to the hero.
        factions->ChangePlayerRelations(::Faction::Police, -5.0f - factions->GetPlayerRelationsValue(::Faction::Police));
        hero = Body();
        ASSERT_NE(hero, nullptr);
    }
    // A police car standing in the street `ahead` metres south of the hero, its officer seated.
    DummyDriver* SeatedOfficer(float ahead) {
        GameObject* carTemplate = platform::SceneFile::FindTemplate("PoliceCar");
        GameObject* dummyTemplate = platform::SceneFile::FindTemplate("Drivers/DummyDriverPolice");
        EXPECT_TRUE(carTemplate && dummyTemplate);
        if (!carTemplate || !dummyTemplate) return nullptr;
        const Vector3 at = hero->transform()->position() + Vector3(2.5f, 0.1f, -ahead);
        GameObject* carObject = PoolManager::Instance()->GetFromPool(carTemplate, at, Quaternion::identity());
        car = carObject->GetComponent<DrivableVehicle>();
        GameObject* d = PoolManager::Instance()->GetFromPool(dummyTemplate, at, Quaternion::identity());
        d->transform()->SetParent(carObject->transform(), true);
        auto* dummy = d->GetComponent<DummyDriver>();
        dummy->InitDriver(car);
        Run(0.5f);
        return dummy;
    }
    static SmartHumanoidController* Fighter(HumanoidStatusNPC* officer) {
        BaseNPC* npc = officer ? officer->GetComponent<BaseNPC>() : nullptr;
        return npc ? dynamic_cast<SmartHumanoidController*>(npc->CurrentController()) : nullptr;
    }
    static platform::AnimatorStateSnapshot BodyState(HumanoidStatusNPC* officer) {
        BaseNPC* npc = officer->GetComponent<BaseNPC>();
        return npc->NPCAnimator->GetCurrentStateSnapshot(0);
    }
    float HeroDistance(HumanoidStatusNPC* officer) const {
        return Vector3::Distance(officer->transform()->position(), hero->transform()->position());
    }

    Game::Factions::FactionsManager* factions = nullptr;
    Player* hero = nullptr;
    DrivableVehicle* car = nullptr;
};

TEST_F(PoliceOfficerInCityTest, LetOutBesideTheWantedHeroTheOfficerStepsOutThenRunsAtHimAndShoots) {
    DummyDriver* dummy = SeatedOfficer(18.0f);
    ASSERT_NE(dummy, nullptr);
    // What the police car's autopilot does once it has pulled up.
    dummy->InitOutOfVehicle(false, hero, false);
    platform::Ref<HumanoidStatusNPC> officer(dummy->InitedStatusNPC());
    ASSERT_TRUE(officer);
    SmartHumanoidController* fighter = Fighter(officer.get());
    ASSERT_NE(fighter, nullptr);
    ASSERT_NE(fighter->WeaponController.get(), nullptr);
    Weapon* gun = fighter->WeaponController->CurrentWeapon();
    ASSERT_NE(gun, nullptr);
    GameObject* setTemplate = officer->GetComponent<BaseNPC>()->SpecificNpcLinks->UsingWeapons.get();
    ASSERT_NE(setTemplate, nullptr);
    Run(1.0f);
    // Stepping out: the gun is put away, the weapon set every police person draws from is not.
    EXPECT_FALSE(gun->gameObject()->activeInHierarchy());
    EXPECT_TRUE(setTemplate->activeSelf());
    EXPECT_TRUE(BodyState(officer.get()).IsTag("Vehicle")) << "in the car's exit";
    Run(2.0f);
    ASSERT_TRUE(officer);
    EXPECT_EQ(officer->transform()->parent(), nullptr) << "out of the car";
    EXPECT_FALSE(BodyState(officer.get()).IsTag("Vehicle")) << "the seat's pose is left behind";
    EXPECT_TRUE(gun->gameObject()->activeInHierarchy());
    const float outAt = HeroDistance(officer.get());
    const float health = hero->Health.Current;
    ASSERT_TRUE(RunUntil([&] { return !officer || hero->Health.Current < health; }, 10.0f)) << "the officer never hurt the hero";
    ASSERT_TRUE(officer);
    EXPECT_LT(HeroDistance(officer.get()), outAt - 3.0f) << "he ran at the hero: " << outAt << " m when out";
}

TEST_F(PoliceOfficerInCityTest, ShotDeadByTheOfficerTheHeroRespawnsAtThePoliceStationAndIsLeftAlone) {
    DummyDriver* dummy = SeatedOfficer(12.0f);
    ASSERT_NE(dummy, nullptr);
    dummy->InitOutOfVehicle(false, hero, false);
    ASSERT_TRUE(RunUntil([&] { return hero->IsDead(); }, 30.0f)) << "the officer shoots the standing hero dead";
    GameObject* station = GameObject::Find("PoliceRessurectPoint");
    ASSERT_NE(station, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !hero->IsDead(); }, 15.0f)) << "the hero comes back";
    EXPECT_LT(Vector3::Distance(hero->transform()->position(), station->transform()->position()), 3.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(::Faction::Police), 0.0f) << "the police forget";
    // The officers at the station's door are no guards who shoot whoever is not their friend.
    const float health = hero->Health.Current;
    Run(10.0f);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_FLOAT_EQ(hero->Health.Current, health);
}

struct ExitCase {
    const char* name;
    bool force;
    bool dead;
    float seconds;
    const char* state;  // the body's animation when the exit ends
};

class PoliceOfficerExits : public PoliceOfficerInCityTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(PoliceOfficerExits, TheBodyLeavesTheSeatByItsExit) {
    const ExitCase& c = GetParam();
    DummyDriver* dummy = SeatedOfficer(18.0f);
    ASSERT_NE(dummy, nullptr);
    if (c.dead) {
        dummy->DriverStatus->OnHit(DamageType::Bullet, nullptr, 1000.0f, Vector3::zero(), Vector3::forward(), 0.0f);
        ASSERT_TRUE(dummy->DriverDead);
    }
    dummy->InitOutOfVehicle(c.force, hero, false);
    platform::Ref<HumanoidStatusNPC> officer(dummy->InitedStatusNPC());
    ASSERT_TRUE(officer);
    // Just before the NPC is handed its body back.
    Run(c.seconds - 0.15f);
    ASSERT_TRUE(officer);
    EXPECT_TRUE(BodyState(officer.get()).IsName(c.state));
    auto* npc = officer->GetComponent<BaseNPC>();
    EXPECT_FALSE(npc->NPCAnimator->GetBool("ForceGet")) << "nothing holds the fighter still";
}

INSTANTIATE_TEST_SUITE_P(Exits, PoliceOfficerExits,
                         ::testing::Values(ExitCase{"LetOut", false, false, 2.8f, "Grounded"}, ExitCase{"PulledOut", true, false, 3.0f, "Grounded"},
                                           ExitCase{"Dead", false, true, 1.7f, "Death"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
