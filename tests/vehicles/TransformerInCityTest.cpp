// The parked robot car in the generated city, through the real engine frame: F gets the hero in and
// the robot takes his place at the wheel; F stands the robot up beside the car, F turns it back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/CityTest.h"
#include "vehicles/DrivableCarForTransformer.h"
#include "economy/GameItemPowerUp.h"
#include "economy/ShopManager.h"
#include "frontend/InGameLogManager.h"
#include "vehicles/VehicleList.h"
#include "vehicles/ParkedTransformer.h"
#include "vehicles/Transformer.h"
#include "vehicles/VehicleStatus.h"

using platform::InputEvents;
using platform::KeyCode;
using platform::Vector3;

namespace {

class TransformerInCityTest : public testing_support::CityHeroTest {
protected:
    Transformer* Robot() const { return Body() ? Body()->GetComponent<Transformer>() : nullptr; }

    // The robot car parked nearest the start.
    Game::Vehicle::ParkedTransformer* NearestParked() const {
        Game::Vehicle::ParkedTransformer* parked = nullptr;
        float best = std::numeric_limits<float>::max();
        for (auto* p : platform::FindObjectsOfType<Game::Vehicle::ParkedTransformer>()) {
            const float d = Vector3::Distance(p->transform()->position(), Body()->transform()->position());
            if (d < best) best = d, parked = p;
        }
        return best < 25.0f ? parked : nullptr;
    }
    // At the car's driver's door, F: the robot takes the hero's seat.
    void BecomeTheRobotIn(Game::Vehicle::DrivableVehicle* car) {
        Body()->rigidbody->set_position(car->transform()->position() - car->transform()->right() * 2.2f);
        Run(0.5f);
        ASSERT_TRUE(RunUntil([&] { return manager->currentStateForGetInButton && manager->LastDrivableVehicle.get() == car; }, 3.0f))
            << "standing at its door offers the car";
        Tap(KeyCode::F);
        ASSERT_TRUE(RunUntil([&] { return Body()->IsTransformer && manager->inVehicle; }, 8.0f)) << "the robot sits in the car";
    }
};

TEST_F(TransformerInCityTest, TheHeroTakesTheParkedRobotCarAndFTurnsItIntoTheRobotAndBack) {
    Game::Vehicle::ParkedTransformer* parked = NearestParked();
    ASSERT_NE(parked, nullptr) << "a robot car is parked near the start";
    auto* car = parked->GetComponent<Game::Vehicle::DrivableVehicle>();
    ASSERT_NO_FATAL_FAILURE(BecomeTheRobotIn(car));
    Transformer* robot = Robot();
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->currentForm, TransformerForm::Car);
    EXPECT_EQ(robot->transform()->parent(), car->transform());
    EXPECT_TRUE(car->GetVehicleStatus()->Health.IsShared());
    const Vector3 parkedAt = car->transform()->position();
    InputEvents::KeyDown(KeyCode::W);
    Run(1.5f);
    InputEvents::KeyUp(KeyCode::W);
    EXPECT_GT(Vector3::Distance(car->transform()->position(), parkedAt), 1.5f) << "W drives the robot's car";
    Run(2.0f);

    Run(1.2f);
    Tap(KeyCode::F);
    EXPECT_TRUE(robot->transformating) << "F starts the change to the robot";
    ASSERT_TRUE(RunUntil([&] { return robot->currentForm == TransformerForm::Robot && !robot->transformating; }, 6.0f));
    EXPECT_EQ(robot->transform()->parent(), nullptr);
    EXPECT_FALSE(manager->inVehicle);
    EXPECT_FALSE(car->gameObject()->activeInHierarchy()) << "the car went back to its pool";
    EXPECT_TRUE(Body()->enabled()) << "the robot walks";
    const Vector3 standing = robot->transform()->position();
    // A step ahead, short of the car parked further on, whose place a car form would need.
    InputEvents::KeyDown(KeyCode::W);
    const bool walked = RunUntil([&] { return Vector3::Distance(robot->transform()->position(), standing) > 1.0f; }, 3.0f);
    InputEvents::KeyUp(KeyCode::W);
    EXPECT_TRUE(walked) << "W walks the robot";

