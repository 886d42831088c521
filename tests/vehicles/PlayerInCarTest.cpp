// The hero and the vehicles of the generated city: which vehicle is offered, the glide to the seat,
// jumping out of a fast car against stepping out of a slow one, the instant exit, dying at the wheel
// and the teleport that waits for the hero to be on foot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/PoolManager.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/HeroInGamePlay.h"
#include "vehicles/CarController.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/WeaponController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using Game::Vehicle::DrivableCar;

namespace {

class PlayerInCarTest : public player_test::HeroInGamePlayTest {
protected:
    void SetUp() override {
        HeroInGamePlayTest::SetUp();
        if (HasFatalFailure()) return;
        manager = PlayerInteractionsManager::Instance();
        ASSERT_NE(manager, nullptr);
        pools = PoolManager::InstanceOrNull();
        ASSERT_NE(pools, nullptr);
        // An open stretch of the avenue along x = 0, cleared of the city's own cars.
        hero->rigidbody->set_position(Vector3(-3.0f, 0.05f, 30.0f));
        hero->rigidbody->set_rotation(Quaternion::identity());
        // The sectors around the avenue wake (and their parked cars are placed) before it is cleared.
        Run(1.5f);
        for (DrivableCar* car : platform::FindObjectsOfType<DrivableCar>()) pools->ReturnToPool(car->gameObject());
        Run(0.5f);
    }
    DrivableCar* CarAt(const Vector3& at) {
        GameObject* go = pools->GetFromPool(platform::SceneFile::FindTemplate("Car"), at, Quaternion::identity());
        return go ? go->GetComponent<DrivableCar>() : nullptr;
    }
    // Seats the hero in `car` at once and lets the seat settle.
    void Seat(DrivableCar* car) {
        manager->LastDrivableVehicle = car;
        manager->InstantEnterVehicle(car, false);
        Run(0.5f);
        ASSERT_TRUE(manager->inVehicle);
    }
    PlayerInteractionsManager* manager = nullptr;
    PoolManager* pools = nullptr;
};

// ---- The choice ----

struct ChoiceCase {
    const char* name;
    std::vector<float> distances;  // candidates in the order the sensor reported them
    int offered;                    // index of the offered one, -1 for none
    size_t left;                    // candidates kept after the choice
};
class ChoiceTable : public PlayerInCarTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTable, TheNearestEnterableCandidateWithinSixUnitsIsOffered) {
    const ChoiceCase& c = GetParam();
    const Vector3 at = hero->transform()->position();
    std::vector<DrivableCar*> cars;
    for (size_t i = 0; i < c.distances.size(); ++i) {
        // Spread around the hero, far enough apart not to touch.
        const float angle = 1.3f * static_cast<float>(i);
        cars.push_back(CarAt(at + Vector3(std::sin(angle), 0.0f, std::cos(angle)) * c.distances[i] + Vector3(0, 0.1f, 0)));
    }
    for (DrivableCar* car : cars) car->MainRigidbody()->set_isKinematic(true);
    manager->LastDrivableVehicle = nullptr;
    manager->ClearNearestVehicle();
    for (DrivableCar* car : cars) manager->NewNearestVehicle(car);
    manager->ChooseVehicle();
    if (c.offered < 0) {
        EXPECT_EQ(manager->LastDrivableVehicle.get(), nullptr) << c.name;
        EXPECT_FALSE(manager->currentStateForGetInButton) << c.name;
    } else {
        EXPECT_EQ(manager->LastDrivableVehicle.get(), cars[static_cast<size_t>(c.offered)]) << c.name;
        EXPECT_TRUE(manager->currentStateForGetInButton) << c.name;
    }
    EXPECT_EQ(manager->nearestVehicles.size(), c.left) << c.name;
}
INSTANTIATE_TEST_SUITE_P(
    Candidates, ChoiceTable,
    ::testing::Values(ChoiceCase{"one at 5.9", {5.9f}, 0, 1}, ChoiceCase{"one at 6", {6.0f}, -1, 0},
                      ChoiceCase{"5, 2 and 4: the one at 2", {5.0f, 2.0f, 4.0f}, 1, 3},
                      // The first candidate's distance bounds the choice: nothing farther than it is offered.
                      ChoiceCase{"2 first, then 5", {2.0f, 5.0f}, 0, 2}, ChoiceCase{"a far one leaves the list", {3.0f, 8.0f}, 0, 1}));

