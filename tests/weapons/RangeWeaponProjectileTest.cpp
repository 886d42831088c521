// Launchers: crosshair launches towards the aim point, the burst at point-blank range, the
// carrier's velocity, and homing launches at the shooter itself.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/Explosion.h"
#include "weapons/Projectile.h"
#include "weapons/RangeWeaponProjectile.h"

using namespace platform;

namespace {

// One launcher in the hands of a police shooter, with a rocket template whose damages differ from
// the weapon's own, so the amount of a hit tells which of the two was used.
class LauncherTest : public weapons_test::WeaponScene {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        Physics::set_gravity(Vector3::zero());
        auto* camObject = GameObject::Create("Camera");
        camObject->set_tag("MainCamera");
        // Behind and above the shooter, so a crosshair launch has to turn from the camera's view
        // to a path that starts at the muzzle.
        camObject->transform()->set_position(Vector3(0, 1.5f, -3));
        aim->Camera = camObject->AddComponent<Camera>();

        blastTemplate = GameObject::CreateTemplate("Blast");
        blastTemplate->AddComponent<Game::Weapons::Explosion>();
        rocketTemplate = GameObject::CreateTemplate("Rocket");
        rocketTemplate->AddComponent<Rigidbody>()->set_useGravity(false);
        rocketTemplate->AddComponent<SphereCollider>()->set_radius(0.15f);
        auto* rocket = rocketTemplate->AddComponent<BallisticProjectile>();
        rocket->ExplosionPrefab = blastTemplate;
        rocket->ExplosionDamage = 100.0f;
        rocket->ExplosionRange = 3.0f;
        // The weapon's own damage is 10. A first hit of 25 therefore means the template's value
        // was used, and 10 means the weapon's.
        rocket->ProjectileDamage = 25.0f;

        shooter = Body("shooter", Vector3(0, 0, 0), Faction::Police);
        launcher = Gun<RangeWeaponProjectile>(shooter);
        launcher->Projectile = rocketTemplate;
        launcher->ProjectileSpeedRate = 20.0f;
        // Called once the projectile and its speed are set, so Init sees a complete launcher.
        launcher->Init();
        // Clear of the shooter's own body: a projectile touching it would burst there.
        launcher->Muzzle->set_localPosition(Vector3(0, 0, 1.2f));
        Frame();
    }
    // Before the first launch the pool may have no config for the rocket; that counts as none in
    // use.
    int InUse() { return pool->GetConfig(rocketTemplate) ? pool->GetConfig(rocketTemplate)->ItemsInUse() : 0; }
    // Returns the first rocket in flight, or null. The buffer holds four, more than the single
    // launch these tests make.
    BallisticProjectile* Flying() {
        BallisticProjectile* buffer[4] = {};
        return pool->GetItemInUse<BallisticProjectile>(std::span<BallisticProjectile*>(buffer, 4)) > 0 ? buffer[0] : nullptr;
    }

    GameObject* blastTemplate = nullptr;
    GameObject* rocketTemplate = nullptr;
    HitEntity* shooter = nullptr;
    RangeWeaponProjectile* launcher = nullptr;
};

TEST_F(LauncherTest, CrosshairLaunchFliesTowardsTheAimPointAndHitsWithTheWeaponsDamage) {
    std::vector<float> damages;
    Body("enemy", Vector3(0, 0, 15), Faction::Civilian, &damages);
    const int before = launcher->AmmoInCartridgeCount();
    launcher->Attack(shooter);
    EXPECT_EQ(launcher->AmmoInCartridgeCount(), before - 1);
    BallisticProjectile* p = Flying();
    ASSERT_NE(p, nullptr);
    // The launcher passes its attack distance on as the rocket's range, so a miss ends there.
    EXPECT_FLOAT_EQ(p->MaxFlightDistance, launcher->AttackDistance);
    Frame();
    const Vector3 v = p->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.magnitude(), 20.0f, 0.05f);
    // Not exactly 20, since the path may tilt a little towards the aim point found from the raised
    // camera.
    EXPECT_GT(v.z, 19.0f);
    // About 13 units at speed 20 take under 0.7 s, so the hit and the blast both fall within this
    // run.
    Run(1.5f);
    ASSERT_EQ(damages.size(), 2u);
    // The direct hit carries the weapon's damage; the blast follows.
    EXPECT_FLOAT_EQ(damages[0], 10.0f);
    EXPECT_GT(damages[1], 50.0f);
    EXPECT_EQ(InUse(), 0);
}

