// The hero wrecks a parked car in the generated city with the mouse and keys: the rifle's bullets,
// the launcher's rockets, a punch, the super kick and another car's ram reach the car's status through
// the damage model; the car smokes, burns and explodes, and a wreck stands in its place.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera/CameraManager.h"
#include "foundation/PoolManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "player/Player.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/PlayerManager.h"
#include "tests/CityTest.h"
#include "tests/GamePlaySupport.h"
#include "tests/TestSupport.h"
#include "tests/weapons/WeaponScene.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/VehicleStatus.h"

using namespace platform;
using Game::Vehicle::DestroyedCar;
using Game::Vehicle::DrivableCar;
using Game::Vehicle::VehicleStatus;

namespace {

class CarWreckInCity : public testing_support::CityTest {
protected:
    void SetUp() override {
        CityTest::SetUp();
        if (HasFatalFailure()) return;
        pools = PoolManager::InstanceOrNull();
        ASSERT_NE(pools, nullptr);
    }
    // A parked car across the view, `distance` ahead of the camera, under the crosshair.
    DrivableCar* CarInView(float distance) {
        CameraManager* cm = CameraManager::Instance();
        EXPECT_TRUE(cm && cm->ViewCamera);
        if (!cm || !cm->ViewCamera) return nullptr;
        Transform* cam = cm->ViewCamera->transform();
        Vector3 at = cam->position() + cam->forward() * distance;
        at.y = PlayerManager::Instance()->Player->transform()->position().y + 0.1f;
        Vector3 flat = cam->forward();
        flat.y = 0.0f;
        const Quaternion across = Quaternion::LookRotation(Vector3::Cross(Vector3::up(), flat.normalized()));
        GameObject* go = pools->GetFromPool(SceneFile::FindTemplate("Car"), at, across);
        return go ? go->GetComponent<DrivableCar>() : nullptr;
    }
    static void Weaken(DrivableCar* car, float health) {
        VehicleStatus* s = car->GetVehicleStatus();
        s->Health.Max = s->Health.Current = health;
    }
    bool Wrecked() { return !FindObjectsOfType<DestroyedCar>().empty(); }
    // Holds the fire button until the car is wrecked or the time is up.
    void FireUntilWrecked(float seconds) {
        InputEvents::MouseButtonDown(0);
        for (float t = 0.0f; t < seconds && !Wrecked(); t += 0.1f) Run(0.1f);
        InputEvents::MouseButtonUp(0);
        Frame();
    }

    PoolManager* pools = nullptr;
};

TEST_F(CarWreckInCity, RifleFireSmokesACarThenSetsItOnFireAndItExplodesIntoAWreck) {
    Choose(3);
    DrivableCar* car = CarInView(9.0f);
    ASSERT_NE(car, nullptr);
    Run(0.5f);
    VehicleStatus* status = car->GetVehicleStatus();
    Weaken(car, 300.0f);
    InputEvents::MouseButtonDown(0);
    bool smoked = false, burned = false;
    for (float t = 0.0f; t < 8.0f && !Wrecked(); t += 0.1f) {
        Run(0.1f);
        smoked = smoked || status->currentSmoke;
        burned = burned || status->burned;
    }
    InputEvents::MouseButtonUp(0);
    EXPECT_TRUE(smoked);
    EXPECT_TRUE(burned);
    EXPECT_TRUE(Wrecked());
    EXPECT_FALSE(car->gameObject()->activeInHierarchy());
}

TEST_F(CarWreckInCity, RocketsBlastACarIntoAWreck) {
    Choose(4);
    DrivableCar* car = CarInView(14.0f);
    ASSERT_NE(car, nullptr);
    Run(0.5f);
    // One rocket's hit and blast take a car of 180.
    Weaken(car, 180.0f);
    FireUntilWrecked(5.0f);
    EXPECT_TRUE(Wrecked());
    EXPECT_FALSE(car->gameObject()->activeInHierarchy());
}

// A car parked across the hero's way, `distance` ahead of him, and what one key does to it. A kicked
// car is only hurt by what it strikes, so that case stands a wall `wallGap` beyond the car.
struct KeyCase {
    const char* name;
    KeyCode key;
    float distance;
    float seconds;
    float wallGap;  // below 0: no wall
};
class CarHitByKey : public CarWreckInCity, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CarHitByKey, TheCarIsHurt) {
    const KeyCase& c = GetParam();
    Player* hero = PlayerManager::Instance()->Player.get();
    const Vector3 forward = hero->transform()->forward();
    GameObject* go = pools->GetFromPool(SceneFile::FindTemplate("Car"), hero->transform()->position() + forward * c.distance + Vector3(0, 0.1f, 0),
                                        Quaternion::LookRotation(Vector3::Cross(Vector3::up(), forward)));
    VehicleStatus* status = go->GetComponent<DrivableCar>()->GetVehicleStatus();
    if (c.wallGap >= 0.0f) {
        // A car is about 2 m wide; the wall is 1 m thick, wider than the car is long.
        GameObject* wall = GameObject::Create("Wall");
        wall->set_layer(LayerNames::NameToLayer("SimpleStaticObject"));
        wall->transform()->set_position(hero->transform()->position() + forward * (c.distance + 1.0f + c.wallGap + 0.5f) + Vector3(0, 1.5f, 0));
        wall->transform()->set_rotation(Quaternion::LookRotation(forward));
        wall->AddComponent<BoxCollider>()->set_size(Vector3(10.0f, 3.0f, 1.0f));
    }
    Run(0.3f);
    const float full = status->Health.Current;
    Tap(c.key);
    float lowest = full;
    for (float t = 0.0f; t < c.seconds; t += 0.1f) {
        Run(0.1f);
        lowest = std::min(lowest, status->Health.Current);
    }
    EXPECT_LT(lowest, full) << c.name;
}
INSTANTIATE_TEST_SUITE_P(Keys, CarHitByKey,
                         ::testing::Values(KeyCase{"super kick: flung against a wall and hurt", KeyCode::G, 2.4f, 4.0f, 1.0f},
                                           KeyCase{"a punch", KeyCode::E, 1.6f, 1.0f, -1.0f}));

TEST_F(CarWreckInCity, ACarRammedByAnotherIsHurt) {
    Player* hero = PlayerManager::Instance()->Player.get();
    const Vector3 forward = hero->transform()->forward();
    // Out in the road, clear of the kerb and the sidewalk's benches and lamps.
    const Vector3 at = hero->transform()->position() + forward * 30.0f + hero->transform()->right() * 7.0f + Vector3(0, 0.1f, 0);
    DrivableCar* target = pools->GetFromPool(SceneFile::FindTemplate("Car"), at, Quaternion::LookRotation(Vector3::Cross(Vector3::up(), forward)))
                              ->GetComponent<DrivableCar>();
    DrivableCar* ram = pools->GetFromPool(SceneFile::FindTemplate("Car"), at - forward * 12.0f, Quaternion::LookRotation(forward))
                           ->GetComponent<DrivableCar>();
    Run(0.3f);
    VehicleStatus* status = target->GetVehicleStatus();
    const float full = status->Health.Current;
    ram->MainRigidbody()->set_velocity(forward * 20.0f);
    Run(1.5f);
    EXPECT_LT(status->Health.Current, full);
}

}  // namespace
