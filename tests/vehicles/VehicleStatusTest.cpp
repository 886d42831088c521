// A vehicle's health on the city's car template: the smoke of each stage, burning and burning out,
// repair, the crimes of hitting and killing a seated driver, the wreck and its wheels.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/PoolManager.h"
#include "npc/DriverStatus.h"
#include "npc/FactionsManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/VehicleStatus.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Vehicle;
using Smoke = VehicleStatus::SmokeState;

namespace {

// Each test takes a car from the pool, harms it through Hit, and reads back health, smoke stage,
// pool state or the police's relation to the player. SetUp builds the factions anew, so the
// relation value starts from 0 in each test that counts crimes. Hits act at once and are checked
// without a frame in between; only the burning and the wreck's return need Run.
class VehicleStatusTest : public testing_support::VehicleWorldTest {
protected:
    void SetUp() override {
        VehicleWorldTest::SetUp();
        factions = GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
        // Civilians and police are friends in this table, and SeatDriver makes its drivers
        // civilians, so harm to such a driver shows in the value Police() reads.
        factions->NpcTable() = {Game::Factions::NpcRelations{Faction::Civilian, Faction::Police, Relations::Friendly}};
        Frame();
    }
    // The city's car, parked, with 100 health so that the numbers read as percentages.
    DrivableCar* Car(const Vector3& at = Vector3(0, 0.1f, 0)) {
        GameObject* go = pools->GetFromPool(platform::SceneFile::FindTemplate("Car"), at, Quaternion::identity());
        EXPECT_NE(go, nullptr);
        auto* car = go->GetComponent<DrivableCar>();
        VehicleStatus* s = car->GetVehicleStatus();
        // Max goes in before Initialization so that the car starts full at 100. The tests count
        // down from there: a hit of 75 leaves 25.
        s->Health.Max = 100.0f;
        s->Initialization(true);
        Frame();
        return car;
    }
    ::Player* Attacker() {
        auto* p = GameObject::Create("Hero")->AddComponent<::Player>();
        p->Faction = Faction::Player;
        return p;
    }
    // Makes a car occupied. The driver is an entity of its own, hung on the car and entered as
    // CurrentDriver; a car without this step counts as empty, and hitting it is no crime.
    DriverStatus* SeatDriver(DrivableCar* car) {
        GameObject* go = pools->GetFromPool(platform::SceneFile::FindTemplate("DriverStatus"));
        go->transform()->SetParent(car->transform(), false);
        auto* d = go->GetComponent<DriverStatus>();
        d->Init(GameObject::Create("DriverModel"), true);
        d->Faction = Faction::Civilian;
        car->CurrentDriver = d;
        return d;
    }
    // A hit with no owner does its damage but is nobody's crime. The damage passes straight
    // through the vehicle's own OnHit, so stage changes and the first burn have happened when this
    // returns.
    static void Hit(VehicleStatus* s, float damage, HitEntity* owner = nullptr) {
        s->OnHit(DamageType::Bullet, owner, damage, s->transform()->position(), Vector3::forward(), 0.0f);
    }
    float Police() { return factions->GetPlayerRelationsValue(Faction::Police); }
    // The state's number is the index, so the names must stay in the order of SmokeState. Callers
    // ask only for states that have a smoke.
    GameObject* SmokeTemplate(Smoke state) {
        const char* names[] = {"", "CarSmokeLow", "CarSmokeMedium", "CarSmokeCritical"};
        return platform::SceneFile::FindTemplate(names[static_cast<int>(state)]);
    }
    // Lists the wrecks standing in the world. One that has gone back to its pool must not appear,
    // as the burning-out test takes an empty list as the sign of its return.
    std::vector<GameObject*> Wrecks() {
        std::vector<GameObject*> out;
        for (DestroyedCar* w : platform::FindObjectsOfType<DestroyedCar>()) out.push_back(w->gameObject());
        return out;
    }

