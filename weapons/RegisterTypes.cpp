#include "app/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/SceneLinks.h"
#include "weapons/Projectile.h"
#include "weapons/TargetManager.h"

void RegisterWeaponsTypes() {
    platform::TypeBuilder<TargetManager>("TargetManager")
        .Base<platform::GameBehaviour>()
        .Field("AimingLayerMask", &TargetManager::AimingLayerMask)
        .Field("ShootingLayerMask", &TargetManager::ShootingLayerMask)
        .Field("CrosshairImage", &TargetManager::CrosshairImage)
        .Field("CrosshairColor", &TargetManager::CrosshairColor)
        .Field("CrosshairStart", &TargetManager::CrosshairStart)
        .Field("autoAimPositioningSpeed", &TargetManager::autoAimPositioningSpeed)
        .Field("aimingUpdateRate", &TargetManager::aimingUpdateRate)
        .Field("AutoAimToggle", &TargetManager::AutoAimToggle)
        .Field("Camera", &TargetManager::Camera)
        .Field("HumanoidWeaponHoldPosition", &TargetManager::HumanoidWeaponHoldPosition);
    platform::TypeBuilder<Projectile>("Projectile")
        .Base<platform::GameBehaviour>()
        .Field("ExplosionPrefab", &Projectile::ExplosionPrefab)
        .Field("Trail", &Projectile::Trail)
        .Field("ExplosionRange", &Projectile::ExplosionRange)
        .Field("ExplosionDamage", &Projectile::ExplosionDamage)
        .Field("ExplosionForce", &Projectile::ExplosionForce)
        .Field("ProjectileDamage", &Projectile::ProjectileDamage)
        .Field("HitDamageType", &Projectile::HitDamageType)
        .Field("DefenceIgnorance", &Projectile::DefenceIgnorance)
        .Field("LifeTime", &Projectile::LifeTime)
        .Field("MaxFlightDistance", &Projectile::MaxFlightDistance);
    platform::TypeBuilder<BallisticProjectile>("BallisticProjectile")
        .Base<Projectile>()
        .Field("DetachedTrail", &BallisticProjectile::DetachedTrail)
        .Field("DetachedTrailLifeTime", &BallisticProjectile::DetachedTrailLifeTime);
    platform::TypeBuilder<HomingProjectile>("HomingProjectile")
        .Base<Projectile>()
        .Field("FirstPoint", &HomingProjectile::FirstPoint)
        .Field("Speed", &HomingProjectile::Speed);
    platform::TypeBuilder<DummyBulletMove>("DummyBulletMove").Base<platform::GameBehaviour>().Field("speed", &DummyBulletMove::speed);
    platform::TypeBuilder<PowerGuidedMove>("PowerGuidedMove")
        .Base<platform::GameBehaviour>()
        .Field("speed", &PowerGuidedMove::speed)
        .Field("target", &PowerGuidedMove::target)
        .Field("Offset", &PowerGuidedMove::Offset);
}
