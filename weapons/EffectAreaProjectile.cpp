/*
 * Ends a projectile's flight at its first contact. The collision handler damages what was struck,
 * sets off a pooled explosion and drops a pooled area started in the owner's name. It then calls
 * DeInit, which stops the body, schedules the area's return and puts the projectile back in its
 * pool. DeInit clears the owner and the area references, so whatever needs them has to run before
 * it.
 */
#include "weapons/EffectAreaProjectile.h"

#include "foundation/PoolManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"
#include "weapons/Explosion.h"

using platform::Quaternion;
using platform::Vector3;

void EffectAreaProjectile::OnCollision(const platform::Collision& collision) {
    // Only the first contact counts; later ones of the same step find it gone.
    if (!InFlight()) return;
    // Ended before any damage is dealt, so a contact reported meanwhile is turned away by the
    // check above.
    EndFlight();
    platform::Collider* struck = collision.collider();
    if (HitEntity* victim = struck ? struck->gameObject()->GetComponent<HitEntity>() : nullptr) {
        // Without contact points the victim is hit at the projectile's own position with a zero
        // normal.
        Vector3 point = transform()->position(), normal = Vector3::zero();
        if (collision.contactCount() > 0) {
            const platform::ContactPoint& c = collision.contacts().front();
            point = c.point();
            normal = c.normal();
        }
        victim->OnHit(HitDamageType, currentOwner.get(), ProjectileDamage, point, normal, DefenceIgnorance);
    }
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (pool && ExplosionPrefab)
        if (auto* kind = ExplosionPrefab->GetComponent<Game::Weapons::Explosion>())
            if (auto* blast = pool->GetFromPool<Game::Weapons::Explosion>(kind, transform()->position(), Quaternion::identity()))
                blast->Init(currentOwner.get(), ExplosionDamage, ExplosionRange);
    if (pool && AreaEffectPrefab) {
        platform::GameObject* area = pool->GetFromPool(AreaEffectPrefab.get(), transform()->position(), Quaternion::identity());
        if (area) {
            // Faces the world's origin, its up along the push of the impact.
            Vector3 up = collision.impulse().sqrMagnitude() > 1e-12f ? collision.impulse().normalized() : Vector3::up();
            area->transform()->LookAt(Vector3::zero(), up);
            // Kept for DeInit, which reads the effect's duration from the script.
            effectArea = area;
            effectAreaScript = area->GetComponent<EffectArea>();
            if (EffectArea* script = effectAreaScript.get()) script->Activate(currentOwner.get());
        }
    }
    DeInit();
}

void EffectAreaProjectile::DeInit() {
    EndFlight();
    ShowTrail(Trail.get(), false);
    if (platform::Rigidbody* rb = rigidBody.get()) {
        rb->set_velocity(Vector3::zero());
        rb->set_angularVelocity(Vector3::zero());
    }
    currentOwner = nullptr;
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (platform::GameObject* area = effectArea.get()) {
        // A delay of 5 and an effect of 10 seconds keep the area out for 15; without a script only
        // the delay counts.
        const float stay = ReturnToPoolDelay + (effectAreaScript ? effectAreaScript->EffectDuration : 0.0f);
        // With no pool, or one that refuses the area, it is switched off at once.
        if (!pool || !pool->ReturnToPoolWithDelay(area, stay)) area->SetActive(false);
    }
    effectArea = nullptr;
    effectAreaScript = nullptr;
    ReturnToPool();
}
