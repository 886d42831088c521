// The hero wrecks a parked car in the generated city with the mouse and keys: the rifle's bullets and
// the launcher's rockets reach the car's status through the damage model, the car smokes, burns and
// explodes, and a wreck stands in its place.
#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "foundation/PoolManager.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/PlayerManager.h"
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

class CarWreckInCity : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        SettingsStore::DeleteAll();
        EntityManager::Instance().Clear();
        weapons_test::FreshShopProfile();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(1.0f);
        pools = PoolManager::InstanceOrNull();
        ASSERT_NE(pools, nullptr);
    }
    void TearDown() override {
        InputEvents::Reset();
        EntityManager::Instance().Clear();
        SettingsStore::DeleteAll();
        EngineTest::TearDown();
    }
    void Tap(KeyCode key) {
        InputEvents::KeyDown(key);
        Frame();
        InputEvents::KeyUp(key);
        Frame();
    }
    void Choose(int slot) {
        Tap(KeyCode::Tab);
        Tap(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + slot));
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

}  // namespace