    Game::Factions::FactionsManager* factions = nullptr;
};

// ---- Stages ----

struct RoundCase {
    // Health out of the 100 that Car() sets, so 75 stands for an unrounded 0.75.
    float current;
    float fraction;
};
class HealthRounding : public VehicleStatusTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(HealthRounding, HealthReadsInTenthsWithHalvesToEven) {
    DrivableCar* car = Car();
    VehicleStatus* s = car->GetVehicleStatus();
    // Written straight into the field instead of through Hit, so no stage change or fire can alter
    // the number before it is read.
    s->Health.Current = GetParam().current;
    EXPECT_FLOAT_EQ(s->HealthProcent(), GetParam().fraction) << GetParam().current;
}
// The two ties show the rule: 75 is 7.5 tenths and goes up to the even 8, while 25 is 2.5 tenths
// and goes down to the even 2. Rounding halves up would give 0.3 for 25, and the car would then
// not reach its critical stage there.
INSTANTIATE_TEST_SUITE_P(Healths, HealthRounding,
                         ::testing::Values(RoundCase{100, 1.0f}, RoundCase{76, 0.8f}, RoundCase{75, 0.8f}, RoundCase{74, 0.7f}, RoundCase{25, 0.2f},
                                           RoundCase{26, 0.3f}, RoundCase{4, 0.0f}, RoundCase{0, 0.0f}));

// The state before matters only when no threshold lies below the fraction, because it is then
// handed back unchanged.
struct StateCase {
    float fraction;
    Smoke before;
    Smoke after;
};
// The rule works on its two arguments alone, so these cases need no world, pool or car.
class SmokeRule : public ::testing::TestWithParam<StateCase> {};

TEST_P(SmokeRule, TheFirstThresholdBelowTheFractionGivesTheState) {
    EXPECT_EQ(VehicleStatus::CalculateSmokeState(GetParam().fraction, GetParam().before), GetParam().after) << GetParam().fraction;
}
// In the cases above 0 the state before differs from the one expected, so a rule that merely
// handed it back would fail.
INSTANTIATE_TEST_SUITE_P(Fractions, SmokeRule,
                         ::testing::Values(StateCase{1.0f, Smoke::Low, Smoke::None}, StateCase{0.8f, Smoke::Low, Smoke::None},
                                           StateCase{0.7f, Smoke::None, Smoke::Low}, StateCase{0.5f, Smoke::None, Smoke::Medium},
                                           StateCase{0.3f, Smoke::None, Smoke::Medium}, StateCase{0.2f, Smoke::None, Smoke::Critical},
                                           StateCase{0.1f, Smoke::None, Smoke::Critical},
                                           // Nothing is below 0: the state stays as it was.
                                           StateCase{0.0f, Smoke::Medium, Smoke::Medium}, StateCase{0.0f, Smoke::None, Smoke::None}));

struct StageCase {
    float health;
    Smoke state;
    bool burning;
};
class SmokeStages : public VehicleStatusTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(SmokeStages, EachStageShowsItsOwnSmokeAtTheAnchorAndOnlyTheLastBurns) {
    DrivableCar* car = Car();
    VehicleStatus* s = car->GetVehicleStatus();
    // The hit is what separates full health from the wanted one: for the case of 25 it is 75.
    Hit(s, 100.0f - GetParam().health);
    EXPECT_EQ(s->currentSmokeState, GetParam().state);
    EXPECT_EQ(s->burned, GetParam().burning);
    GameObject* smoke = s->currentSmoke.get();
    if (GetParam().state == Smoke::None) {
        EXPECT_EQ(smoke, nullptr);
        return;
    }
    ASSERT_NE(smoke, nullptr);
    // PrefabOf gives the template a pooled object was taken from, and null once the object is back
    // in its pool.
    EXPECT_EQ(pools->PrefabOf(smoke), SmokeTemplate(GetParam().state));
    EXPECT_EQ(smoke->transform()->parent(), s->SmokePoint->transform());
    EXPECT_TRUE(Vector3::Distance(smoke->transform()->localPosition(), Vector3::zero()) < 1e-4f);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(s->currentSmokeParticleSystems.empty());
    for (auto& ps : s->currentSmokeParticleSystems) EXPECT_TRUE(ps->isPlaying());
}
// The stage follows the rounded fraction, not the raw health. 26 rounds to 0.3 and is still
// medium; 25 rounds to 0.2, which is critical and sets the car alight. One point of damage decides
// it.
INSTANTIATE_TEST_SUITE_P(Healths, SmokeStages,
                         ::testing::Values(StageCase{76, Smoke::None, false}, StageCase{74, Smoke::Low, false}, StageCase{50, Smoke::Medium, false},
                                           StageCase{26, Smoke::Medium, false}, StageCase{25, Smoke::Critical, true}));

TEST_F(VehicleStatusTest, ANewStageGivesTheOldSmokeBackToItsPool) {
    VehicleStatus* s = Car()->GetVehicleStatus();
    Hit(s, 30.0f);
    // Remembered here because the next hit makes currentSmoke point at the medium smoke.
    GameObject* low = s->currentSmoke.get();
    ASSERT_NE(low, nullptr);
    Hit(s, 20.0f);
    EXPECT_EQ(pools->PrefabOf(low), nullptr);  // back in its pool
    EXPECT_EQ(pools->PrefabOf(s->currentSmoke.get()), SmokeTemplate(Smoke::Medium));
}

TEST_F(VehicleStatusTest, ABodyWithoutASmokeAnchorNeverSmokesNorBurns) {
    VehicleStatus* s = Car()->GetVehicleStatus();
    s->SmokePoint = nullptr;
    // Leaves 20, a fraction of 0.2, which is critical and burning on a car that has its anchor.
    Hit(s, 80.0f);
    EXPECT_EQ(s->currentSmokeState, Smoke::None);
    EXPECT_FALSE(s->burned);
    // A fire takes 10 at once and 10 more after a second, so two seconds without loss show that
    // none was lit.
    Run(2.0f);
    EXPECT_FLOAT_EQ(s->Health.Current, 20.0f);
}

TEST_F(VehicleStatusTest, RepairingACriticalCarToThirtyStopsTheFireAndShowsTheMediumSmoke) {
    VehicleStatus* s = Car()->GetVehicleStatus();
    Hit(s, 75.0f);  // 25: critical, burning, 10 taken at once
    ASSERT_TRUE(s->burned);
    EXPECT_FLOAT_EQ(s->Health.Current, 15.0f);
    // 15 and 15 make 30, a fraction of 0.3: medium again, so the repair itself has to put the fire
    // out.
    s->Repair(15.0f);
    EXPECT_FALSE(s->burned);
    EXPECT_EQ(s->currentSmokeState, Smoke::Medium);
    // Long enough for two more burns of 10. If the repair changed only the flag and left the
    // burning to run on, the health would no longer be 30.
    Run(2.5f);
    EXPECT_FLOAT_EQ(s->Health.Current, 30.0f);
    EXPECT_FALSE(s->Dead);
}

// ---- Burning out ----

TEST_F(VehicleStatusTest, AnEmptyParkedCarBurnsOutIntoAWreckThatGoesBackFiveSecondsLater) {
    DrivableCar* car = Car();
    VehicleStatus* s = car->GetVehicleStatus();
    ::Player* hero = Attacker();
    Hit(s, 70.0f, hero);  // 30: medium smoke, no fire yet
    ASSERT_FALSE(s->burned);
    Hit(s, 10.0f, hero);  // 20: critical, and the first 10 burn at once
    EXPECT_TRUE(s->burned);
    EXPECT_FLOAT_EQ(s->Health.Current, 10.0f);
    // Just short of the second burn, which comes a full second after the first and takes the last
    // 10.
    Run(0.9f);
    EXPECT_FLOAT_EQ(s->Health.Current, 10.0f);
    EXPECT_FALSE(s->Dead);
    Run(0.2f);
    // Dead at 1.0 s: the body is back in its pool, a wreck stands where it was.
    EXPECT_TRUE(s->Dead || !car->gameObject()->activeInHierarchy());
    EXPECT_EQ(pools->PrefabOf(car->gameObject()), nullptr);
    std::vector<GameObject*> wrecks = Wrecks();
    ASSERT_EQ(wrecks.size(), 1u);
    EXPECT_EQ(pools->PrefabOf(wrecks[0]), platform::SceneFile::FindTemplate("CarWreck"));
    // The fire has nobody as its killer, so burning out an empty car is no crime.
    EXPECT_EQ(s->LastHitOwner.get(), nullptr);
    EXPECT_FLOAT_EQ(Police(), 0.0f);
    // The clock stands at 5.9 s and the wreck dates from 1.0 s, so it is about 4.9 s old; the next
    // 0.3 s carry it past its five.
    Run(4.8f);
    EXPECT_EQ(Wrecks().size(), 1u);
    Run(0.3f);
    EXPECT_TRUE(Wrecks().empty());
}

TEST_F(VehicleStatusTest, APooledBodyComesBackHealthyAliveAndWithoutSmoke) {
    DrivableCar* car = Car();
    VehicleStatus* s = car->GetVehicleStatus();
    Hit(s, 80.0f);
    ASSERT_TRUE(s->burned);
    // The checks follow with no frame and no new GetFromPool, so the reset has to happen on the
    // way into the pool, fire included.
    pools->ReturnToPool(car->gameObject());
    EXPECT_FALSE(s->burned);
    EXPECT_FALSE(s->Dead);
    EXPECT_FLOAT_EQ(s->Health.Current, s->Health.Max);
    EXPECT_EQ(s->currentSmokeState, Smoke::None);
    EXPECT_EQ(s->currentSmoke.get(), nullptr);
}

// ---- Drivers and crimes ----

TEST_F(VehicleStatusTest, EveryPlayerHitOnAnOccupiedCarIsAHitOnItsDriverAndTheKillIsOneMoreCrime) {
    DrivableCar* car = Car();
    VehicleStatus* s = car->GetVehicleStatus();
    DriverStatus* driver = SeatDriver(car);
    ::Player* hero = Attacker();
    Hit(s, 10.0f, nullptr);
    EXPECT_FLOAT_EQ(Police(), 0.0f);
    Hit(s, 10.0f, hero);
    EXPECT_TRUE(factions->IsRememberedVictim(driver));
    EXPECT_FLOAT_EQ(Police(), -1.0f);
    Hit(s, 10.0f, hero);  // the same victim again: remembered, no second crime
    EXPECT_FLOAT_EQ(Police(), -1.0f);
    // The earlier hits stopped at 70, above the burning stage, so this hit does the killing and
    // its owner is the one the driver remembers. The kill adds its own crime to the one for the
    // first hit: -1 becomes -2.
    Hit(s, 100.0f, hero);
    EXPECT_TRUE(driver->Dead);
    EXPECT_EQ(driver->LastHitOwner.get(), hero);
    EXPECT_FLOAT_EQ(Police(), -2.0f);
}

// At the wheel the player rams as his seated driver entity; ramming an occupied car is his crime,
// and so is ramming it to death. A seated NPC driver ramming it is no crime.
TEST_F(VehicleStatusTest, ThePlayerRammingAnOccupiedCarFromHisSeatIsACrime) {
    ::Player* hero = Attacker();
    DriverStatus* heroSeat = SeatDriver(Car(Vector3(10, 0.1f, 0)));
    // A second Init puts the hero in place of the model SeatDriver gave, and that makes this seat
    // count as the player.
    heroSeat->Init(hero->gameObject(), true);
    ASSERT_TRUE(heroSeat->IsPlayer());
    DriverStatus* npcSeat = SeatDriver(Car(Vector3(20, 0.1f, 0)));

    DrivableCar* car = Car();
    VehicleStatus* s = car->GetVehicleStatus();
    DriverStatus* driver = SeatDriver(car);
    // The NPC rams first, while the value is still 0, so a crime wrongly counted for him would
    // show.
    Hit(s, 10.0f, npcSeat);
    EXPECT_FLOAT_EQ(Police(), 0.0f);
    Hit(s, 10.0f, heroSeat);
    EXPECT_TRUE(factions->IsRememberedVictim(driver));
    EXPECT_FLOAT_EQ(Police(), -1.0f);
    Hit(s, 100.0f, heroSeat);
    EXPECT_TRUE(driver->Dead);
    EXPECT_FLOAT_EQ(Police(), -2.0f);
}

TEST_F(VehicleStatusTest, APlayerHitOnAnEmptyCarChangesNoRelation) {
    VehicleStatus* s = Car()->GetVehicleStatus();
    // Leaves 60, well above the burning stage, so the hit is the only thing that could touch a
    // relation.
    Hit(s, 40.0f, Attacker());
    EXPECT_FLOAT_EQ(Police(), 0.0f);
}

// ---- The wreck ----

TEST_F(VehicleStatusTest, TheWrecksWheelsFlyOffSidewaysAndAreBackInPlaceWhenTheWreckIsUsedAgain) {
    GameObject* wreckTemplate = platform::SceneFile::FindTemplate("CarWreck");
    GameObject* go = pools->GetFromPool(wreckTemplate, Vector3(0, 0.5f, 0), Quaternion::identity());
    auto* wreck = go->GetComponent<DestroyedCar>();
    ASSERT_EQ(wreck->LeftWheels.size(), 2u);
    ASSERT_EQ(wreck->RightWheels.size(), 2u);
    // Taken before Init, while the wheels still hang on the wreck. Left wheels come first, then
    // right, and the last loop must go in the same order, since it walks this list with one index.
    std::vector<Vector3> rest;
    for (auto* list : {&wreck->LeftWheels, &wreck->RightWheels})
        for (auto& w : *list) rest.push_back(w->transform()->localPosition());
    // Lets the wheels go: they lose their parent and move as bodies of their own. The wreck stands
    // unturned, so its left is the world's negative x.
    wreck->Init();
    Run(0.3f);
    for (auto& w : wreck->LeftWheels) {
        EXPECT_EQ(w->transform()->parent(), nullptr);
        EXPECT_LT(w->velocity().x, -1.0f);
    }
    for (auto& w : wreck->RightWheels) EXPECT_GT(w->velocity().x, 1.0f);
    wreck->DeInitWithDelay(1.0f);
    Run(1.1f);
    EXPECT_EQ(pools->PrefabOf(go), nullptr);
    GameObject* again = pools->GetFromPool(wreckTemplate, Vector3(10, 0.5f, 0), Quaternion::identity());
    // The positions in rest and the wheel lists belong to this very object, so the comparison
    // means something only if the pool hands it out again.
    ASSERT_EQ(again, go);
    size_t i = 0;
    for (auto* list : {&wreck->LeftWheels, &wreck->RightWheels})
        for (auto& w : *list) {
            EXPECT_EQ(w->transform()->parent(), go->transform());
            EXPECT_TRUE(Vector3::Distance(w->transform()->localPosition(), rest[i++]) < 1e-3f);
        }
}

TEST_F(VehicleStatusTest, AWreckSweptBackToItsPoolEarlyTakesItsWheelsWithIt) {
    GameObject* go = pools->GetFromPool(platform::SceneFile::FindTemplate("CarWreck"), Vector3(0, 0.5f, 0), Quaternion::identity());
    auto* wreck = go->GetComponent<DestroyedCar>();
    wreck->Init();
    wreck->DeInitWithDelay(5.0f);
    Run(0.5f);
    // Half a second into a five second delay the wheels are still loose in the world. Switching
    // off the wreck alone would leave them lying there, so the return must hang them back on it
    // first.
    pools->ReturnToPool(go);
    for (auto* list : {&wreck->LeftWheels, &wreck->RightWheels})
        for (auto& w : *list) {
            EXPECT_EQ(w->transform()->parent(), go->transform());
            EXPECT_FALSE(w->gameObject()->activeInHierarchy());
        }
}

}  // namespace