TEST_F(PlayerInCarTest, ASingleCandidateThatCannotBeEnteredChangesNeitherTheOfferNorTheButtons) {
    DrivableCar* car = CarAt(hero->transform()->position() + Vector3(4, 0.1f, 0));
    car->MainRigidbody()->set_isKinematic(true);
    car->whileDoorOpenLock = true;
    manager->LastDrivableVehicle = nullptr;
    manager->currentStateForGetInButton = false;
    manager->ClearNearestVehicle();
    manager->NewNearestVehicle(car);
    manager->ChooseVehicle();
    EXPECT_EQ(manager->LastDrivableVehicle.get(), nullptr);
    EXPECT_FALSE(manager->currentStateForGetInButton);
}

// ---- The glide to the seat ----

TEST_F(PlayerInCarTest, TheGlideTakesATenthOfTheWayPerFrameTimeUnitAndSnapsOnceClose) {
    DrivableCar* car = CarAt(hero->transform()->position() + Vector3(4, 0.1f, 0));
    Run(0.5f);
    manager->LastDrivableVehicle = car;
    manager->forceEnter = false;
    // The seating turns the body off and makes it kinematic; the glide alone moves it here.
    hero->set_enabled(false);
    hero->rigidbody->set_isKinematic(true);
    Vector3 door = car->VehiclePoints.EnterFromPositions[0]->position();
    const float before = Vector3::Distance(hero->transform()->position(), door);
    manager->MovePlayerToVehicle = true;
    Frame(0.02f);
    door = car->VehiclePoints.EnterFromPositions[0]->position();
    const float after = Vector3::Distance(hero->transform()->position(), door);
    EXPECT_NEAR(after, before * (1.0f - 0.02f * manager->MovePlayerToVehicleSpeed), 0.05f);
    for (int i = 0; i < 100 && manager->MovePlayerToVehicle; ++i) Frame(0.02f);
    EXPECT_FALSE(manager->MovePlayerToVehicle);
    EXPECT_LT(Vector3::Distance(hero->transform()->position(), car->VehiclePoints.EnterFromPositions[0]->position()), 1e-3f);
}

// ---- Seated with a gun in hand ----

// A launcher in hand is carried on the shoulder on foot; walking to a car's door and seated, the
// arms leave it (the gun is put away) for the get-in clip and the seat's pose.
TEST_F(PlayerInCarTest, ALauncherCarriedOnFootIsNotHeldOverTheSeatedPose) {
    testing_support::ClearTraffic();
    Run(0.5f);
    WeaponController* weapons = hero->WeaponController();
    ASSERT_NE(weapons, nullptr);
    platform::Animator* animator = hero->Motor()->MainAnimator.get();
    ASSERT_NE(animator, nullptr);
    auto arms = [animator] { return animator->GetCurrentStateSnapshot(1); };
    weapons->ChooseSlot(4);
    Run(1.0f);
    ASSERT_TRUE(arms().IsName("CarryLauncher")) << "carried on foot";
    DrivableCar* car = CarAt(hero->transform()->position() + Vector3(2.5f, 0.1f, 0.0f));
    Run(0.5f);
    // The walk to the door, the get-in clip and the seat, as the F key has them.
    manager->LastDrivableVehicle = car;
    manager->GetIntoVehicle();
    bool carriedOnTheWay = false;
    for (int i = 0; i < 400 && !(manager->inVehicle && hero->Motor()->tweakStart); ++i) {
        Frame();
        if (hero->MoveToCar && i > 10) carriedOnTheWay = carriedOnTheWay || arms().IsName("CarryLauncher");
    }
    ASSERT_TRUE(manager->inVehicle);
    Run(2.0f);
    EXPECT_FALSE(carriedOnTheWay) << "put away on the way to the door";
    EXPECT_TRUE(arms().IsName("Empty")) << "not held in the seat";
}