    Run(1.2f);
    Tap(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return robot->currentForm == TransformerForm::Car && !robot->transformating; }, 6.0f));
    ASSERT_NE(robot->car, nullptr);
    EXPECT_TRUE(manager->inVehicle) << "the player drives the robot's car";
    EXPECT_EQ(robot->transform()->parent(), robot->car->transform());
}

// The hero's entry names the car in the message log; the robot taking his seat is no second entry.
TEST_F(TransformerInCityTest, TakingTheParkedRobotCarNamesItInTheLogOnce) {
    Game::Vehicle::ParkedTransformer* parked = NearestParked();
    ASSERT_NE(parked, nullptr);
    auto* car = parked->GetComponent<Game::Vehicle::DrivableVehicle>();
    ASSERT_NE(car->VehicleSpecificPrefab, nullptr);
    InGameLogManager* log = InGameLogManager::InstanceOrNull();
    ASSERT_NE(log, nullptr);
    const std::string line = InGameLogManager::Format(MessageType::SitInCar, Game::Vehicle::VehicleListName(car->VehicleSpecificPrefab->Name));
    // Lines live 3 s once shown: every line object seen with the car's name, waiting or shown.
    std::set<const platform::Text*> named;
    auto look = [&] {
        for (const auto* lines : {&log->Waiting(), &log->Shown()})
            for (const auto& t : *lines)
                if (t && t->text() == line) named.insert(t.get());
    };
    Body()->rigidbody->set_position(car->transform()->position() - car->transform()->right() * 2.2f);
    Run(0.5f);
    ASSERT_TRUE(RunUntil([&] { return manager->currentStateForGetInButton && manager->LastDrivableVehicle.get() == car; }, 3.0f));
    Tap(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { look(); return Body()->IsTransformer && manager->inVehicle; }, 8.0f));
    RunUntil([&] { look(); return false; }, 1.0f);
    EXPECT_EQ(named.size(), 1u) << "one \"" << line << "\" line";
}

// The robot is its body's character changer: once the changer's time is used up, the hero's own
// body is back where the robot was, and the car stays a car until the changer's cooldown is over.
TEST_F(TransformerInCityTest, WhenTheRobotsTimeRunsOutTheHeroIsBack) {
    Game::Vehicle::ParkedTransformer* parked = NearestParked();
    ASSERT_NE(parked, nullptr);
    auto* changer = Game::Items::GameItemPlayerChanger::ForCharacter(parked->PlayerPrefab.get());
    ASSERT_NE(changer, nullptr) << "the robot's changer is among the items";
    changer->Duration = 6;
    Player* hero = Body();
    auto* car = parked->GetComponent<Game::Vehicle::DrivableVehicle>();
    ASSERT_NO_FATAL_FAILURE(BecomeTheRobotIn(car));
    EXPECT_TRUE(changer->isActive);
    // The robot took the hero's interface.
    ASSERT_NE(hero->WeaponController()->AmmoText.get(), nullptr);
    EXPECT_EQ(Body()->WeaponController()->AmmoText.get(), hero->WeaponController()->AmmoText.get());
    EXPECT_FALSE(log.Contains(platform::LogType::Error, "AmmoText is not set"));
    const Vector3 robotAt = Body()->transform()->position();
    ASSERT_TRUE(RunUntil([&] { return !Body()->IsTransformer; }, 12.0f)) << "the robot's time ran out";
    EXPECT_EQ(Body(), hero) << "the hero's own body";
    EXPECT_TRUE(players->IsOriginalPlayer());
    EXPECT_FALSE(changer->isActive);
    EXPECT_FALSE(changer->CanBeEquiped()) << "its cooldown runs";
    EXPECT_FALSE(manager->inVehicle) << "the robot's car went with it";
    EXPECT_LT(Vector3::Distance(hero->transform()->position(), robotAt), 4.0f) << "the hero stands where the robot was";
    Run(1.0f);
    EXPECT_TRUE(hero->isActiveAndEnabled()) << "he walks";
}

