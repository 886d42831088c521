// The vehicle guns on small bodies: the tank turret's hinge limits, the barrel's pitch limits, the
// turret's turn and recoil, a target on the turret itself, a missing reload image; the helicopter's
// rockets taking turns at the launch points and shots behind it sent forward; the mech's permitted
// directions; the ordering of ray hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/VehicleControlPanels.h"
#include "foundation/PoolManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "player/EntityManager.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/AutoPilotGunController.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/HelicopterGunController.h"
#include "vehicles/MechGunController.h"
#include "vehicles/TankGunController.h"
#include "vehicles/VehicleController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Vehicle;

namespace {

// No ground: the guns' rays meet only what a test puts in their way.
class VehicleGunsTest : public testing_support::VehicleWorldTest {
protected:
    VehicleGunsTest() : VehicleWorldTest(0) {}
    // A tank standing still: its turret a free body on a vertical hinge, the barrel and muzzle on it.
    DrivableTank* Tank() {
        GameObject* go = GameObject::Create("Tank");
        auto* rb = go->AddComponent<platform::Rigidbody>();
        // The kinematic hull does not give way when the hinge pulls on it, so the turret turns
        // against something fixed. The recoil test switches this off.
        rb->set_isKinematic(true);
        go->AddComponent<platform::BoxCollider>()->set_size(Vector3(3, 1, 6));
        auto* tank = go->AddComponent<DrivableTank>();
        GameObject* tower = GameObject::Create("Tower");
        tower->transform()->SetParent(go->transform(), false);
        tower->transform()->set_localPosition(Vector3(0, 1.2f, 0));
        auto* trb = tower->AddComponent<platform::Rigidbody>();
        trb->set_mass(500.0f);
        trb->set_useGravity(false);
        tower->AddComponent<platform::BoxCollider>()->set_size(Vector3(2, 0.8f, 2));
        // The hinge ties the turret's rigid body to the hull and leaves it free to turn about the
        // vertical axis alone; the gun adds the limits later.
        auto* hinge = tower->AddComponent<platform::HingeJoint>();
        hinge->set_connectedBody(rb);
        hinge->set_axis(Vector3::up());
        GameObject* barrel = GameObject::Create("MainGun");
        // The barrel hangs on the turret and the muzzle on the barrel, so turning the turret
        // carries both, and pitching the barrel carries the muzzle without moving the turret.
        barrel->transform()->SetParent(tower->transform(), false);
        barrel->transform()->set_localPosition(Vector3(0, 0.2f, 1.0f));
        GameObject* muzzle = GameObject::Create("MainGunOut");
        muzzle->transform()->SetParent(barrel->transform(), false);
        muzzle->transform()->set_localPosition(Vector3(0, 0, 2.5f));
        // These three links have to be set before TankGun calls Init, which works from them.
        tank->Tower = tower->transform();
        tank->MainGun = barrel->transform();
        tank->MainGunOut = muzzle->transform();
        return tank;
    }
    TankGunController* TankGun(DrivableTank* tank) {
        auto* gun = GameObject::Create("TankGun")->AddComponent<TankGunController>();
        // The launcher template must be in place before Init, because that is where the tank's
        // weapon is created.
        gun->LauncherPrefab = platform::SceneFile::FindTemplate("Weapons/Launcher");
        gun->Init(tank, nullptr);
        return gun;
    }
    // Steps the physics and turns the barrel towards `target` once per step.
    void Aim(TankGunBase* gun, const Vector3& target, int steps) {
        // The physics step comes first and the barrel is moved after it, so when the loop ends the
        // barrel has the pose from the last call. The turret turns through physics and therefore
        // follows one step later.
        for (int i = 0; i < steps; ++i) {
            Frame();
            gun->MoveBarrel(target);
        }
    }
    static float Pitch(const TankGunBase* gun) {
        float x = gun->MainGun->localEulerAngles().x;
        // Euler angles are read back as 0 to 360, so values over 180 are folded to negative ones:
        // a barrel raised by 25 degrees reads 335 and becomes -25. Positive pitch points down.
        return x > 180.0f ? x - 360.0f : x;
    }
};

// ---- Tank ----

TEST_F(VehicleGunsTest, TheTurretHingeIsLimitedToAHundredAndSixtyDegreesEitherSide) {
    // Nothing here sets the limits by hand, so the values checked below come from Init.
    TankGunController* gun = TankGun(Tank());
    platform::HingeJoint* hinge = gun->joint.get();
    ASSERT_NE(hinge, nullptr);
    EXPECT_TRUE(hinge->useLimits());
    EXPECT_FLOAT_EQ(hinge->limits().min, -160.0f);
    EXPECT_FLOAT_EQ(hinge->limits().max, 160.0f);
    gun->UseLimitsForRotation = false;
    // The flag is read when the joint is configured, so changing it has no effect on the hinge
    // until this is called again.
    gun->JointConfiguration();
    EXPECT_FALSE(hinge->useLimits());
    EXPECT_FLOAT_EQ(gun->rigidBody->maxAngularVelocity(), 1.0f);
}

struct PitchCase {
    const char* name;
    Vector3 target;  // from the barrel
    // Bounds on the final pitch in degrees, with negative values for a raised barrel.
    float low, high;
};
class BarrelPitch : public VehicleGunsTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(BarrelPitch, TheBarrelDepressesAtMostTenDegreesAndRisesAtMostTwentyFive) {
    TankGunController* gun = TankGun(Tank());
    const PitchCase& c = GetParam();
    // The target is worked out once, before the first step, so it stays fixed in the world while
    // the barrel moves towards it over 150 steps.
    Aim(gun, gun->MainGun->position() + c.target, 150);
    const float pitch = Pitch(gun);
    EXPECT_GE(pitch, c.low) << c.name;
    EXPECT_LE(pitch, c.high) << c.name;
    const Vector3 e = gun->MainGun->localEulerAngles();
    // Folds the yaw around zero before comparing: 359.99 becomes 539.99, then 179.99 after the
    // remainder, then -0.01. Without this a tiny negative yaw would look like a full turn.
    EXPECT_NEAR(std::fmod(e.y + 180.0f, 360.0f) - 180.0f, 0.0f, 0.01f) << c.name << ": pitch only";
}
// The steep targets lie about 63 degrees down and 72 degrees up, so the limits of 10 and 25
// decide. The gentle ones are inside the limits: 1 down over 20 is about 2.9 degrees, and 2 up
// over 20 is about 5.7.
INSTANTIATE_TEST_SUITE_P(Targets, BarrelPitch,
                         ::testing::Values(PitchCase{"steeply below", Vector3(0, -20, 10), 9.9f, 10.01f},
                                           PitchCase{"steeply above", Vector3(0, 30, 10), -25.01f, -24.9f},
                                           PitchCase{"a little below", Vector3(0, -1, 20), 2.0f, 3.5f},
                                           PitchCase{"a little above", Vector3(0, 2, 20), -6.5f, -5.0f}));

TEST_F(VehicleGunsTest, TheTurretTurnsTowardsTheTargetsSideAndStopsAtItsLimit) {
    TankGunController* gun = TankGun(Tank());
    platform::Transform* tower = gun->Tower.get();
    // The target is almost exactly to the right, so the steering input should be close to its full
    // value after a few steps.
    Aim(gun, tower->position() + Vector3(10, 0, 0.1f), 10);
    EXPECT_GT(gun->inputSteer, 0.9f);
    EXPECT_GT(gun->rigidBody->angularVelocity().y, 0.0f) << "a target on the right turns it right";
    // Now always behind on the left: it turns left and is held by the hinge past -160.
    for (int i = 0; i < 600; ++i) {
        Frame();
        // The target is recomputed from the turret's current axes, so it moves along as the turret
        // turns and can never be reached. That keeps the turret pushing left until the hinge stops
        // it.
        gun->MoveBarrel(tower->position() - tower->right() * 5.0f - tower->forward() * 0.5f);
    }
    EXPECT_LT(gun->inputSteer, 0.0f);
    const float angle = gun->joint->angle();
    // The hinge may give a little under the steady push, so 3 degrees past the limit of -160 are
    // accepted.
    EXPECT_GE(angle, -163.0f);
    EXPECT_LE(angle, -150.0f);
}

TEST_F(VehicleGunsTest, ATargetOnTheTurretsOwnCentreTurnsNothingAndLeavesNoNaN) {
    TankGunController* gun = TankGun(Tank());
    // The direction from the turret to this target has zero length, so there is no side to turn to
    // and the steering input must be exactly zero.
    Aim(gun, gun->Tower->position(), 5);
    EXPECT_EQ(gun->inputSteer, 0.0f);
    // The same for the barrel: the target is its own pivot, so normalising the direction without a
    // check would divide by zero.
    Aim(gun, gun->MainGun->position(), 5);
    const Quaternion q = gun->MainGun->rotation();
    // A NaN written into a rotation spreads to the children of the transform, so the components
    // are checked one by one.
    for (float v : {q.x, q.y, q.z, q.w}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(std::isfinite(gun->rigidBody->angularVelocity().y));
}

TEST_F(VehicleGunsTest, FiringKicksTheTurretBackAndEmptiesTheReloadImageWhichRefills) {
    DrivableTank* tank = Tank();
    GameObject* panel = GameObject::Create("TankPanel");
    auto* p = panel->AddComponent<TankControlPanel>();
    // The panel with its image, and the controller on the tank, are in place before TankGun runs
    // Init.
    p->ReloadIndicator = GameObject::Create("Reload")->AddComponent<platform::Image>();
    auto* controller = GameObject::Create("Controller")->AddComponent<VehicleController>();
    controller->engineEnabled = true;
    tank->controller = controller;
    TankGunController* gun = TankGun(tank);
    RangedWeapon* weapon = gun->tankWeapon.get();
    ASSERT_NE(weapon, nullptr);
    // The weapon hangs on the muzzle and so follows both the turn of the turret and the pitch of
    // the barrel.
    EXPECT_EQ(weapon->transform()->parent(), tank->MainGunOut.get());
    // Free to move, so the kick shows as the whole tank jolting back.
    auto* body = tank->GetComponent<platform::Rigidbody>();
    // Done after the gun is set up. A kinematic hull would absorb the kick, whereas a free one of
    // 500, the same mass as the turret, is dragged along through the hinge.
    body->set_isKinematic(false);
    body->set_useGravity(false);
    body->set_mass(500.0f);
    gun->FirekickForce = 5;
    Frame();
    // Kept from before the shot, because the kick may turn the turret and the velocities must be
    // measured against the direction it fired in.
    const Vector3 forward = gun->Tower->forward();
    // Fires by calling the attack event directly, which leaves out aiming and player input.
    gun->WeaponAttackEvent(weapon);
    EXPECT_TRUE(weapon->IsRecharging);
    Frame();
    EXPECT_LT(platform::Vector3::Dot(gun->rigidBody->velocity(), forward), -1.0f) << "kicked backwards";
    EXPECT_LT(platform::Vector3::Dot(body->velocity(), forward), -0.5f) << "and the tank with it";
    const float justFired = p->ReloadIndicator->fillAmount();
    EXPECT_LT(justFired, 0.1f);
    // Waits for half the recharge time. An even refill would gain about 0.5, so asking for more
    // than 0.2 leaves room for frame timing.
    Run(weapon->RechargeDelay * 0.5f);
    EXPECT_GT(p->ReloadIndicator->fillAmount(), justFired + 0.2f);
}

TEST_F(VehicleGunsTest, WithoutATankPanelInTheSceneTheGunStillWorks) {
    DrivableTank* tank = Tank();
    auto* controller = GameObject::Create("Controller")->AddComponent<VehicleController>();
    tank->controller = controller;
    TankGunController* gun = TankGun(tank);
    Run(0.2f);
    // The run before this gives the gun several updates with no indicator, so an error logged on a
    // missing panel would be counted here.
    EXPECT_EQ(log.Count(platform::LogType::Error), 0u);
    EXPECT_EQ(gun->shootIndicator.get(), nullptr);
    gun->DeInit();
    EXPECT_EQ(gun->tankWeapon.get(), nullptr);
    // -25 is the upper end of the barrel's range, so leaving the tank puts the barrel at its limit
    // and not at some middle angle.
    EXPECT_NEAR(Pitch(gun), -25.0f, 0.01f) << "the barrel is raised when the tank is left";
}

// ---- Helicopter ----

TEST_F(VehicleGunsTest, HelicopterRocketsLeaveFromTheLaunchPointsInTurn) {
    GameObject* go = GameObject::Create("Helicopter");
    go->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
    auto* heli = go->AddComponent<DrivableHelicopter>();
    // Creates two launch points, so index 0 is the left one at -1.5 and index 1 the right one at
    // 1.5.
    for (float x : {-1.5f, 1.5f}) {
        GameObject* point = GameObject::Create("RocketPoint");
        point->transform()->SetParent(go->transform(), false);
        point->transform()->set_localPosition(Vector3(x, 0, 1));
        heli->RocketsPoints.emplace_back(point->transform());
    }
    GameObject* minigunPoint = GameObject::Create("MinigunPoint");
    minigunPoint->transform()->SetParent(go->transform(), false);
    heli->MinigunPoint = minigunPoint->transform();
    auto* gun = GameObject::Create("HeliGun")->AddComponent<HelicopterGunController>();
    gun->LauncherPrefab = platform::SceneFile::FindTemplate("Weapons/Launcher");
    gun->MinigunPrefab = platform::SceneFile::FindTemplate("Weapons/Rifle");
    // Init needs the launch points, the minigun point and both templates: it creates the two
    // weapons and puts the launcher on point 0.
    gun->Init(heli, nullptr);
    RangedWeapon* launcher = gun->launcherInstance.get();
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(gun->minigunInstance.get(), nullptr);
    EXPECT_EQ(launcher->transform()->parent(), heli->RocketsPoints[0].get());
    std::vector<int> used;
    for (int shot = 0; shot < 3; ++shot) {
        // The index is noted before the event, because the event moves on to the next point. With
        // two points, three shots give 0, 1 and then 0 again.
        used.push_back(gun->currentLauncherPointIndex);
        gun->LauncherAttackEvent(launcher);
    }
    EXPECT_EQ(used, (std::vector<int>{0, 1, 0}));
    gun->DeInit();
    EXPECT_EQ(gun->launcherInstance.get(), nullptr);
    // The gun has dropped its own reference by now, so the pointer taken earlier is used to ask
    // the pool, which must no longer name a template for the launcher.
    EXPECT_EQ(pools->PrefabOf(launcher->gameObject()), nullptr);
}

// The helicopter remembers which of its guns fired last (a kill from its seat is that gun's) and
// forgets it once the guns go back.
TEST_F(VehicleGunsTest, TheHelicopterTellsWhichGunFiredLast) {
    GameObject* go = GameObject::Create("Helicopter");
    go->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
    auto* heli = go->AddComponent<DrivableHelicopter>();
    GameObject* point = GameObject::Create("RocketPoint");
    point->transform()->SetParent(go->transform(), false);
    // One launch point is enough here, since the test is about which weapon fired and not where
    // from.
    heli->RocketsPoints.emplace_back(point->transform());
    GameObject* minigunPoint = GameObject::Create("MinigunPoint");
    minigunPoint->transform()->SetParent(go->transform(), false);
    heli->MinigunPoint = minigunPoint->transform();
    GameObject* mount = GameObject::Create("HeliGun");
    auto* gun = mount->AddComponent<HelicopterGunController>();
    gun->LauncherPrefab = platform::SceneFile::FindTemplate("Weapons/Launcher");
    gun->MinigunPrefab = platform::SceneFile::FindTemplate("Weapons/Rifle");
    gun->Init(heli, nullptr);
    // The link from the helicopter to its gun mount is set by hand, and LastFiredGun is first
    // asked after that.
    heli->gunControllerLocal = mount;
    EXPECT_EQ(heli->LastFiredGun(), nullptr) << "nothing fired yet";
    // The event is called once for each weapon, so the second answer shows that a later shot
    // replaces the remembered one.
    gun->OverallWeaponAttackEvent(gun->minigunInstance.get());
    EXPECT_EQ(heli->LastFiredGun(), gun->minigunInstance.get());
    gun->OverallWeaponAttackEvent(gun->launcherInstance.get());
    EXPECT_EQ(heli->LastFiredGun(), gun->launcherInstance.get());
    gun->DeInit();
    EXPECT_EQ(heli->LastFiredGun(), nullptr);
}

TEST_F(VehicleGunsTest, AShotAimedBehindTheHelicopterGoesForward) {
    GameObject* go = GameObject::Create("Frame");
    go->transform()->set_rotation(Quaternion::Euler(0, 90, 0));  // nose along +x
    // With the nose along +x this points almost straight back, slightly up and slightly to the
    // side.
    const Vector3 behind = Vector3(-1, 0.2f, 0.1f).normalized();
    const Vector3 d = HelicopterGunController::LimitDirection(*go->transform(), behind, 45.0f, 70.0f);
    EXPECT_GT(d.x, 0.9f);
    // Only the heading is turned round: the height part, about 0.195 after normalising, must come
    // through unchanged so the shot keeps its slope.
    EXPECT_NEAR(d.y, behind.y, 1e-5f);
    const Vector3 ahead = Vector3(1, -0.1f, 0.3f).normalized();
    // This direction is about 17 degrees to the side and 5 degrees down, near enough to the nose
    // to be returned as it came.
    EXPECT_LT(Vector3::Distance(HelicopterGunController::LimitDirection(*go->transform(), ahead, 45.0f, 70.0f), ahead), 1e-5f);
}

// ---- Mech ----

struct MechCase {
    const char* name;
    // 0 is straight back, 90 is to the right and 180 is straight ahead; negative values go to the
    // left.
    float degreesFromBehind;  // towards the right
    float up;
    bool permitted;
};
// The check under test is a static function on plain vectors, so these cases need no scene and no
// fixture.
class MechDirections : public ::testing::TestWithParam<MechCase> {};

TEST_P(MechDirections, LasersFireOnlyWellBehindTheForwardAxisAndWithinTheSideAngle) {
    const MechCase& c = GetParam();
    const float a = c.degreesFromBehind * 3.14159265f / 180.0f;
    // Turns the angle into a direction: 0 gives (0, up, -1), 90 gives (1, up, 0) and 180 gives (0,
    // up, 1). It is not normalised, so the function also has to cope with longer vectors.
    const Vector3 direction(std::sin(a), c.up, -std::cos(a));
    EXPECT_EQ(Game::Mech::MechGunController::PermittedDirection(direction, Vector3::forward(), 25), c.permitted) << c.name;
}
// The side angle is 25 degrees, so -24 passes and 30 does not. The last case, 6 up for 1 back,
// climbs at about 80 degrees and is refused although it has no sideways part.
INSTANTIATE_TEST_SUITE_P(Directions, MechDirections,
                         ::testing::Values(MechCase{"straight behind", 0.0f, 0.0f, true}, MechCase{"20 to the side", 20.0f, 0.0f, true},
                                           MechCase{"-24 to the side", -24.0f, 0.0f, true}, MechCase{"30 to the side", 30.0f, 0.0f, false},
                                           MechCase{"sideways", 90.0f, 0.0f, false}, MechCase{"ahead", 180.0f, 0.0f, false},
                                           MechCase{"behind and steeply up", 0.0f, 6.0f, false}));

TEST(MechGuns, NoDirectionOrALongForwardAxisGivesAnAnswerNotANaN) {
    using Game::Mech::MechGunController;
    // A zero vector has no angle to compare, so the answer must be a plain refusal.
    EXPECT_FALSE(MechGunController::PermittedDirection(Vector3::zero(), Vector3::forward(), 25));
    // A forward axis a rounding step longer than one puts the sine past 1.
    EXPECT_FALSE(MechGunController::PermittedDirection(Vector3(-1, 0, -0.05f), Vector3(0.3f, 0, 1.0000003f), 25));
    // The same slightly long axis must not refuse a shot straight back, which is the clearest
    // permitted case.
    EXPECT_TRUE(MechGunController::PermittedDirection(Vector3(0.0f, 0.0f, -1.0f), Vector3(0, 0, 1.0000003f), 25));
    GameObject* go = GameObject::Create("MechGun");
    auto* gun = go->AddComponent<MechGunController>();
    EXPECT_TRUE(gun->DirectionPermittedForShooting(Vector3::forward())) << "unlimited";
    // A plain TEST has no fixture to tidy up after it, so the object is destroyed here and cannot
    // leak into later tests.
    platform::Object::DestroyImmediate(go);
}

TEST(MechGuns, RayHitsSortNearestFirst) {
    std::vector<platform::RaycastHit> hits(4);
    // The distance 1.5 appears twice on purpose, to cover ties in both the sort and Compare.
    const float d[] = {7.0f, 1.5f, 3.0f, 1.5f};
    for (size_t i = 0; i < hits.size(); ++i) hits[i].set_distance(d[i]);
    // The comparer serves here as a less-than test. std::sort requires that to be false for equal
    // distances, otherwise its behaviour is undefined.
    std::sort(hits.begin(), hits.end(), Game::Mech::RayHitComparer());
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance(), hits[i].distance());
    Game::Mech::RayHitComparer cmp;
    // After sorting the distances are 1.5, 1.5, 3 and 7, so the first against the last gives -1,
    // the reverse gives 1, and the two equal ones give 0.
    EXPECT_EQ(cmp.Compare(hits[0], hits[3]), -1);
    EXPECT_EQ(cmp.Compare(hits[3], hits[0]), 1);
    EXPECT_EQ(cmp.Compare(hits[0], hits[1]), 0);
}

}  // namespace

