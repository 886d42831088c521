// The traffic's police tank: its autopilot template carries the AI turret gun, armed by the chase's
// start and put away by the hand back, on every pooled copy; the hull's push stops at a radian a second.
#include <gtest/gtest.h>

#include "foundation/PoolManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/AutoPilotGunController.h"
#include "vehicles/Autopilot.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/DummyDriver.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Vehicle;

namespace {

class PoliceTankTest : public testing_support::VehicleWorldTest {
protected:
    // What the traffic does with a police spawn: the body, its pilot at the bumper, its seated crew.
    Autopilot* Spawn(DrivableTank*& tank) {
        GameObject* body = pools->GetFromPool(platform::SceneFile::FindTemplate("Tank"), Vector3(0, 0.2f, 0), Quaternion::identity());
        tank = body ? body->GetComponent<DrivableTank>() : nullptr;
        if (!tank) return nullptr;
        GameObject* p = pools->GetFromPool(platform::SceneFile::FindTemplate("PoliceTankAutopilot"));
        if (!p) return nullptr;
        p->transform()->SetParent(tank->transform(), false);
        GameObject* d = pools->GetFromPool(platform::SceneFile::FindTemplate("Drivers/DummyDriverPolice"));
        if (!d) return nullptr;
        d->transform()->SetParent(tank->transform(), false);
        d->GetComponent<DummyDriver>()->InitDriver(tank);
        auto* pilot = p->GetComponent<Autopilot>();
        pilot->InitChase(tank->MainRigidbody());
        return pilot;
    }
};

TEST_F(PoliceTankTest, TheChaseArmsTheTurretGunAndTheHandBackPutsItAway) {
    DrivableTank* tank = nullptr;
    Autopilot* pilot = Spawn(tank);
    ASSERT_NE(pilot, nullptr);
    // Known once at the start: the tank's turning rule and its crew kept inside.
    EXPECT_TRUE(pilot->DrivesTank());
    auto* gun = pilot->GetComponentInChildren<AutoPilotGunController>();
    ASSERT_NE(gun, nullptr);
    // The template's calls point at the copy's own gun, not the template's.
    ASSERT_EQ(pilot->m_OnInit.calls.size(), 1u);
    EXPECT_EQ(pilot->m_OnInit.calls[0].target.get(), gun->gameObject());
    EXPECT_EQ(gun->m_AutoPilot.get(), pilot);
    EXPECT_TRUE(gun->isInit);
    RangedWeapon* weapon = gun->tankWeapon.get();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->transform()->parent(), tank->MainGunOut.get());
    EXPECT_EQ(gun->Tower.get(), tank->Tower.get());
    Run(0.2f);
    pilot->DeInit();
    EXPECT_FALSE(pilot->DrivesTank());
    EXPECT_FALSE(gun->isInit);
    EXPECT_FALSE(weapon->gameObject()->activeSelf()) << "the cannon goes back to its pool";
    // A second life from the pool arms again.
    pools->ReturnToPool(pilot->gameObject());
    pools->ReturnToPool(tank->gameObject());
    Run(0.1f);
    DrivableTank* again = nullptr;
    Autopilot* next = Spawn(again);
    ASSERT_NE(next, nullptr);
    auto* nextGun = next->GetComponentInChildren<AutoPilotGunController>();
    ASSERT_NE(nextGun, nullptr);
    EXPECT_TRUE(nextGun->isInit);
    ASSERT_NE(nextGun->tankWeapon.get(), nullptr);
    EXPECT_EQ(nextGun->tankWeapon->transform()->parent(), again->MainGunOut.get());
}

TEST(PoliceTankSteering, TheHullsPushStopsAtARadianASecondButStillBrakesTheSpin) {
    struct Case {
        float torque, spin, pushed;
    };
    for (const Case& c : {Case{5000.0f, 0.0f, 5000.0f}, Case{5000.0f, 0.99f, 5000.0f}, Case{5000.0f, 1.0f, 0.0f}, Case{5000.0f, 3.0f, 0.0f},
                          Case{-5000.0f, 3.0f, -5000.0f}, Case{-5000.0f, -1.5f, 0.0f}, Case{5000.0f, -1.5f, 5000.0f}, Case{0.0f, 2.0f, 0.0f}})
        EXPECT_FLOAT_EQ(Autopilot::TankYawTorque(c.torque, c.spin), c.pushed) << c.torque << " at " << c.spin;
}

}  // namespace