// The robot is taller and broader than the hero: standing up from its car, the camera backs off far
// enough to show the whole robot, head to feet, instead of its back filling the view; the hero gets
// his own closer camera back when the robot's time is over.
TEST_F(TransformerInCityTest, TheStandingRobotIsSeenWholeAndTheHeroGetsHisOwnCameraBack) {
    Game::Vehicle::ParkedTransformer* parked = NearestParked();
    ASSERT_NE(parked, nullptr);
    auto* changer = Game::Items::GameItemPlayerChanger::ForCharacter(parked->PlayerPrefab.get());
    ASSERT_NE(changer, nullptr);
    changer->Duration = 12;
    Player* hero = Body();
    CameraManager* cameras = CameraManager::Instance();
    ASSERT_NE(cameras, nullptr);
    ASSERT_NO_FATAL_FAILURE(BecomeTheRobotIn(parked->GetComponent<Game::Vehicle::DrivableVehicle>()));
    Transformer* robot = Robot();
    ASSERT_NE(robot, nullptr);
    Run(2.5f);
    Tap(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return robot->currentForm == TransformerForm::Robot && !robot->transformating; }, 6.0f));
    Run(1.5f);
    auto* body = robot->GetComponentInChildren<platform::SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    const platform::Bounds b = body->bounds();
    platform::Camera* view = cameras->ViewCamera.get();
    ASSERT_NE(view, nullptr);
    // The body's bounds reach past the skin (a margin for its poses): its top is above the head. The feet
    // stand where the robot does.
    for (const Vector3& point : {Vector3(b.center.x, b.max().y, b.center.z), robot->transform()->position()}) {
        const Vector3 v = view->WorldToViewportPoint(point);
        EXPECT_GT(v.z, 0.0f) << "in front of the camera";
        EXPECT_GT(v.y, 0.0f) << "not below the frame";
        EXPECT_LT(v.y, 1.0f) << "not above the frame";
    }
    ASSERT_TRUE(RunUntil([&] { return !Body()->IsTransformer; }, 14.0f)) << "the robot's time ran out";
    ASSERT_EQ(Body(), hero);
    Run(1.5f);
    ASSERT_NE(cameras->GetCurrentCameraMode(), nullptr);
    EXPECT_EQ(cameras->GetCurrentCameraMode()->Type(), Modes::Type::ThirdPerson);
    const Vector3 toCamera = view->transform()->position() - hero->transform()->position();
    EXPECT_LT(Vector3(toCamera.x, 0.0f, toCamera.z).magnitude(), 3.0f) << "the hero's camera is close behind him again";
}

// While the robot cools down its car stays a car that the hero drives himself: he sits at its wheel
// like at any car's, not carried along outside its door.
TEST_F(TransformerInCityTest, WhileTheRobotCoolsDownTheHeroDrivesItsCarFromTheDriverSeat) {
    Game::Vehicle::ParkedTransformer* parked = NearestParked();
    ASSERT_NE(parked, nullptr);
    auto* changer = Game::Items::GameItemPlayerChanger::ForCharacter(parked->PlayerPrefab.get());
    ASSERT_NE(changer, nullptr);
    // The robot's time has just been used up: it is back to the hero and the changer cools down.
    Game::Shop::ShopManager::Give(changer, true);
    changer->RemainingDuration = 0;
    changer->Activate();
    changer->Deactivate();
    ASSERT_FALSE(changer->GameItemPowerUp::CanBeEquiped()) << "on its cooldown";
    Player* hero = Body();
    ASSERT_TRUE(players->IsOriginalPlayer());
    auto* car = parked->GetComponent<Game::Vehicle::DrivableVehicle>();
    hero->rigidbody->set_position(car->transform()->position() - car->transform()->right() * 2.2f);
    Run(0.5f);
    ASSERT_TRUE(RunUntil([&] { return manager->currentStateForGetInButton && manager->LastDrivableVehicle.get() == car; }, 3.0f));
    Tap(KeyCode::F);
    ASSERT_TRUE(RunUntil([&] { return manager->inVehicle; }, 8.0f));
    InputEvents::KeyDown(KeyCode::W);
    Run(1.5f);
    InputEvents::KeyUp(KeyCode::W);
    Run(1.0f);
    EXPECT_EQ(Body(), hero) << "the hero drives it himself";
    auto* drawn = hero->gameObject()->GetComponentInChildren<platform::SkinnedMeshRenderer>();
    ASSERT_NE(drawn, nullptr);
    const Vector3 seated = car->transform()->InverseTransformPoint(drawn->bounds().center);
    EXPECT_LT(std::fabs(seated.x), 0.7f) << "the body's middle stands " << seated.x << " m to the side of the car's";
}

}  // namespace