// ---- Getting out ----

struct ExitSpeedCase {
    float speed;  // units per second along the car
    bool jumps;
};
class ExitSpeedTable : public PlayerInCarTest, public ::testing::WithParamInterface<ExitSpeedCase> {};

TEST_P(ExitSpeedTable, AtFifteenOrFasterTheHeroJumpsOutAndTumblesBelowHeStepsOutAndTheCarStops) {
    // The lane stays clear of traffic, so both exit sides are open.
    testing_support::ClearTraffic();
    Run(0.5f);
    DrivableCar* car = CarAt(Vector3(-1.8f, 0.1f, 40.0f));
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(Seat(car));
    // Up the avenue, the way the car faces: a speed along one axis reads back exactly, so 15 is not
    // 14.999999 as it may be along a forward tilted by the settling body.
    car->MainRigidbody()->set_velocity(Vector3(0.0f, 0.0f, GetParam().speed));
    manager->GetOutFromVehicle(false);
    EXPECT_FALSE(manager->inVehicle);
    if (GetParam().jumps) {
        EXPECT_GT(car->MainRigidbody()->velocity().magnitude(), 5.0f) << "the car rolls on";
        Run(1.5f);
        EXPECT_NE(hero->CurrentRagdoll(), nullptr) << "the hero tumbles as a ragdoll";
    } else {
        EXPECT_LT(car->MainRigidbody()->velocity().magnitude(), 0.5f) << "the car is stopped at once";
        Run(1.5f);
        EXPECT_EQ(hero->CurrentRagdoll(), nullptr);
        EXPECT_TRUE(hero->enabled());
        EXPECT_EQ(hero->transform()->parent(), nullptr);
    }
    EXPECT_FALSE(hero->Dead);
}
INSTANTIATE_TEST_SUITE_P(Speeds, ExitSpeedTable, ::testing::Values(ExitSpeedCase{14.9f, false}, ExitSpeedCase{15.0f, true}));

TEST_F(PlayerInCarTest, AnInstantExitOfAnUnparentedHeroLeavesNothingAndDoesNotCrash) {
    ASSERT_EQ(hero->transform()->parent(), nullptr);
    EXPECT_EQ(manager->InstantExitVehicle(false), nullptr);
    EXPECT_FALSE(manager->inVehicle);
}

TEST_F(PlayerInCarTest, AnInstantExitTakesTheHeroOutOfTheCarHeSitsIn) {
    DrivableCar* car = CarAt(Vector3(-1.8f, 0.1f, 40.0f));
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(Seat(car));
    EXPECT_EQ(manager->InstantExitVehicle(false), car);
    EXPECT_FALSE(manager->inVehicle);
    EXPECT_EQ(hero->transform()->parent(), nullptr);
    EXPECT_FALSE(car->controller);
    EXPECT_EQ(car->CurrentDriver.get(), nullptr);
}

// Seated straight after the walk and the get-in clip, the seat's blend still under way: out at once
// (a robot car changing back, a body swap), the hero walks on with his animator, not frozen.
TEST_F(PlayerInCarTest, AnInstantExitWhileTheSeatIsStillBeingTakenLeavesTheHeroAnimated) {
    testing_support::ClearTraffic();
    Run(0.5f);
    DrivableCar* car = CarAt(hero->transform()->position() + Vector3(2.5f, 0.1f, 0.0f));
    Run(0.5f);
    manager->LastDrivableVehicle = car;
    manager->GetIntoVehicle();
    for (int i = 0; i < 400 && !(manager->inVehicle && hero->Motor()->tweakStart); ++i) Frame();
    ASSERT_TRUE(manager->inVehicle);
    ASSERT_TRUE(hero->Motor()->tweakStart) << "the seat's blend is under way";
    ASSERT_EQ(manager->InstantExitVehicle(false), car);
    platform::Animator* animator = hero->Motor()->MainAnimator.get();
    ASSERT_NE(animator, nullptr);
    bool off = false;
    for (int i = 0; i < 250; ++i) {
        Frame();
        off = off || !animator->enabled();
    }
    EXPECT_FALSE(off) << "the animator stays on after the exit";
}

