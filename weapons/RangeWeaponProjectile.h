#pragma once
// Launchers (rocket and grenade launchers, tank, helicopter and mech guns): ranged weapons that fire
// pooled physical projectiles instead of hit-scan rays.
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Ref.h"
#include "weapons/RangedWeapon.h"

class RangeWeaponProjectile : public RangedWeapon {
public:
    // Closer than this to the shot origin, the projectile bursts at once where the crosshair points.
    static constexpr float PointBlankDistance = 1.0f;

    int MinDistanceForShoot = 0;
    platform::Ref<platform::GameObject> Projectile;
    float ProjectileSpeedRate = 50.0f;
    // Upward bias of the launch direction; 0 = straight.
    float CurveRate = 0.0f;
    // The carrying vehicle's body, whose velocity each launch takes along.
    platform::Ref<platform::Rigidbody> BaseRigidbody;

    void Attack(HitEntity* owner) override;
    void Attack(HitEntity* owner, const platform::Vector3& direction) override;
    using RangedWeapon::Attack;
    void HomingAttack(HitEntity* owner, const platform::Vector3& targetPosition);
    void HomingAttack(HitEntity* owner, HitEntity* target);

private:
    platform::Vector3 BaseVelocity() const;
    // A pooled copy of the projectile template at the muzzle, facing as the muzzle does.
    template <class T>
    T* LaunchAtMuzzle();
};
