/*
 * Arms the mech with pooled weapons and fires them where the crosshair points. Init mounts a
 * launcher and up to two lasers, makes the vehicle's driver their owner and binds their events to
 * this class. Update turns the buttons into shots: TargetManager supplies a direction or a hit,
 * the weapon's Attack is called, and the bound events come back here for sound, effects, recharge,
 * damage and `lastFired`. DeInit hands the weapons back and clears the references that the
 * shooting methods test, so it ends what Init began.
 */
#include "vehicles/MechGunController.h"

#include <algorithm>
#include <cmath>

#include "camera/VehicleControlPanels.h"
#include "foundation/PointSoundManager.h"
#include "foundation/PoolManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "player/HitEntity.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/Projectile.h"
#include "weapons/RangeWeaponProjectile.h"
#include "weapons/TargetManager.h"
#include "vehicles/VehicleInput.h"
#include "weapons/WeaponManager.h"

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace Game::Mech {

namespace {

// Gives null when the pool, the prefab, the mount or the wanted component is missing, and callers
// skip that weapon. The local pose is zeroed after parenting so that the weapon sits exactly on
// its mount and moves with it.
template <class W>
W* Take(platform::GameObject* prefab, Transform* parent) {
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool || !prefab || !parent) return nullptr;
    platform::GameObject* copy = pool->GetFromPool(prefab, parent->position(), parent->rotation());
    W* weapon = copy ? copy->GetComponent<W>() : nullptr;
    if (!weapon) return nullptr;
    copy->transform()->SetParent(parent);
    copy->transform()->set_localPosition(Vector3::zero());
    copy->transform()->set_localRotation(Quaternion::identity());
    return weapon;
}

}  // namespace

// Looked up at each use instead of being stored, so a shot is credited to whoever the vehicle
// status names as driver at that moment.
HitEntity* MechGunController::Driver() const {
    const Game::Vehicle::VehicleStatus* s = vehStatus.get();
    return s ? s->GetVehicleDriver() : nullptr;
}

void MechGunController::Init(Game::Vehicle::DrivableMech* mech, HitEntity*) {
    if (!mech) return;
    currentMech = mech;
    vehStatus = mech->GetVehicleStatus();
    // A scene without the mech's panel has no reload image to fill.
    try {
        RechargeIndicator = MechControlPanel::Instance()->ReloadIndicator;
    } catch (const platform::Exception&) {
        RechargeIndicator = nullptr;
    }
    Transform* launchPoint = mech->LauncherPoint1.get();
    // The launcher hangs on the launch point's parent, while the launch point itself becomes its
    // muzzle. With no launch point the mount is null and the mech goes without a launcher.
    if (auto* launcher = Take<RangeWeaponProjectile>(LauncherPrefab.get(), launchPoint ? launchPoint->parent() : nullptr)) {
        launcher->Muzzle = launchPoint;
        launcher->Init();
        launcher->SetWeaponOwner(Driver());
        launcher->PerformAttackEvent = Weapon::AttackEvent::Bind(this, &MechGunController::WeaponAttackEvent);
        rangeWeaponProjectile = launcher;
    }
    // Each laser has its own mount, so a missing point costs that laser alone and the other still
    // works.
    Transform* points[] = {mech->LasergunPoint1.get(), mech->LasergunPoint2.get()};
    for (int i = 0; i < 2; ++i) {
        auto* laser = Take<RangedWeapon>(RangedWeaponPrefab.get(), points[i]);
        if (!laser) continue;
        laser->Init();
        laser->SetWeaponOwner(Driver());
        laser->InflictDamageEvent = Weapon::DamageEvent::Bind(this, &MechGunController::InflictDamageEvent);
        // Only the first laser plays the firing sound.
        if (i == 0) laser->PerformAttackEvent = Weapon::AttackEvent::Bind(this, &MechGunController::OverallWeaponAttackEvent);
        laser->SetScatterCalculateFromMuzzle();
        (i == 0 ? rangedWeapon1 : rangedWeapon2) = laser;
    }
}

void MechGunController::Update() {
    if (!currentMech) return;
    if (DebugLog) platform::Debug::Log("Shooting");
    // There is no timer here: Attack is requested in each frame that the button reads as pressed.
    // The two buttons are independent, so both kinds of weapon can be asked to fire in one frame.
    if (Game::Vehicle::DrivingButton(SecondWeaponShootStateName)) {
        if (DebugLog) platform::Debug::Log("Fire 2");
        ShootFromRangeWeaponProjectile();
    }
    if (Game::Vehicle::DrivingButton(FirstWeaponShootStateName)) {
        if (DebugLog) platform::Debug::Log("Fire 1");
        ShootFromRangedWeapons();
    }
    if (platform::Image* image = RechargeIndicator.get())
        if (RangeWeaponProjectile* launcher = rangeWeaponProjectile.get()) image->set_fillAmount(launcher->GetRechargeStatus());
}

// One cast serves both kinds of projectile. A homing one uses what the crosshair hit, the entity
// or else the point, and a plain one uses the `direction` that the call fills in. The limit on
// shot directions is not applied to the launcher.
void MechGunController::ShootFromRangeWeaponProjectile() {
    RangeWeaponProjectile* launcher = rangeWeaponProjectile.get();
    TargetManager* aim = TargetManager::Instance();
    if (!launcher || !aim) return;
    platform::GameObject* projectile = launcher->Projectile.get();
    const bool homing = projectile && projectile->GetComponent<HomingProjectile>();
    Vector3 direction;
    const CastResult& hit =
        aim->ShootFromCamera(Driver(), launcher->ScatterVector(), direction, launcher->AttackDistance, launcher->Muzzle.get(), launcher->IgnoreMuzzleDirection, false);
    if (homing) HomingMissileLaunch(hit.HitEntity, hit.HitPosition);
    else launcher->Attack(Driver(), direction);
}