// Out of a vehicle seated at once (no get-in clip played): the hero stays by the vehicle he left,
// on his feet, instead of playing the get-in clip on foot and being put at the seat's place.
TEST_F(PlayerInCarTest, OutOfAVehicleSeatedAtOnceTheHeroStaysBesideIt) {
    testing_support::ClearTraffic();
    Run(0.5f);
    for (const char* kind : {"Tank", "Car"}) {
        SCOPED_TRACE(kind);
        GameObject* go = pools->GetFromPool(platform::SceneFile::FindTemplate(kind), Vector3(-3.0f, 0.5f, 40.0f), Quaternion::identity());
        ASSERT_NE(go, nullptr);
        auto* vehicle = go->GetComponent<Game::Vehicle::DrivableVehicle>();
        ASSERT_NE(vehicle, nullptr);
        Run(1.0f);
        manager->LastDrivableVehicle = vehicle;
        manager->InstantEnterVehicle(vehicle, false);
        Run(2.0f);
        ASSERT_TRUE(manager->inVehicle);
        const Vector3 at = vehicle->transform()->position();
        manager->GetOutFromVehicle(false);
        ASSERT_FALSE(manager->inVehicle);
        float farthest = 0.0f;
        for (int i = 0; i < 200; ++i) {
            Frame();
            farthest = std::max(farthest, Vector3::Distance(hero->transform()->position(), at));
        }
        EXPECT_LT(farthest, 6.0f) << "left at " << hero->transform()->position().ToString() << ", the vehicle at " << at.ToString();
        EXPECT_FALSE(hero->Motor()->MainAnimator->GetCurrentStateSnapshot(0).IsName("GetIn")) << "no get-in clip on foot";
        EXPECT_FALSE(hero->Dead);
        pools->ReturnToPool(go);
        hero->rigidbody->set_position(Vector3(-3.0f, 0.05f, 30.0f));
        Run(1.0f);
    }
}

