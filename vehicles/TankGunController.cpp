/*
 * Takes a launcher from the pool, mounts it at the barrel's mouth and moves the turret and barrel
 * that carry it. Init has to run first: the player's Update and FixedUpdate do nothing while
 * tankWeapon is null, the engine is off or time runs at a tenth of normal speed or less. Update
 * fills the reload indicator and passes the fire button to the weapon, which reports back through
 * the WeaponAttackEvent bound in Init. FixedUpdate finds the aim point and hands it to MoveBarrel.
 * DeInit returns the launcher and clears tankWeapon, which idles both loops until the next Init.
 */
#include "vehicles/TankGunController.h"

#include <cmath>

#include "foundation/PointSoundManager.h"
#include "foundation/PoolManager.h"
#include "platform/core/Exception.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/VehicleController.h"
#include "weapons/RangedWeapon.h"
#include "weapons/TargetManager.h"
#include "vehicles/VehicleInput.h"
#include "weapons/WeaponManager.h"

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace Game::Vehicle {

// ---- Shared ----

void TankGunBase::Init(DrivableTank* tank, HitEntity* driver) {
    if (!tank) return;
    currTankController = tank->controller.get();
    Tower = tank->Tower;
    MainGun = tank->MainGun;
    MainGunOut = tank->MainGunOut;
    PoolManager* pool = PoolManager::InstanceOrNull();
    // The launcher sits under MainGunOut with no offset or turn of its own, so it follows the
    // barrel and its forward is the firing direction that Update passes to Attack.
    if (pool && LauncherPrefab && MainGunOut) {
        platform::GameObject* copy = pool->GetFromPool(LauncherPrefab.get());
        if (copy) {
            copy->transform()->SetParent(MainGunOut.get());
            copy->transform()->set_localPosition(Vector3::zero());
            copy->transform()->set_localRotation(Quaternion::identity());
            tankWeapon = copy->GetComponent<RangedWeapon>();
        }
    }
    if (RangedWeapon* w = tankWeapon.get()) {
        w->Init();
        w->SetWeaponOwner(driver);
        w->PerformAttackEvent = Weapon::AttackEvent::Bind(this, &TankGunBase::WeaponAttackEvent);
    }
    rigidBody = Tower ? Tower->GetComponent<platform::Rigidbody>() : nullptr;
    if (platform::Rigidbody* rb = rigidBody.get()) rb->set_maxAngularVelocity(MaximumAngularVelocity);
    joint = Tower ? Tower->GetComponent<platform::HingeJoint>() : nullptr;
    JointConfiguration();
}

void TankGunBase::JointConfiguration() {
    platform::HingeJoint* hinge = joint.get();
    if (!hinge) return;
    if (UseLimitsForRotation) {
        // The limits are read first and written back whole, so their other fields keep their
        // values. With MaximumRotaitonLimit at 160 the turret swings from -160 to 160 degrees and
        // cannot cross the 40 degrees behind.
        jointRotationLimit = hinge->limits();
        jointRotationLimit.min = static_cast<float>(-MaximumRotaitonLimit);
        jointRotationLimit.max = static_cast<float>(MaximumRotaitonLimit);
        hinge->set_limits(jointRotationLimit);
        hinge->set_useLimits(true);
    } else {
        hinge->set_useLimits(false);
    }
}

bool TankGunBase::EngineOn() const {
    const VehicleController* c = currTankController.get();
    return c && c->engineEnabled;
}

void TankGunBase::MoveBarrel(const Vector3& target) {
    Transform* tower = Tower.get();
    if (!tower) return;
    // In the turret's own space x is the sideways part, so x over length lies between -1 and 1 and
    // its sign tells the side. A target 3 to the right and 4 ahead gives 3 / 5 = 0.6, and with
    // RotationTorque 100 a torque of 60. The push fades as the turret comes into line.
    const Vector3 p = tower->InverseTransformPoint(target);
    const float length = p.magnitude();
    // A target on the turret's own centre gives no side to turn to.
    inputSteer = length > 1e-6f ? p.x / length : 0.0f;
    if (platform::Rigidbody* rb = rigidBody.get()) {
        const float torque = std::fabs(inputSteer) * static_cast<float>(inputSteer > 0.0f ? RotationTorque : -RotationTorque);
        rb->AddTorque(tower->up() * torque);
    }
    Transform* barrel = MainGun.get();
    if (!barrel) return;
    const Vector3 toTarget = target - barrel->position();
    if (toTarget.sqrMagnitude() > 1e-10f) {
        const Quaternion look = Quaternion::LookRotation(toTarget);
        barrel->set_rotation(Quaternion::Slerp(barrel->rotation(), look, platform::Time::deltaTime() * static_cast<float>(MainGunSlerpSpeed)));
    }
    // Pitch only, within the limits: down to MinElevationLimit, up to MaxElevationLimit.
    const float x = barrel->localEulerAngles().x;
    // Euler angles come back as 0 to 360, and positive x tips the barrel down. So 14 is cut to
    // MinElevationLimit 10, while 330 means 30 up: 330 - 360 = -30, cut to -25 by
    // MaxElevationLimit. Zero for y and z drops the yaw the Slerp brought in, since turning
    // sideways is the turret's job.
    if (x > 0.0f && x < 180.0f) {
        barrel->set_localRotation(Quaternion::Euler(std::min(x, MinElevationLimit), 0.0f, 0.0f));
    } else if (x > 180.0f && x < 360.0f) {
        barrel->set_localRotation(Quaternion::Euler(std::max(x - 360.0f, -MaxElevationLimit), 0.0f, 0.0f));
    }
}

void TankGunBase::WeaponAttackEvent(Weapon* weapon) {
    auto* gun = dynamic_cast<RangedWeapon*>(weapon);
    if (!gun) return;
    lastFired = gun;
    const Vector3 at = gun->transform()->position();
    if (PointSoundManager* sounds = PointSoundManager::Instance())
        if (gun->SoundAttack) sounds->PlaySoundAtPoint(at, gun->SoundAttack, 1.0f);
    if (WeaponManager* fx = WeaponManager::Instance()) fx->StartShootSFX(gun->transform(), gun->ShotSfx);
    // VelocityChange ignores the body's mass, so FirekickForce acts as a change of speed. Tower is
    // used without a check because Init takes rigidBody from it.
    if (platform::Rigidbody* rb = rigidBody.get()) rb->AddForce(Tower->forward() * static_cast<float>(-FirekickForce), platform::ForceMode::VelocityChange);
    gun->RechargeCall();
}

void TankGunBase::DeInit() {
    RangedWeapon* w = tankWeapon.get();
    if (w) w->DeInit();
    if (Transform* barrel = MainGun.get()) {
        Vector3 e = barrel->eulerAngles();
        e.x = -MaxElevationLimit;
        barrel->set_eulerAngles(e);
    }
    // The weapon's own DeInit has run by now. Both links are dropped afterwards, so this gun
    // cannot go on firing a launcher that the pool may hand out again.
    if (w)
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(w->gameObject());
    tankWeapon = nullptr;
    lastFired = nullptr;
}

// ---- The player's tank ----

void TankGunController::Update() {
    RangedWeapon* w = tankWeapon.get();
    if (!w || !EngineOn() || platform::Time::timeScale() <= 0.1f) return;
    if (!indicatorLookedUp) {
        // Set before the lookup, so a failed one is not repeated every frame.
        indicatorLookedUp = true;
        // A scene without the tank's panel (no interface) has nothing to fill.
        try {
            shootIndicator = TankControlPanel::Instance()->ReloadIndicator;
        } catch (const platform::Exception&) {
            shootIndicator = nullptr;
        }
    }
    if (platform::Image* image = shootIndicator.get()) image->set_fillAmount(w->GetRechargeStatus());
    if (DrivingButton(ShootStateName)) w->Attack(w->WeaponOwner(), w->transform()->forward());
}

void TankGunController::FixedUpdate() {
    RangedWeapon* w = tankWeapon.get();
    if (!w || !EngineOn() || platform::Time::timeScale() <= 0.1f) return;
    TargetManager* aim = TargetManager::Instance();
    if (!aim) return;
    Vector3 direction;
    const CastResult& hit =
        aim->ShootFromCamera(w->WeaponOwner(), w->ScatterVector(), direction, w->AttackDistance, w->Muzzle.get(), w->IgnoreMuzzleDirection, false);
    MoveBarrel(hit.HitPosition);
}

}  // namespace Game::Vehicle