// An AI tank fires only at a target under 15 m away and within 35 degrees of its gun's forward axis.
TEST(AutoPilotGunCone, FiresOnlyCloseAndAhead) {
    struct Case {
        Vector3 target;
        bool fires;
    };
    const Vector3 forward(0.0f, 0.0f, 1.0f);
    // At 10 from the gun the distance always passes, so in the two cases that use it the angle
    // alone decides.
    const float r = 10.0f;
    // The limit of 35 degrees is about 0.611 radians, and the angles 0.59 and 0.63 lie just on
    // either side of it. The target at -5 is close enough but behind the gun, so it is refused.
    const Case cases[] = {
        {Vector3(0.0f, 0.0f, 14.9f), true},
        {Vector3(0.0f, 0.0f, 15.1f), false},
        {Vector3(r * std::sin(0.59f), 0.0f, r * std::cos(0.59f)), true},    // about 33.8 degrees
        {Vector3(r * std::sin(0.63f), 0.0f, r * std::cos(0.63f)), false},   // about 36.1 degrees
        {Vector3(0.0f, 0.0f, -5.0f), false},
        {Vector3(0.0f, 0.0f, 0.0f), true},  // on the gun: no direction, the distance decides
    };
    // The gun stands at the origin, so the target's coordinates are also its offset from the gun.
    for (const Case& c : cases)
        EXPECT_EQ(AutoPilotGunController::InFiringCone(Vector3::zero(), forward, c.target), c.fires)
            << c.target.x << " " << c.target.z;
}