TEST_F(LauncherTest, SomethingWithinOneUnitBurstsAtOnceWithTheTemplatesDamages) {
    std::vector<float> damages;
    Body("enemy", Vector3(0, 0, 0.8f), Faction::Civilian, &damages);
    const int before = launcher->AmmoInCartridgeCount();
    launcher->Attack(shooter);
    // No frame has run since the attack, so the burst and both damages happen inside the call
    // itself and no rocket is left flying. The shot still costs a round.
    EXPECT_EQ(InUse(), 0);
    EXPECT_EQ(launcher->AmmoInCartridgeCount(), before - 1);
    ASSERT_EQ(damages.size(), 2u);
    EXPECT_FLOAT_EQ(damages[0], 25.0f);
    EXPECT_GT(damages[1], 80.0f);
}

TEST_F(LauncherTest, DirectionLaunchFromAMovingCarrierAddsItsVelocity) {
    auto* carrier = GameObject::Create("Carrier");
    // Well to the side, so that the carrier gives the rocket its velocity without ever being in
    // its way.
    carrier->transform()->set_position(Vector3(20, 0, 0));
    auto* body = carrier->AddComponent<Rigidbody>();
    body->set_useGravity(false);
    body->set_velocity(Vector3(5, 0, 0));
    launcher->BaseRigidbody = body;
    // The direction has length 3, yet the speed along z must be 20 and not 60: it is normalised
    // before the speed rate is applied.
    launcher->Attack(shooter, Vector3(0, 0, 3));
    BallisticProjectile* p = Flying();
    ASSERT_NE(p, nullptr);
    Frame();
    const Vector3 v = p->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, 5.0f, 0.05f);
    EXPECT_NEAR(v.z, 20.0f, 0.05f);
}

TEST_F(LauncherTest, CurveRateLiftsTheLaunchDirection) {
    launcher->CurveRate = 0.5f;
    launcher->Attack(shooter, Vector3(0, 0, 1));
    BallisticProjectile* p = Flying();
    ASSERT_NE(p, nullptr);
    Frame();
    const Vector3 v = p->GetComponent<Rigidbody>()->velocity();
    // The rate is added as height to the unit direction, (0, 0.5, 1), and then multiplied by 20,
    // which gives (0, 10, 20). The sum is not normalised again, so a lifted rocket is faster,
    // about 22.4.
    EXPECT_NEAR(v.y, 10.0f, 0.05f);
    EXPECT_NEAR(v.z, 20.0f, 0.05f);
}

TEST_F(LauncherTest, HomingLaunchAtTheShooterItselfSpendsTheShotAndLaunchesNothing) {
    const int before = launcher->AmmoInCartridgeCount();
    // Target and owner are the same entity. The round is spent before the launch is refused, so
    // callers can't take a lower count as proof that something flies.
    launcher->HomingAttack(shooter, shooter);
    EXPECT_EQ(launcher->AmmoInCartridgeCount(), before - 1);
    EXPECT_EQ(InUse(), 0);
}

TEST_F(LauncherTest, ALauncherWithoutAMuzzleLaunchesNothing) {
    // The false asks for a gun without a muzzle. Both the direction and the crosshair attack are
    // tried, as each needs a starting point and must cope with having none.
    auto* bare = Gun<RangeWeaponProjectile>(shooter, false);
    bare->Projectile = rocketTemplate;
    bare->Init();
    Frame();
    bare->Attack(shooter, Vector3(0, 0, 1));
    bare->Attack(shooter);
    EXPECT_EQ(InUse(), 0);
}

}  // namespace
