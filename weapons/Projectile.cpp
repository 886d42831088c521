/*
 * Launches, steers and ends pooled projectiles. An Init prepares the object and calls BeginFlight,
 * after which inFlight gates both the limits and the contacts. A contact deals damage and leaves a
 * blast, while running out of time or distance leaves none. Both ends go through DeInit, which
 * stops the body and gives the object back, so each reuse depends on a new Init. Ballistic
 * projectiles are not moved by this code; homing ones set their own position along two legs,
 * except in simple mode.
 */
#include "weapons/Projectile.h"

#include "foundation/PoolManager.h"
#include "npc/BodyPartDamageReciever.h"
#include "platform/math/Maths.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "weapons/Explosion.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using Game::Character::Stats::StatsList;

namespace {
HitEntity* EntityOf(platform::Collider* c) { return c ? c->gameObject()->GetComponent<HitEntity>() : nullptr; }
}  // namespace

// ---- Projectile

void Projectile::BeginFlight() {
    // The object must already stand at its launch point, since the range is measured from here.
    inFlight = true;
    launchTime = platform::Time::time();
    launchPosition = transform()->position();
}

void Projectile::FixedUpdate() {
    if (!inFlight) return;
    // A limit of 0 or less switches its test off. Distances are compared squared: a range of 50
    // ends the flight when the squared distance reaches 2500.
    const bool expired = LifeTime > 0.0f && platform::Time::time() - launchTime >= LifeTime;
    const bool outOfRange =
        MaxFlightDistance > 0.0f && (transform()->position() - launchPosition).sqrMagnitude() >= MaxFlightDistance * MaxFlightDistance;
    // It met nothing: back to the pool without a blast.
    if (expired || outOfRange) DeInit();
}

void Projectile::ShowTrail(GameObject* trail, bool on) {
    if (trail) trail->SetActive(on);
}

void Projectile::LeaveExplosion(HitEntity* owner, float damage, float force, bool withForce) {
    if (!ExplosionPrefab) return;
    PoolManager* pool = PoolManager::Instance();
    // Placed where the projectile is now, so this has to run before DeInit gives the object back.
    auto* blast = pool->GetFromPool<Game::Weapons::Explosion>(ExplosionPrefab.get()->GetComponent<Game::Weapons::Explosion>(),
                                                              transform()->position(), Quaternion::identity());
    if (!blast) return;
    // The shorter Init takes no force, so the force argument counts only when withForce is true.
    if (withForce)
        blast->Init(owner, damage, ExplosionRange, force);
    else
        blast->Init(owner, damage, ExplosionRange);
}

void Projectile::ReturnToPool() {
    PoolManager* pool = PoolManager::InstanceOrNull();
    // Without a pool, or if the pool refuses the object, it is switched off here so that a spent
    // projectile does not stay in the scene.
    if (!pool || !pool->ReturnToPool(gameObject())) gameObject()->SetActive(false);
}

// ---- BallisticProjectile

void BallisticProjectile::Init(HitEntity* owner) { Init(owner, 0.0f, -1.0f, DamageType::Explosion, 0.0f); }

void BallisticProjectile::Init(HitEntity* owner, float explosionMaxDamage, float projectileDamage, DamageType damageType,
                               float damageReduction) {
    currentOwner = owner;
    HitDamageType = damageType;
    DefenceIgnorance = damageReduction;
    // A value of -1 keeps what the projectile already has, while 0 is a real value: the short Init
    // sets the explosion damage to 0 but keeps the projectile damage. An override stays on the
    // object and is what a later -1 keeps.
    if (explosionMaxDamage != -1.0f) ExplosionDamage = explosionMaxDamage;
    if (projectileDamage != -1.0f) ProjectileDamage = projectileDamage;
    // The multiplied results have their own fields, so reuse does not multiply the base again: 100
    // at a multiplier of 1.5 gives 150 on each launch, not 225 on the second.
    finalExplosionDamage = ExplosionDamage;
    finalExplosionForce = ExplosionForce;
    if (auto* p = dynamic_cast<Player*>(owner)) {
        finalExplosionDamage *= p->stats.GetPlayerStat(StatsList::ExplosionDamageMult);
        finalExplosionForce *= p->stats.GetPlayerStat(StatsList::ExplosionForceMult);
    }
    rigidBody = GetComponent<platform::Rigidbody>();
    ShowTrail(Trail.get(), true);
    if (DetachedTrail) {
        PoolManager* pool = PoolManager::Instance();
        if (platform::ParticleSystem* smoke = pool->GetFromPool<platform::ParticleSystem>(DetachedTrail.get())) {
            smoke->transform()->SetParent(transform(), false);
            smoke->transform()->set_localPosition(Vector3::zero());
            smoke->transform()->set_localRotation(Quaternion::identity());
            smoke->Play();
            attachedTrail = smoke;
            // Lets the smoke go before the projectile is returned; otherwise it would go into the
            // pool as the projectile's child.
            pool->AddBeforeReturnEvent(gameObject(), PoolEventProcessor::PoolEvent::Bind(this, &BallisticProjectile::BeforeReturn));
        }
    }
    BeginFlight();
}