TEST_F(PlayerInCarTest, HitsOnTheSeatedDriverReachTheHero) {
    DrivableCar* car = CarAt(Vector3(-1.8f, 0.1f, 40.0f));
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(Seat(car));
    HitEntity* seat = car->CurrentDriver.get();
    ASSERT_NE(seat, nullptr);
    const float before = hero->Health.Current;
    seat->OnHit(DamageType::Bullet, nullptr, 10.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_LT(hero->Health.Current, before);
}

// Out of a car that cannot be entered again (here its door lock; sunk in the sea the same): the
// seat's "Get out" goes, and neither prompt comes up over the hero on foot.
TEST_F(PlayerInCarTest, GettingOutOfACarThatCannotBeEnteredAgainLeavesNoPromptUp) {
    DrivableCar* car = CarAt(hero->transform()->position() + Vector3(4, 0.1f, 0));
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(Seat(car));
    Run(5.5f);
    GameObject* getIn = manager->GetInVehicleButton.get();
    GameObject* getOut = manager->GetOutVehicleButton.get();
    ASSERT_NE(getIn, nullptr);
    ASSERT_NE(getOut, nullptr);
    ASSERT_TRUE(getOut->activeSelf()) << "the seat offers the way out";
    car->whileDoorOpenLock = true;
    ASSERT_FALSE(car->IsAbleToEnter());
    manager->GetOutFromVehicle(false);
    EXPECT_FALSE(manager->inVehicle);
    EXPECT_FALSE(getOut->activeSelf()) << "at once";
    Run(5.5f);
    EXPECT_FALSE(getOut->activeSelf()) << "after the prompts' wait";
    EXPECT_FALSE(getIn->activeSelf());
}

TEST_F(PlayerInCarTest, DyingAtTheWheelThrowsTheHeroOutOfTheCar) {
    DrivableCar* car = CarAt(Vector3(-1.8f, 0.1f, 40.0f));
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(Seat(car));
    car->CurrentDriver->OnHit(DamageType::Instant, nullptr, hero->Health.Current + 100.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_TRUE(hero->Dead);
    EXPECT_FALSE(manager->inVehicle);
    Run(2.0f);
    EXPECT_FALSE(car->controller);
    EXPECT_NE(hero->transform()->parent(), car->transform());
}

TEST_F(PlayerInCarTest, ACarThatExplodesWithTheHeroInsideThrowsHimOutDeadOneUnitToItsLeft) {
    DrivableCar* car = CarAt(Vector3(-1.8f, 0.1f, 40.0f));
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(Seat(car));
    Game::Vehicle::VehicleStatus* status = car->GetVehicleStatus();
    const Vector3 seat = hero->transform()->position();
    const Vector3 left = -car->transform()->right();
    status->OnHit(DamageType::Explosion, nullptr, status->Health.Max * 2.0f, car->transform()->position(), Vector3::up(), 0.0f);
    EXPECT_TRUE(hero->Dead);
    EXPECT_EQ(hero->transform()->parent(), nullptr);
    EXPECT_FALSE(car->gameObject()->activeInHierarchy()) << "the body is back in its pool";
    EXPECT_FALSE(status->Dead) << "and comes back from it healthy";
    EXPECT_LT(Vector3::Distance(hero->transform()->position(), seat + left), 0.5f)
        << hero->transform()->position().ToString() << " from the seat at " << seat.ToString();
    EXPECT_FALSE(manager->inVehicle);
    EXPECT_FALSE(manager->sitInVehicle);
    EXPECT_TRUE(manager->outFromCar);
}

// ---- Teleports ----

TEST_F(PlayerInCarTest, ASecondTeleportReplacesAPendingOneAndWaitsForTheHeroToBeOnFoot) {
    DrivableCar* car = CarAt(Vector3(-1.8f, 0.1f, 40.0f));
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(Seat(car));
    const Vector3 first(-3.0f, 0.05f, 100.0f), second(-3.0f, 0.05f, 150.0f);
    EXPECT_TRUE(manager->TeleportPlayerToPosition(first));
    EXPECT_TRUE(manager->TeleportPlayerToPosition(second));
    Run(1.0f);
    EXPECT_TRUE(manager->TeleportPending()) << "it waits while the hero drives";
    manager->GetOutFromVehicle(false);
    Run(2.5f);
    EXPECT_FALSE(manager->TeleportPending());
    EXPECT_LT(Vector3::Distance(hero->transform()->position(), second), 1.0f) << "only the second one is carried out";
}

TEST_F(PlayerInCarTest, ATeleportAcrossTheBlocksLandsWhereItWasSent) {
    // From the air over the avenue (the body checks its path only off the ground) to the next
    // street east: the buildings between must not stop the jump.
    hero->rigidbody->set_position(Vector3(-3.0f, 4.0f, 30.0f));
    Run(0.1f);
    const Vector3 to(97.0f, 0.05f, 30.0f);
    ASSERT_TRUE(platform::Physics::Raycast(hero->transform()->position() + Vector3(0, 1.0f, 0), Vector3::right(), 100.0f))
        << "a building stands between the two";
    ASSERT_TRUE(manager->TeleportPlayerToPosition(to));
    Run(1.0f);
    EXPECT_LT(Vector3::Distance(hero->transform()->position(), to), 1.5f) << hero->transform()->position().ToString();
}

}  // namespace
