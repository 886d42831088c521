// The hero and a parked car in the generated city, through the real engine frame: injected keys walk
// the hero to the car at the kerb, F gets in, W drives it up the street, F gets out again.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "foundation/UnderwaterEffect.h"
#include "frontend/DangerIndicator.h"
#include "foundation/ObjectRespawner.h"
#include "npc/FactionsManager.h"
#include "npc/traffic/TrafficManager.h"
#include "vehicles/Autopilot.h"
#include "vehicles/VehicleStatus.h"
#include "platform/render/Renderer.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/CityTest.h"
#include "vehicles/CarController.h"
#include "vehicles/DrivableCar.h"

using platform::InputEvents;
using platform::KeyCode;
using platform::Vector3;
using Game::Vehicle::CarController;
using Game::Vehicle::DrivableCar;

namespace {

class CarInCityTest : public testing_support::CityTest {
protected:
    void SetUp() override {
        CityTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(platform::SceneManager::GetActiveScene().name(), "GamePlay");
        testing_support::WithoutHelpOffers();
        // A walker crossing the street or a car coming down the lane would stop the drive the test measures.
        testing_support::ClearPedestrians();
        testing_support::ClearTraffic();
        hero = PlayerManager::Instance()->Player.get();
        ASSERT_NE(hero, nullptr);
        manager = PlayerInteractionsManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    // From `from`, facing north, W walks the hero until the car is offered; F walks him to its
    // door and seats him.
    void WalkUpAndGetIn(DrivableCar* car, const Vector3& from) {
        hero->rigidbody->set_position(from);
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
        Run(1.0f);
        InputEvents::KeyDown(KeyCode::W);
        const bool offered = RunUntil([&] { return manager->currentStateForGetInButton && manager->LastDrivableVehicle.get() == car; }, 6.0f);
        InputEvents::KeyUp(KeyCode::W);
        ASSERT_TRUE(offered) << "walking up to the car offers it";
        Run(0.3f);
        Tap(KeyCode::F);
        EXPECT_TRUE(hero->MoveToCar) << "F starts the walk to the door";
        ASSERT_TRUE(RunUntil([&] { return manager->inVehicle; }, 12.0f)) << "the hero reaches the door and sits in";
        EXPECT_LT(hero->MoveToCarTimer, Player::MoveToCarTimeout) << "by walking there, not by the walk's time-out";
        EXPECT_EQ(hero->transform()->parent(), car->transform());
    }
    DrivableCar* NearestCar() const {
        DrivableCar* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (DrivableCar* car : platform::FindObjectsOfType<DrivableCar>()) {
            const float d = Vector3::Distance(car->transform()->position(), hero->transform()->position());
            if (d < bestDistance) {
                bestDistance = d;
                best = car;
            }
        }
        return best;
    }

    Player* hero = nullptr;
    PlayerInteractionsManager* manager = nullptr;
};

TEST_F(CarInCityTest, KeysWalkTheHeroToTheParkedCarFGetsInWDrivesItUpTheStreetAndFGetsOut) {
    DrivableCar* car = NearestCar();
    ASSERT_NE(car, nullptr) << "a car is parked at the kerb near the start";
    const Vector3 parked = car->transform()->position();
    ASSERT_LT(Vector3::Distance(parked, hero->transform()->position()), 20.0f);

    // Stand on the sidewalk behind the car's door side, facing up the street, and walk to it.
    ASSERT_NO_FATAL_FAILURE(WalkUpAndGetIn(car, parked + Vector3(-4.0f, 0.0f, -8.0f)));
    ASSERT_TRUE(car->controller);
    EXPECT_NE(dynamic_cast<CarController*>(car->controller.get()), nullptr);
    EXPECT_EQ(CameraManager::Instance()->GetCurrentCameraMode()->Type(), Modes::Type::ThirdPersonVehicle);
    EXPECT_FALSE(hero->enabled()) << "the car drives now, not the hero";
    Run(2.0f);

    // W drives the car up the street.
    const Vector3 start = car->transform()->position();
    InputEvents::KeyDown(KeyCode::W);
    const bool drove = RunUntil(
        [&] {
            Vector3 d = car->transform()->position() - start;
            return d.z >= 50.0f;
        },
        15.0f);
    InputEvents::KeyUp(KeyCode::W);
    const Vector3 moved = car->transform()->position() - start;
    ASSERT_TRUE(drove) << "the car covered " << moved.z << " m up the street";
    EXPECT_LT(std::fabs(moved.x), 3.0f) << "and kept to its lane";
    EXPECT_GT(car->transform()->up().y, 0.95f) << "on its wheels";
    // Drawn in the driver's seat, not carried along beside the door.
    auto* drawn = hero->gameObject()->GetComponentInChildren<platform::SkinnedMeshRenderer>();
    ASSERT_NE(drawn, nullptr);
    const Vector3 seated = car->transform()->InverseTransformPoint(drawn->bounds().center);
    EXPECT_LT(std::fabs(seated.x), 0.7f) << "the body's middle stands " << seated.x << " m to the side of the car's";
    // Brake to a stop.
    InputEvents::KeyDown(KeyCode::S);
    RunUntil([&] { return car->MainRigidbody()->velocity().magnitude() < 1.0f; }, 10.0f);
    InputEvents::KeyUp(KeyCode::S);
    Run(3.0f);  // the get-out prompt shows a few seconds after getting in

    Tap(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return !manager->inVehicle && hero->enabled() && !hero->transform()->parent(); }, 6.0f))
        << "F gets the hero out";
    EXPECT_FALSE(car->controller) << "the driving controller went back";
    EXPECT_FALSE(hero->rigidbody->isKinematic());
    EXPECT_LT(Vector3::Distance(hero->transform()->position(), car->transform()->position()), 4.0f) << "beside the car";
    EXPECT_FALSE(hero->Dead);
}