void BallisticProjectile::BeforeReturn(GameObject*) {
    platform::ParticleSystem* smoke = attachedTrail.get();
    // Cleared first, so a repeated call finds nothing to detach.
    attachedTrail = nullptr;
    if (!smoke) return;
    // The smoke stays in the air for its life time after the projectile is gone.
    smoke->transform()->SetParent(nullptr, true);
    smoke->Stop();
    PoolManager* pool = PoolManager::Instance();
    // Wipes leftover particles, so the next user of this smoke does not start with the old trail.
    pool->AddBeforeReturnEvent(smoke->gameObject(), PoolEventProcessor::PoolEvent::Bind(this, &BallisticProjectile::ClearTrail));
    pool->ReturnToPoolWithDelay(smoke->gameObject(), DetachedTrailLifeTime);
}

void BallisticProjectile::ClearTrail(GameObject* trail) {
    if (auto* ps = trail->GetComponent<platform::ParticleSystem>()) ps->Clear();
}

void BallisticProjectile::OnCollision(const platform::Collision& collision) {
    // Only the first contact counts; later ones of the same step find it gone.
    if (!InFlight()) return;
    // Ended before the damage and the blast, so a contact that either one sets off is already
    // ignored.
    EndFlight();
    if (HitEntity* victim = EntityOf(collision.collider())) {
        // These stand in when the collision carries no contact points.
        Vector3 point = transform()->position(), normal = Vector3::zero();
        if (collision.contactCount() > 0) {
            const platform::ContactPoint& c = collision.contacts().front();
            point = c.point();
            normal = c.normal();
        }
        victim->OnHit(HitDamageType, currentOwner.get(), ProjectileDamage, point, normal, DefenceIgnorance);
    }
    // The blast needs the owner and the position, so it comes before DeInit, which drops the owner
    // and returns the object.
    onHit();
    DeInit();
}

void BallisticProjectile::onHit() { LeaveExplosion(currentOwner.get(), finalExplosionDamage, finalExplosionForce, true); }

void BallisticProjectile::DeInit() {
    EndFlight();
    ShowTrail(Trail.get(), false);
    if (platform::Rigidbody* rb = rigidBody.get()) {
        // Cleared so that the next launch does not inherit this flight's motion.
        rb->set_velocity(Vector3::zero());
        rb->set_angularVelocity(Vector3::zero());
    }
    currentOwner = nullptr;
    ReturnToPool();
}

// ---- HomingProjectile

void HomingProjectile::SetUp() {
    // Resets the flight state of the last use, so each Init calls SetUp first and sets its own
    // target and mode afterwards. The start position is taken here, so the object must already be
    // in place.
    rigidbody = GetComponent<platform::Rigidbody>();
    if (!sphereCollider) sphereCollider = GetComponent<platform::SphereCollider>();
    ShowTrail(Trail.get(), true);
    startPosition = transform()->position();
    homingStep = 0.0f;
    homingToFirstPos = true;
    homingToTarget = false;
    haveTarget = false;
    havePosition = false;
    isSimple = false;
    // Off until clear of the launcher.
    if (sphereCollider) sphereCollider->set_enabled(false);
    BeginFlight();
}

void HomingProjectile::DamagesByRule(float explosionMaxDamage, float projectileDamage) {
    if (explosionMaxDamage != -1.0f) ExplosionDamage = explosionMaxDamage;
    if (projectileDamage != -1.0f) ProjectileDamage = projectileDamage;
}

