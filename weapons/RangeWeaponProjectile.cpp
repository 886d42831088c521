/*
 * Turns a trigger pull into a pooled projectile at the muzzle instead of an instant hit. An attack
 * first passes PrepareAttack, inherited from the ranged weapon, which refuses the shot or spends a
 * round. Plain attacks then push the copy's rigid body once and leave the flight to physics, while
 * homing attacks give it a goal and add no push. The player's shot alarm comes last, once a
 * projectile is out or has burst at the muzzle.
 */
#include "weapons/RangeWeaponProjectile.h"

#include "foundation/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "weapons/Explosion.h"
#include "weapons/Projectile.h"
#include "weapons/TargetManager.h"

using platform::Vector3;

Vector3 RangeWeaponProjectile::BaseVelocity() const { return BaseRigidbody ? BaseRigidbody->velocity() : Vector3::zero(); }

// Gives null when the template lacks a T, so a homing attack with a ballistic template launches
// nothing.
template <class T>
T* RangeWeaponProjectile::LaunchAtMuzzle() {
    if (!Muzzle || !Projectile || !Projectile->GetComponent<T>()) return nullptr;
    T* p = PoolManager::Instance()->GetFromPool<T>(Projectile->GetComponent<T>(), Muzzle->position(), Muzzle->rotation());
    // A flight that meets nothing ends at the weapon's reach.
    if (p) p->MaxFlightDistance = AttackDistance;
    return p;
}

void RangeWeaponProjectile::Attack(HitEntity* owner) {
    platform::Debug::Log("Not Prepared___1");
    if (!PrepareAttack()) return;
    TargetManager* tm = TargetManager::Instance();
    if (!tm || !Muzzle) return;
    const Vector3 baseVelocity = BaseVelocity();
    Vector3 direction;
    const CastResult& cast = tm->ShootFromCamera(owner, ScatterVector(), direction, AttackDistance, Muzzle.get(), IgnoreMuzzleDirection, true);
    platform::Camera* cam = tm->Camera.get();
    const Vector3 camPos = cam ? cam->transform()->position() : Muzzle->position();
    // With nothing under the crosshair, a point 100 units out from the camera stands in as the
    // goal, so the path from the muzzle still converges on the crosshair line.
    const Vector3 target = cast.TargetObject ? cast.HitPosition : camPos + direction * 100.0f;
    HitEntity* hitEntity = cast.HitEntity.get();
    if (cast.RayLength < PointBlankDistance) {
        // Something is right at the muzzle: no flight, the burst happens there.
        ::Projectile* templ = Projectile ? Projectile->GetComponent<::Projectile>() : nullptr;
        if (!templ) return;
        // No copy exists in this branch, so damage, range and force are read from the template
        // itself.
        if (hitEntity) {
            platform::Debug::Log(hitEntity->gameObject()->name());
            hitEntity->OnHit(templ->HitDamageType, WeaponOwner(), templ->ProjectileDamage, target, direction, 0.0f);
        }
        if (templ->ExplosionPrefab) {
            auto* blast = PoolManager::Instance()->GetFromPool<Game::Weapons::Explosion>(
                templ->ExplosionPrefab->GetComponent<Game::Weapons::Explosion>(), target, platform::Quaternion::identity());
            if (blast) blast->Init(WeaponOwner(), templ->ExplosionDamage, templ->ExplosionRange, templ->ExplosionForce);
        }
    } else if (::Projectile* p = LaunchAtMuzzle<::Projectile>()) {
        Vector3 aim = target - Muzzle->position();
        // The camera ray can hit something behind the muzzle plane; the shot then follows the cast
        // direction instead of flying backwards.
        if (Vector3::Dot(aim, Muzzle->forward()) < 0.0f) aim = direction;
        aim = aim.normalized();
        // The upward bias is added after normalising, so it also adds speed: a level aim with
        // CurveRate 0.2 and rate 50 gives 50 forward and 10 up.
        if (auto* rb = p->GetComponent<platform::Rigidbody>())
            rb->AddForce(baseVelocity + (aim + Vector3::up() * CurveRate) * ProjectileSpeedRate, platform::ForceMode::VelocityChange);
        p->Init(WeaponOwner(), -1.0f, Damage, WeaponDamageType, DefenceIgnorence);
    } else {
        return;
    }
    ShootAlarm(nullptr);
}

void RangeWeaponProjectile::Attack(HitEntity*, const Vector3& direction) {
    if (!PrepareAttack()) return;
    ::Projectile* p = LaunchAtMuzzle<::Projectile>();
    if (!p) return;
    if (auto* rb = p->GetComponent<platform::Rigidbody>())
        rb->AddForce(BaseVelocity() + (direction.normalized() + Vector3::up() * CurveRate) * ProjectileSpeedRate,
                     platform::ForceMode::VelocityChange);
    p->Init(WeaponOwner(), -1.0f, Damage, WeaponDamageType, DefenceIgnorence);
    platform::Debug::Log("Prepared___1");
    ShootAlarm(nullptr);
}

// Adds no launch velocity, neither the weapon's nor the vehicle's: the projectile moves itself
// towards the point.
void RangeWeaponProjectile::HomingAttack(HitEntity*, const Vector3& targetPosition) {
    if (!PrepareAttack()) return;
    HomingProjectile* p = LaunchAtMuzzle<HomingProjectile>();
    if (!p) return;
    p->Init(targetPosition, WeaponOwner(), -1.0f, Damage, WeaponDamageType, DefenceIgnorence);
    platform::Debug::Log("Prepared___2");
    ShootAlarm(nullptr);
}

void RangeWeaponProjectile::HomingAttack(HitEntity* owner, HitEntity* target) {
    if (!PrepareAttack()) return;
    // Never at itself (the shot is spent all the same).
    if (target == owner) return;
    HomingProjectile* p = LaunchAtMuzzle<HomingProjectile>();
    if (!p) return;
    p->Init(target, WeaponOwner(), -1.0f, Damage, WeaponDamageType, DefenceIgnorence);
    ShootAlarm(target);
}