void MechGunController::HomingMissileLaunch(HitEntity* target, const Vector3& targetPosition) {
    RangeWeaponProjectile* launcher = rangeWeaponProjectile.get();
    if (!launcher) return;
    if (target) launcher->HomingAttack(Driver(), target);
    else launcher->HomingAttack(Driver(), targetPosition);
}

void MechGunController::ShootFromRangedWeapons() {
    if (DebugLog) platform::Debug::Log("Shoot From Ranged Weapons");
    TargetManager* aim = TargetManager::Instance();
    if (!aim) return;
    RangedWeapon* lasers[] = {rangedWeapon1.get(), rangedWeapon2.get()};
    Vector3 directions[2];
    // Both directions are worked out before either laser fires, so nothing the first shot changes
    // can alter the aim of the second.
    for (int i = 0; i < 2; ++i)
        if (RangedWeapon* laser = lasers[i])
            aim->ShootFromCamera(Driver(), laser->ScatterVector(), directions[i], laser->AttackDistance, laser->Muzzle.get(), laser->IgnoreMuzzleDirection,
                                 false);
    for (int i = 0; i < 2; ++i) {
        RangedWeapon* laser = lasers[i];
        // Each laser is judged by its own direction, so near the edge of the permitted angle one
        // may fire while the other stays silent.
        if (!laser || !DirectionPermittedForShooting(directions[i])) continue;
        if (DebugLog) platform::Debug::Log(i == 0 ? "Shoot Dir Vector" : "Shoot Dir Vector2");
        laser->Attack(Driver(), directions[i]);
    }
}

// The animation controller asks this too, with the view direction, before it takes the shoot pose.
// With the limit on but no mech set, the answer is no.
bool MechGunController::DirectionPermittedForShooting(const Vector3& direction) const {
    if (!LimitedShotDirections) return true;
    const Game::Vehicle::DrivableMech* mech = currentMech.get();
    return mech && PermittedDirection(direction, mech->transform()->forward(), PermittedAngleForShooting);
}

// Allows directions towards the rear of `f`, which is taken to be level and of unit length. With f
// = (0, 0, 1) and a limit of 25, (0, 0, -1) passes with a side angle of 0, (0.34, 0, -0.94) passes
// at about 20 degrees, and (0.5, 0, -0.87) fails at 30.
bool MechGunController::PermittedDirection(const Vector3& direction, const Vector3& f, int permittedAngle) {
    const double length = std::sqrt(static_cast<double>(direction.x) * direction.x + static_cast<double>(direction.y) * direction.y +
                                    static_cast<double>(direction.z) * direction.z);
    double nx = 0.0, ny = 0.0, nz = 0.0;
    // A direction too short to normalise stays zero; its dot product of 0 is then above -0.2 and
    // it is refused, with no division by zero.
    if (length >= 0.00001) nx = direction.x / length, ny = direction.y / length, nz = direction.z / length;
    const double dot = nx * f.x + ny * f.y + nz * f.z;
    if (dot > -0.2) return false;
    // Rounding can put the sine a hair past 1, where asin gives no angle at all.
    const double sine = std::clamp(nz * f.x - nx * f.z, -1.0, 1.0);
    // The sine is the vertical part of the cross product, so it measures sideways deviation. A
    // steep direction has short level parts and may swing further out: (0.3, 0.9, -0.3) is 45
    // degrees off in plan but counts as about 17.
    const double side = std::asin(sine) * 180.0 / 3.14159265358979323846;
    return std::fabs(side) <= static_cast<double>(permittedAngle);
}

// Bound to the launcher. It plays the shot at a point in the world, not through `audioSource` as
// the laser does, and then calls for the recharge.
void MechGunController::WeaponAttackEvent(Weapon* weapon) {
    auto* launcher = dynamic_cast<RangedWeapon*>(weapon);
    if (!launcher) return;
    lastFired = launcher;
    if (PointSoundManager* sounds = PointSoundManager::Instance())
        if (launcher->SoundAttack) sounds->PlaySoundAtPoint(launcher->transform()->position(), launcher->SoundAttack, 1.0f);
    if (WeaponManager* fx = WeaponManager::Instance()) fx->StartShootSFX(launcher->transform(), launcher->ShotSfx);
    launcher->RechargeCall();
}

void MechGunController::OverallWeaponAttackEvent(Weapon* weapon) {
    if (!weapon) return;
    lastFired = weapon;
    weapon->PlayAttackSound(audioSource.get());
}

// The damage is the weapon's own and counts as a bullet hit; the bound event does nothing when the
// weapon or the victim is gone.
void MechGunController::InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const Vector3& hitPos, const Vector3& hitVector,
                                           float defenceReduction) {
    if (weapon && victim) victim->OnHit(DamageType::Bullet, owner, weapon->Damage, hitPos, hitVector, defenceReduction);
}

void MechGunController::DeInit() {
    PoolManager* pool = PoolManager::InstanceOrNull();
    RangedWeapon* weapons[] = {rangeWeaponProjectile.get(), rangedWeapon1.get(), rangedWeapon2.get()};
    for (RangedWeapon* w : weapons) {
        if (!w) continue;
        // The weapon is shut down before the pool gets it, because from then on it may be handed
        // to another user.
        w->DeInit();
        if (pool) pool->ReturnToPool(w->gameObject());
    }
    // The objects now belong to the pool. A reference kept here could fire or credit a weapon that
    // someone else has taken.
    rangeWeaponProjectile = nullptr;
    rangedWeapon1 = nullptr;
    rangedWeapon2 = nullptr;
    lastFired = nullptr;
}

}  // namespace Game::Mech