Vector3 HomingProjectile::FirstPointAlongOwnAxes() const {
    const platform::Transform* t = transform();
    // Reads FirstPoint along the projectile's own axes: (0, 2, 5) lies 5 units ahead and 2 along
    // its up axis, whichever way it faces.
    return t->position() + t->right() * FirstPoint.x + t->up() * FirstPoint.y + t->forward() * FirstPoint.z;
}

void HomingProjectile::Init(HitEntity* owner) { Init(owner, 0.0f, -1.0f, DamageType::Explosion, 0.0f); }

void HomingProjectile::Init(HitEntity* owner, float, float projectileDamage, DamageType damageType, float damageReduction) {
    SetUp();
    currentOwner = owner;
    HitDamageType = damageType;
    DefenceIgnorance = damageReduction;
    ProjectileDamage = projectileDamage;
    currentTargetPos = transform()->position() + FirstPoint;
    havePosition = true;
    // In simple mode FixedUpdate neither moves nor turns the projectile; beyond the limits it only
    // switches the collider on once the launcher is cleared.
    isSimple = true;
}

void HomingProjectile::Init(const Vector3& position, HitEntity* owner, float explosionMaxDamage, float projectileDamage,
                            DamageType damageType, float damageReduction) {
    SetUp();
    currentOwner = owner;
    HitDamageType = damageType;
    DefenceIgnorance = damageReduction;
    DamagesByRule(explosionMaxDamage, projectileDamage);
    // This is the second leg; currentTargetPos holds the first, which leads away from the
    // launcher.
    endPosition = position;
    currentTargetPos = FirstPointAlongOwnAxes();
    havePosition = true;
}

void HomingProjectile::Init(HitEntity* target, HitEntity* owner, float explosionMaxDamage, float projectileDamage,
                            DamageType damageType, float damageReduction) {
    SetUp();
    currentOwner = owner;
    HitDamageType = damageType;
    DefenceIgnorance = damageReduction;
    DamagesByRule(explosionMaxDamage, projectileDamage);
    currentTargetPos = FirstPointAlongOwnAxes();
    // Follows the whole entity, so the aim offset is the entity's and not the part's.
    if (auto* part = dynamic_cast<BodyPartDamageReciever*>(target)) target = part->RerouteEntity.get();
    currentTarget = target;
    // Set even for a null target: FixedUpdate then treats the target as lost and ends the flight
    // at lastTargetAim, which is the first point in that case.
    haveTarget = true;
    lastTargetAim = target ? target->transform()->position() + target->NPCShootVectorOffset() : currentTargetPos;
}

float HomingProjectile::StepTowards(const Vector3& goal, float dt) {
    // Counts the total distance flown on this leg, and the position is that share of the line from
    // startPosition to the goal. At speed 10 and 0.02 seconds a call adds 0.2, so after 50 calls
    // on a leg of 20 units the projectile is halfway. A moving goal swings the whole line, and the
    // projectile keeps its share of it.
    homingStep += dt * Speed;
    const float length = (goal - startPosition).magnitude();
    // A leg of almost no length counts as finished, which avoids dividing by zero.
    const float t = length > 1e-5f ? platform::Maths::Clamp01(homingStep / length) : 1.0f;
    const Vector3 p = Vector3::Lerp(startPosition, goal, t);
    transform()->set_position(p);
    return (goal - p).magnitude();
}