// F pressed the moment W is let go walks the hero to the door (the key's input still fades out);
// F with W still held does not: touching the stick cancels the walk.
TEST_F(CarInCityTest, FJustAfterLettingGoOfWWalksToTheDoorButNotWithWHeld) {
    DrivableCar* car = NearestCar();
    ASSERT_NE(car, nullptr);
    const Vector3 parked = car->transform()->position();
    struct Case {
        const char* name;
        bool holdW;
        bool walks;
    };
    for (const Case& c : {Case{"W let go", false, true}, Case{"W held", true, false}}) {
        SCOPED_TRACE(c.name);
        hero->rigidbody->set_position(parked + Vector3(-4.0f, 0.0f, -8.0f));
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
        hero->rigidbody->set_velocity(Vector3::zero());
        Run(1.0f);
        InputEvents::KeyDown(KeyCode::W);
        const bool offered = RunUntil([&] { return manager->currentStateForGetInButton && manager->LastDrivableVehicle.get() == car; }, 6.0f);
        ASSERT_TRUE(offered) << "walking up to the car offers it";
        if (!c.holdW) InputEvents::KeyUp(KeyCode::W);
        Frame();
        Tap(KeyCode::F);
        Run(0.5f);
        InputEvents::KeyUp(KeyCode::W);
        EXPECT_EQ(hero->MoveToCar, c.walks) << "half a second after F";
        if (c.walks) {
            ASSERT_TRUE(RunUntil([&] { return manager->inVehicle; }, 12.0f)) << "the hero reaches the door and sits in";
            EXPECT_LT(hero->MoveToCarTimer, Player::MoveToCarTimeout) << "by walking there, not by the walk's time-out";
            Run(5.5f);  // the get-out prompt shows five seconds after getting in
            Tap(KeyCode::F);
            ASSERT_TRUE(RunUntil([&] { return !manager->inVehicle && hero->enabled() && !hero->transform()->parent(); }, 6.0f));
        } else {
            Run(2.0f);
            EXPECT_FALSE(manager->inVehicle);
        }
    }
}

// The cars parked in the blocks' alley mouths, away from the traffic's lanes: the hero walks in from
// the pavement, reaches the driver's door and sits in.
TEST_F(CarInCityTest, TheHeroWalksUpToACarParkedInAnAlleyAndGetsIn) {
    const Vector3 start = hero->transform()->position();
    DrivableCar* car = nullptr;
    float best = std::numeric_limits<float>::max();
    for (ObjectRespawner* r : platform::FindObjectsOfType<ObjectRespawner>(true)) {
        const Vector3 spot = r->transform()->position();
        if (r->gameObject()->name() != "ParkedCar" || Vector3::Distance(spot, start) < 30.0f) continue;
        for (DrivableCar* c : platform::FindObjectsOfType<DrivableCar>()) {
            const float d = Vector3::Distance(spot, start);
            if (Vector3::Distance(c->transform()->position(), spot) < 1.5f && d < best) {
                best = d;
                car = c;
            }
        }
    }
    ASSERT_NE(car, nullptr) << "a car stands in an alley of a block near the start";
    // On the pavement in front of the alley, facing into it.
    const Vector3 parked = car->transform()->position();
    ASSERT_NO_FATAL_FAILURE(WalkUpAndGetIn(car, Vector3(parked.x, 0.2f, parked.z - 5.5f)));
    EXPECT_FALSE(hero->Dead);
}

