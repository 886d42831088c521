/*
 * Arms a helicopter with a minigun and a launcher from the pool and fires them from the driver's
 * buttons. Init mounts the weapons and binds their events. FixedUpdate fills the reload image and
 * sends held buttons to ShootFromWeapon, which takes the aim from the camera and limits it
 * relative to the craft. The weapons call back through the bound events, where sound, minigun
 * damage and the change of launch point are handled. DeInit has to follow Init so that the weapons
 * go back to the pool.
 */
#include "vehicles/HelicopterGunController.h"

#include <algorithm>
#include <cmath>

#include "foundation/PoolManager.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/HitEntity.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/HelicopterControlPanel.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/RangedWeapon.h"
#include "vehicles/VehicleInput.h"
#include "weapons/TargetManager.h"

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace Game::Vehicle {

// Gives null when the pool, the prefab or the mount point is missing, or when the copy has no
// RangedWeapon; Init then leaves that weapon out and the other can still work.
RangedWeapon* HelicopterGunController::TakeWeapon(platform::GameObject* prefab, Transform* at, HitEntity* driver) {
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool || !prefab || !at) return nullptr;
    platform::GameObject* copy = pool->GetFromPool(prefab, at->position(), at->rotation());
    auto* weapon = copy ? copy->GetComponent<RangedWeapon>() : nullptr;
    if (!weapon) return nullptr;
    copy->transform()->SetParent(at);
    // Set after the parenting, because zero here means exactly on the mount point.
    copy->transform()->set_localPosition(Vector3::zero());
    copy->transform()->set_localRotation(Quaternion::identity());
    weapon->Muzzle = at;
    weapon->Init();
    weapon->SetWeaponOwner(driver);
    weapon->SetScatterCalculateFromMuzzle();
    return weapon;
}

void HelicopterGunController::Init(DrivableHelicopter* helicopter, HitEntity* driver) {
    if (!helicopter) return;
    currentHelicopter = helicopter;
    launcherPoints = helicopter->RocketsPoints;
    currentLauncherPointIndex = 0;
    helicopterController = helicopter->controller.get();
    vehStatus = helicopter->GetVehicleStatus();
    if (RangedWeapon* minigun = TakeWeapon(MinigunPrefab.get(), helicopter->MinigunPoint.get(), driver)) {
        minigun->InflictDamageEvent = Weapon::DamageEvent::Bind(this, &HelicopterGunController::InflictDamageEvent);
        minigun->PerformAttackEvent = Weapon::AttackEvent::Bind(this, &HelicopterGunController::OverallWeaponAttackEvent);
        minigunInstance = minigun;
    }
    Transform* first = launcherPoints.empty() ? nullptr : launcherPoints[0].get();
    if (RangedWeapon* launcher = TakeWeapon(LauncherPrefab.get(), first, driver)) {
        // No damage handler is bound here, unlike for the minigun; the attack event takes its own
        // route so that it can also move on to the next launch point.
        launcher->PerformAttackEvent = Weapon::AttackEvent::Bind(this, &HelicopterGunController::LauncherAttackEvent);
        launcherInstance = launcher;
    }
}

void HelicopterGunController::FixedUpdate() {
    VehicleController* controller = helicopterController.get();
    DrivableHelicopter* helicopter = currentHelicopter.get();
    // Neither firing nor the reload image runs until the controller is initialized and the craft
    // is off the ground.
    if (!controller || !controller->IsInitialized || !helicopter || helicopter->IsGrounded()) return;
    RangedWeapon* launcher = launcherInstance.get();
    if (!indicatorLookedUp) {
        // Set whether or not a panel is found, so the lookup is not repeated every step.
        indicatorLookedUp = true;
        // A scene without the helicopter's panel has no reload image to fill.
        if (::HelicopterControlPanel* panel = ::HelicopterControlPanel::Instance()) shootIndicator = panel->ReloadIndicator;
    }
    if (platform::Image* image = shootIndicator.get())
        if (launcher) image->set_fillAmount(launcher->GetRechargeStatus());
    if (DrivingButton(MinigunShootStateName))
        if (RangedWeapon* minigun = minigunInstance.get()) ShootFromWeapon(minigun, MinigunXMaxAngle, MinigunYMaxAngle);
    if (DrivingButton(LauncherShootStateName) && launcher && !launcherPoints.empty()) {
        currentLauncherPointIndex = std::clamp(currentLauncherPointIndex, 0, static_cast<int>(launcherPoints.size()) - 1);
        // The muzzle is moved before the shot because ShootFromWeapon passes it to the aiming
        // call.
        launcher->Muzzle = launcherPoints[static_cast<size_t>(currentLauncherPointIndex)];
        ShootFromWeapon(launcher, LauncherXMaxAngle, LauncherYMaxAngle);
    }
}

Vector3 HelicopterGunController::LimitDirection(const Transform& frame, const Vector3& direction, float xMax, float yMax) {
    Vector3 local = frame.InverseTransformDirection(direction);
    // The limits apply to the components of the direction, not to degrees, and the result is not
    // normalized again. With xMax 0.5, a local (0.8, 0, -0.6) becomes (0.5, 0, 0.6): the side part
    // is cut and an aim to the rear is mirrored to the front.
    local.x = std::clamp(local.x, -xMax, xMax);
    local.y = std::clamp(local.y, -yMax, yMax);
    local.z = std::fabs(local.z);
    return frame.TransformDirection(local);
}

void HelicopterGunController::ShootFromWeapon(RangedWeapon* weapon, float xMaxAngle, float yMaxAngle) {
    TargetManager* aim = TargetManager::Instance();
    DrivableHelicopter* helicopter = currentHelicopter.get();
    if (!weapon || !aim || !helicopter) return;
    Vector3 direction;
    aim->ShootFromCamera(weapon->WeaponOwner(), weapon->ScatterVector(), direction, weapon->AttackDistance, weapon->Muzzle.get(),
                         weapon->IgnoreMuzzleDirection, false);
    weapon->Attack(helicopter->CurrentDriver.get(), LimitDirection(*helicopter->transform(), direction, xMaxAngle, yMaxAngle));
}

void HelicopterGunController::LauncherAttackEvent(Weapon* weapon) {
    // The rockets leave from the launch points in turn.
    ++currentLauncherPointIndex;
    if (currentLauncherPointIndex >= static_cast<int>(launcherPoints.size())) currentLauncherPointIndex = 0;
    OverallWeaponAttackEvent(weapon);
}

void HelicopterGunController::InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const Vector3& hitPos,
                                                 const Vector3& hitVector, float defenceReduction) {
    if (weapon && victim) victim->OnHit(DamageType::Bullet, owner, weapon->Damage, hitPos, hitVector, defenceReduction);
}

void HelicopterGunController::OverallWeaponAttackEvent(Weapon* weapon) {
    if (!weapon) return;
    lastFired = weapon;
    weapon->PlayAttackSound(audioSource.get());
}

void HelicopterGunController::DeInit() {
    PoolManager* pool = PoolManager::InstanceOrNull();
    for (RangedWeapon* w : {minigunInstance.get(), launcherInstance.get()}) {
        if (!w) continue;
        // Each weapon is shut down before its return, since a pooled object may be handed out
        // again.
        w->DeInit();
        if (pool) pool->ReturnToPool(w->gameObject());
    }
    // With the references cleared, a second call finds nothing to return and FixedUpdate has
    // nothing to fire.
    minigunInstance = nullptr;
    launcherInstance = nullptr;
    lastFired = nullptr;
}

}  // namespace Game::Vehicle