void HomingProjectile::FixedUpdate() {
    Projectile::FixedUpdate();
    // The base step may just have ended the flight and returned the object, so it must not be
    // moved any further.
    if (!InFlight()) return;
    const float dt = platform::Time::deltaTime();
    platform::Transform* t = transform();
    if (isSimple) {
        if (sphereCollider && !sphereCollider->enabled() && (t->position() - startPosition).magnitude() >= ClearOfLauncherDistance)
            sphereCollider->set_enabled(true);
        return;
    }
    if (homingToFirstPos) {
        const float left = StepTowards(currentTargetPos, dt);
        const Vector3 look = currentTargetPos - t->position();
        // At the goal the remaining vector is too short to give a direction, so the last rotation
        // is kept.
        if (look.sqrMagnitude() > 1e-10f) t->set_rotation(Quaternion::LookRotation(look));
        if (left <= 0.1f) {
            homingToFirstPos = false;
            homingToTarget = true;
            // The second leg is measured from here. Without both resets, the distance already
            // flown would throw the projectile ahead on the new line.
            startPosition = t->position();
            homingStep = 0.0f;
            // Reaching the first point counts as being clear of the launcher.
            if (sphereCollider) sphereCollider->set_enabled(true);
        }
        return;
    }
    if (!homingToTarget) return;
    if (haveTarget) {
        HitEntity* target = currentTarget.get();
        if (!target) {
            // The target was destroyed: finish the flight at the point where it was last seen.
            haveTarget = false;
            // Switches to the fixed-point flight, and the block below moves the projectile in this
            // same step.
            havePosition = true;
            endPosition = lastTargetAim;
            startPosition = t->position();
            homingStep = 0.0f;
        } else {
            lastTargetAim = target->transform()->position() + target->NPCShootVectorOffset();
            const Vector3 look = target->transform()->position() - t->position();
            if (look.sqrMagnitude() > 1e-10f) t->set_rotation(Quaternion::LookRotation(look));
            StepTowards(lastTargetAim, dt);
            // There is no arrival test: once the share reaches 1 the projectile sticks to the aim
            // point until a contact or a limit ends the flight.
            return;
        }
    }
    if (havePosition) {
        const Vector3 look = endPosition - t->position();
        if (look.sqrMagnitude() > 1e-10f) t->set_rotation(Quaternion::LookRotation(look));
        // Parked at the point until something touches it.
        if (StepTowards(endPosition, dt) <= 0.01f) havePosition = false;
    }
}

void HomingProjectile::OnCollisionEnter(const platform::Collision& collision) {
    Vector3 point = transform()->position(), normal = Vector3::zero();
    if (collision.contactCount() > 0) {
        const platform::ContactPoint& c = collision.contacts().front();
        point = c.point();
        normal = c.normal();
    }
    Impact(collision.collider(), point, normal);
}

void HomingProjectile::OnTriggerEnter(platform::Collider* other) {
    // A touch before the collider is switched on, such as one with the launcher, is ignored.
    if (!sphereCollider || !sphereCollider->enabled()) return;
    const Vector3 p = transform()->position();
    const Vector3 point = other ? other->ClosestPointOnBounds(p) : p;
    // A trigger brings no contact points, so the nearest point on the other's bounds and the
    // reversed facing take their place.
    Impact(other, point, -transform()->forward());
}

void HomingProjectile::Impact(platform::Collider* other, const Vector3& point, const Vector3& normal) {
    // Both contact routes meet here and the first one ends the flight, so a collision and a
    // trigger in the same step deal damage once.
    if (!InFlight()) return;
    EndFlight();
    if (HitEntity* victim = EntityOf(other)) victim->OnHit(DamageType::Explosion, currentOwner.get(), ProjectileDamage, point, normal, 0.0f);
    onHit();
    DeInit();
}

void HomingProjectile::onHit() { LeaveExplosion(currentOwner.get(), ExplosionDamage, 0.0f, false); }

void HomingProjectile::DeInit() {
    EndFlight();
    ShowTrail(Trail.get(), false);
    if (platform::Rigidbody* rb = rigidbody.get()) {
        rb->set_velocity(Vector3::zero());
        rb->set_angularVelocity(Vector3::zero());
    }
    if (sphereCollider) sphereCollider->set_enabled(false);
    ReturnToPool();
    currentOwner = nullptr;
    currentTarget = nullptr;
    homingToFirstPos = homingToTarget = haveTarget = havePosition = isSimple = false;
}

// ---- movers

void DummyBulletMove::LateUpdate() {
    platform::Transform* t = transform();
    // Advances by speed times frame time: at 100 and 0.02 seconds that is 2 units, with no limit
    // or contact test.
    t->set_position(t->position() + t->forward() * (speed * platform::Time::deltaTime()));
}

void PowerGuidedMove::Update() {
    platform::Transform* t = transform();
    const float dt = platform::Time::deltaTime();
    if (platform::Transform* goal = target.get()) {
        // Closes a share of the remaining gap each frame, so it slows as it nears: at speed 5 and
        // 0.02 seconds a gap of 10 shrinks to 9, then 8.1. The clamp keeps a long frame from
        // overshooting.
        t->set_position(Vector3::Lerp(t->position(), goal->position() + Offset, platform::Maths::Clamp01(dt * speed)));
    } else {
        // Without a target it flies straight ahead at five times speed, so 5 gives 25 units per
        // second.
        t->set_position(t->position() + t->forward() * (dt * speed * 5.0f));
    }
}