// A wanted hero who sits at the wheel of a car standing in the street: the police drive up, the
// officer gets out and shoots him through the car until he dies at the wheel and falls out of it.
TEST_F(CarInCityTest, AWantedHeroAtTheWheelOfAStandingCarIsShotOutOfItByThePolice) {
    DrivableCar* car = NearestCar();
    ASSERT_NE(car, nullptr);
    const Vector3 parked = car->transform()->position();
    ASSERT_NO_FATAL_FAILURE(WalkUpAndGetIn(car, parked + Vector3(-4.0f, 0.0f, -8.0f)));
    auto* factions = Game::Factions::FactionsManager::Instance();
    ASSERT_NE(factions, nullptr);
    // Two stars.
    factions->ChangePlayerRelations(::Faction::Police, -5.0f - factions->GetPlayerRelationsValue(::Faction::Police));
    Game::Traffic::TrafficManager& traffic = Game::Traffic::TrafficManager::Instance();
    traffic.MaxCountVehicles = 5;  // the fixture's empty streets would send no police either
    bool officerOut = false, hurt = false, atTheWheel = false;
    const float full = hero->Health.Current;
    const bool died = RunUntil(
        [&] {
            for (const auto& v : traffic.spawnedVehicle)
                if (auto* pilot = v ? v->GetComponentInChildren<Game::Vehicle::Autopilot>() : nullptr) officerOut = officerOut || pilot->DriverExit;
            hurt = hurt || hero->Health.Current < full;
            if (!hero->Dead) atTheWheel = manager->inVehicle;
            return hero->Dead;
        },
        60.0f);
    EXPECT_TRUE(officerOut) << "a police car let its officer out";
    EXPECT_TRUE(hurt) << "shots reach the hero at the wheel";
    ASSERT_TRUE(died) << "the hero still has " << hero->Health.Current << " of " << full;
    EXPECT_TRUE(atTheWheel) << "he died in the car";
    EXPECT_GT(car->GetVehicleStatus()->Health.Current, 0.0f) << "shot, not blown up with it";
    // Out of the car, not carried along in its seat.
    RunUntil([&] { return !manager->inVehicle && hero->transform()->parent() != car->transform(); }, 3.0f);
    EXPECT_FALSE(manager->inVehicle);
    EXPECT_NE(hero->transform()->parent(), car->transform());
}

}  // namespace


namespace {

// Driven off the quay, the car sinks to the sea floor: its engine stops, "You are drowning." shows and
// the driver loses health at his seat. F gets him out where the car lies; he swims up, his camera
// comes above the surface, and the city's fog is what it was before the dive.
TEST_F(CarInCityTest, ACarDrivenIntoTheSeaSinksAndDrownsItsDriverUntilFGetsHimOut) {
    const float fogStart = platform::RenderSettings::fogStartDistance, fogEnd = platform::RenderSettings::fogEndDistance;
    DrivableCar* car = NearestCar();
    ASSERT_NE(car, nullptr);
    // On the quay road, facing the sea 15 m south.
    car->transform()->set_position(Vector3(-150.0f, 0.6f, -440.0f));
    car->transform()->set_rotation(platform::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    Run(0.5f);
    manager->InstantEnterVehicle(car, false);
    Run(1.0f);
    ASSERT_TRUE(manager->inVehicle);
    InputEvents::KeyDown(KeyCode::W);
    Run(2.5f);
    InputEvents::KeyUp(KeyCode::W);
    ASSERT_TRUE(RunUntil([&] { return car->DeepInWater; }, 5.0f)) << "the car went in at " << car->transform()->position().ToString();
    Run(1.0f);
    EXPECT_LT(car->transform()->position().y, -2.0f) << "on the sea floor";
    auto* underwater = Game::GlobalComponent::UnderwaterEffect::Instance();
    ASSERT_NE(underwater, nullptr);
    EXPECT_TRUE(underwater->effectEnabled) << "the camera went under with the car";
    DangerIndicator* danger = DangerIndicator::Instance();
    ASSERT_NE(danger, nullptr);
    EXPECT_TRUE(danger->IsActive);
    ASSERT_TRUE(danger->Text);
    EXPECT_EQ(danger->Text->text(), "You are drowning.");
    const float health = hero->Health.Current;
    Run(1.0f);
    EXPECT_LT(hero->Health.Current, health) << "the driver drowns";
    EXPECT_FALSE(hero->Dead);
    EXPECT_TRUE(manager->inVehicle);

    Tap(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return !manager->inVehicle; }, 2.0f)) << "F gets him out";
    EXPECT_EQ(hero->transform()->parent(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return hero->IsSwiming; }, 2.0f));
    CameraManager* cm = CameraManager::Instance();
    ASSERT_TRUE(RunUntil([&] { return cm->ViewCamera->transform()->position().y > 0.2f && !underwater->effectEnabled; }, 4.0f))
        << "the swimmer's camera comes above the surface";
    EXPECT_FALSE(danger->IsActive);
    EXPECT_FALSE(hero->Dead);
    EXPECT_FLOAT_EQ(platform::RenderSettings::fogStartDistance, fogStart);
    EXPECT_FLOAT_EQ(platform::RenderSettings::fogEndDistance, fogEnd);
}

}  // namespace
