#pragma once
// Pooled physical projectiles fired by launchers: a ballistic one flies as a rigid body and blows up
// at its first contact; a homing one flies to a point ahead of the muzzle, then closes in on a target
// entity or point at constant speed. Both hit what they touch directly, leave a pooled explosion and
// go back to the pool. One that touches nothing goes back after its range or its life time.
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/DamageType.h"
#include "player/HitEntity.h"

namespace platform {
class SphereCollider;
}

class Projectile : public platform::GameBehaviour {
public:
    // Seconds a projectile that touches nothing stays out before it goes back unexploded.
    static constexpr float DefaultLifeTime = 10.0f;

    platform::Ref<platform::GameObject> ExplosionPrefab;
    platform::Ref<platform::GameObject> Trail;
    float ExplosionRange = 0.0f;
    float ExplosionDamage = 0.0f;
    float ExplosionForce = 0.0f;
    float ProjectileDamage = 0.0f;
    DamageType HitDamageType = DamageType::Explosion;
    float DefenceIgnorance = 0.0f;
    // Limits of a flight that meets nothing: life time in seconds (0 = none) and distance from the
    // launch point (0 = none; the launcher sets its attack distance).
    float LifeTime = DefaultLifeTime;
    float MaxFlightDistance = 0.0f;

    virtual void onHit() = 0;
    virtual void Init(HitEntity* owner) = 0;
    virtual void Init(HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
                      float damageReduction) = 0;
    virtual void DeInit() = 0;

    // Whether it is out of the pool and flying (or parked) since its last Init.
    bool InFlight() const { return inFlight; }

    void FixedUpdate() override;

protected:
    // Starts the range and life-time watch at the current position.
    void BeginFlight();
    void EndFlight() { inFlight = false; }
    // Takes a pooled explosion at the position and blasts it.
    void LeaveExplosion(HitEntity* owner, float damage, float force, bool withForce);
    static void ShowTrail(platform::GameObject* trail, bool on);
    // Back to the pool (or deactivated when not pooled).
    void ReturnToPool();

private:
    bool inFlight = false;
    float launchTime = 0.0f;
    platform::Vector3 launchPosition;
};

class BallisticProjectile : public Projectile {
public:
    platform::Ref<platform::ParticleSystem> DetachedTrail;
    float DetachedTrailLifeTime = 0.0f;


    void onHit() override;
    void Init(HitEntity* owner) override;
    void Init(HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
              float damageReduction) override;
    void DeInit() override;
    virtual void OnCollision(const platform::Collision& collision);

    void OnCollisionEnter(const platform::Collision& collision) override { OnCollision(collision); }

    float FinalExplosionDamage() const { return finalExplosionDamage; }
    float FinalExplosionForce() const { return finalExplosionForce; }
    HitEntity* CurrentOwner() const { return currentOwner.get(); }

protected:
    platform::Ref<platform::Rigidbody> rigidBody;
    platform::Ref<HitEntity> currentOwner;
    float finalExplosionDamage = 0.0f;
    float finalExplosionForce = 0.0f;

private:
    void BeforeReturn(platform::GameObject* pooled);
    void ClearTrail(platform::GameObject* trail);
    platform::Ref<platform::ParticleSystem> attachedTrail;
};

class HomingProjectile : public Projectile {
public:
    // Distance from the launch point within which the contact collider stays off.
    static constexpr float ClearOfLauncherDistance = 1.2f;

    platform::Vector3 FirstPoint;
    float Speed = 10.0f;


    void onHit() override;
    void Init(HitEntity* owner) override;
    // An ordinary launch: flies on its launch velocity only.
    void Init(HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
              float damageReduction) override;
    void Init(const platform::Vector3& position, HitEntity* owner, float explosionMaxDamage, float projectileDamage,
              DamageType damageType, float damageReduction);
    void Init(HitEntity* target, HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
              float damageReduction);
    void DeInit() override;

    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    void OnTriggerEnter(platform::Collider* other) override;

    bool HomingToFirstPos() const { return homingToFirstPos; }
    bool HomingToTarget() const { return homingToTarget; }
    bool HaveTarget() const { return haveTarget; }
    bool HavePosition() const { return havePosition; }
    HitEntity* CurrentTarget() const { return currentTarget.get(); }
    platform::Vector3 EndPosition() const { return endPosition; }

private:
    void SetUp();
    void DamagesByRule(float explosionMaxDamage, float projectileDamage);
    platform::Vector3 FirstPointAlongOwnAxes() const;
    void Impact(platform::Collider* other, const platform::Vector3& point, const platform::Vector3& normal);
    // Moves `Speed` units along the line from startPosition towards the goal; true once there.
    float StepTowards(const platform::Vector3& goal, float dt);

    float homingStep = 0.0f;
    platform::Ref<platform::Rigidbody> rigidbody;
    platform::Ref<HitEntity> currentOwner;
    platform::Vector3 currentTargetPos, endPosition, startPosition;
    platform::Ref<HitEntity> currentTarget;
    // The target's aim point when last seen; the flight goes on there if the target is destroyed.
    platform::Vector3 lastTargetAim;
    bool homingToFirstPos = false;
    bool homingToTarget = false;
    bool haveTarget = false;
    bool havePosition = false;
    bool isSimple = false;
    platform::Ref<platform::Collider> sphereCollider;
};

// A visual bullet moving along its forward axis.
class DummyBulletMove : public platform::GameBehaviour {
public:
    float speed = 10.0f;
    void LateUpdate() override;
};

// The guided visual of the thrown powers: closes in on a target exponentially, else flies straight.
class PowerGuidedMove : public platform::GameBehaviour {
public:
    float speed = 0.0f;
    platform::Ref<platform::Transform> spawnPoint;
    platform::Ref<platform::Transform> target;
    platform::Vector3 Offset;
    void Update() override;
};
