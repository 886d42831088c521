// In a window, in the generated city: a traffic car's driver is drawn in its seat, and when the
// hero takes the car the driver is pulled out and stands beside it, seen from the car camera. The
// frames are saved for a look.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraManager.h"
#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RigBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/TestSupport.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/DummyDriver.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Traffic;
using Game::Vehicle::DummyDriver;

namespace {

class TrafficDriverWindow : public testing_support::EngineTest {
protected:
    void SetUp() override {
        if (!platform::Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(testing_support::OpenTestWindow(640, 360));
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        EntityManager::Instance().Clear();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(1.0f);
    }
    void TearDown() override {
        if (!platform::Window::IsOpen()) return;
        platform::Window::Close();
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
};

TEST_F(TrafficDriverWindow, TheDriverSitsInTheCarAndIsPulledOutWhenTheHeroTakesIt) {
    CameraManager* cm = CameraManager::Instance();
    ASSERT_TRUE(cm && cm->ViewCamera);
    Player* hero = PlayerManager::Instance()->Player.get();
    ASSERT_NE(hero, nullptr);
    TrafficManager& traffic = TrafficManager::Instance();
    ASSERT_TRUE(traffic.VehicleDriversWeight);
    // A car across the view, its driver's side to the camera.
    platform::Transform* view = cm->ViewCamera->transform();
    Vector3 ahead = view->forward();
    ahead.y = 0.0f;
    ahead = Vector3::Normalize(ahead);
    const Vector3 at = Vector3(view->position().x, hero->transform()->position().y, view->position().z) + ahead * 7.0f;
    const float yaw = std::atan2(ahead.x, ahead.z) * 57.29578f - 90.0f;
    // Nobody standing on the pavement between the camera and the car.
    testing_support::ClearPeopleNear(at, 12.0f);
    GameObject* carObject = PoolManager::Instance()->GetFromPool(platform::SceneFile::FindTemplate("Car"), at, Quaternion::Euler(0, yaw, 0));
    auto* car = carObject->GetComponent<DrivableVehicle>();
    ASSERT_NE(car, nullptr);
    DummyDriver* driverTemplate = traffic.VehicleDriversWeight->GetVehicleDriver(car);
    ASSERT_NE(driverTemplate, nullptr);
    GameObject* seat = PoolManager::Instance()->GetFromPool(driverTemplate->gameObject(), at, carObject->transform()->rotation());
    seat->transform()->SetParent(carObject->transform(), true);
    auto* driver = seat->GetComponent<DummyDriver>();
    driver->InitDriver(car);
    ASSERT_TRUE(driver->HaveDriver());
    Run(0.5f);
    GameObject* model = driver->initedDriverModel.get();
    // The head shows through the side window.
    platform::Transform* head = platform::RigBody::FindBone(model->transform(), "mixamorig:Head");
    ASSERT_NE(head, nullptr);
    const auto dir = testing_support::TestOutputDir("Traffic");
    const auto seated = testing_support::CompareWithHidden(*cm->ViewCamera, *model, *head, [this] { Frame(0.001f); }, dir / "seated-driver.png");
    ASSERT_TRUE(seated.onScreen);
    EXPECT_GT(seated.change, 20) << "the driver is drawn through the side window";

    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    pim->LastDrivableVehicle = car;
    pim->InteractionWithVehicle();
    EXPECT_TRUE(pim->forceEnter) << "a living driver makes the entry a jacking";
    HumanoidStatusNPC* pulled = driver->InitedStatusNPC();
    ASSERT_NE(pulled, nullptr);
    ASSERT_NE(pulled->BaseNPC.get(), nullptr);
    // Thrown out: his animator plays the forced exit, and while it does he can neither move nor attack.
    platform::Animator* animator = pulled->BaseNPC->NPCAnimator.get();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetBool("ForceGet"));
    // Out of the car and on his feet beside it once the forced exit is over.
    Run(3.5f);
    ASSERT_NE(pulled->BaseNPC.get(), nullptr);
    EXPECT_FALSE(animator->GetBool("ForceGet")) << "the end of the thrown-out clip frees him";
    EXPECT_EQ(pulled->transform()->parent(), nullptr);
    GameObject* body = pulled->BaseNPC->RootModel ? pulled->BaseNPC->RootModel.get() : pulled->gameObject();
    platform::Transform* pulledHips = HumanoidStatusNPC::FindHips(body->transform());
    const auto out = testing_support::CompareWithHidden(*cm->ViewCamera, *body, pulledHips ? *pulledHips : *body->transform(),
                                                        [this] { Frame(0.001f); }, dir / "driver-pulled-out.png");
    ASSERT_TRUE(out.onScreen) << "the car camera shows the driver beside the car";
    EXPECT_GT(out.change, 20);
}

}  // namespace
