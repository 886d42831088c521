/*
 * Turns one overlap query into damage, knock-downs and pushes. The Init overloads store the
 * blast's values and run it at once. For each collider found, Affect works out distance,
 * direction, force and damage into members that AffectEntity and PushRagdoll read straight after,
 * so those members describe one target at a time. ExplosionSFX supplies the sound and the visuals,
 * from a pooled prefab or from its own emitters.
 */
#include "weapons/Explosion.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "foundation/PointSoundManager.h"
#include "foundation/PseudoDynamicObject.h"
#include "foundation/PoolManager.h"
#include "npc/BodyPartDamageReciever.h"
#include "npc/RagdollMark.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/RagdollStatus.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Transform.h"
#include "player/HitEntity.h"
#include "player/Human.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/VehicleStatus.h"

using namespace platform;

namespace Game::Weapons {

Ref<ExplosionSFX> ExplosionSFX::instance;

Explosion::Explosion() { explodedEntities.reserve(ExplodedCapacity); }

// Copies the settings but not the state of a running blast: the initiator, the current target and
// the list of entities already hit start fresh. The reserve is repeated because copying a vector
// need not carry its capacity over.
Explosion::Explosion(const Explosion& o)
    : Effect(o),
      AffectedLayerMask(o.AffectedLayerMask),
      ExplosionBlockerLayerMask(o.ExplosionBlockerLayerMask),
      ExplosionFxPrefab(o.ExplosionFxPrefab),
      ExplosionRange(o.ExplosionRange),
      MaxDamage(o.MaxDamage),
      DamageType(o.DamageType),
      MinDamageToReplaceHumanOnRagdoll(o.MinDamageToReplaceHumanOnRagdoll),
      ChangeHumanOnRagdoll(o.ChangeHumanOnRagdoll),
      MaxForce(o.MaxForce),
      ForceMultipliers(o.ForceMultipliers),
      currentMaxDamage(o.currentMaxDamage) {
    explodedEntities.reserve(ExplodedCapacity);
}

void Explosion::Init(HitEntity* initiator, std::span<GameObject* const> ignored) {
    explosionInitiator = initiator;
    currentMaxDamage = MaxDamage;
    Blast(ignored);
}

void Explosion::Init(HitEntity* initiator, float maxDamage, float explosionRange, std::span<GameObject* const> ignored) {
    explosionInitiator = initiator;
    MaxDamage = maxDamage;
    ExplosionRange = explosionRange;
    currentMaxDamage = maxDamage;
    Blast(ignored);
}

void Explosion::Init(HitEntity* initiator, float maxDamage, float explosionRange, float explosionForce,
                     std::span<GameObject* const> ignored) {
    // Has to be set before the call below, which runs the whole blast before it returns.
    MaxForce = explosionForce;
    Init(initiator, maxDamage, explosionRange, ignored);
}

namespace {
bool IsIgnored(const platform::Collider* c, std::span<GameObject* const> ignored) {
    // Matches the ignored object itself as well as anything beneath it, so naming a root spares
    // its whole hierarchy.
    for (GameObject* go : ignored)
        if (go && c->transform()->IsChildOf(go->transform())) return true;
    return false;
}
}  // namespace

namespace {
// Reference-stable (a deque), so a nested blast adding a level never moves an outer one's buffer.
std::deque<std::vector<platform::Collider*>> overlapBuffers;
// Number of blasts now running inside one another; it is also the index of the next free buffer.
size_t blastDepth = 0;

class BlastDepth {
public:
    // The outermost blast takes level 0 and one set off by its damage takes level 1. A buffer is
    // created at size 64, not merely reserved, because the query fills existing slots.
    BlastDepth() : level(blastDepth++) {
        if (overlapBuffers.size() <= level) overlapBuffers.emplace_back(64);
    }
    ~BlastDepth() { --blastDepth; }
    BlastDepth(const BlastDepth&) = delete;
    BlastDepth& operator=(const BlastDepth&) = delete;
    std::vector<platform::Collider*>& Buffer() { return overlapBuffers[level]; }

private:
    size_t level;
};
}  // namespace

void Explosion::Blast(std::span<GameObject* const> ignored) {
    const Vector3 origin = transform()->position();
    if (ExplosionSFX* sfx = ExplosionSFX::Instance()) sfx->Emit(origin, ExplosionFxPrefab.get());
    // One overlap buffer per nesting depth, so a blast set off by this one's damage walks its own;
    // the buffers keep their size, so a blast allocates nothing once they have grown.
    BlastDepth depth;
    std::vector<platform::Collider*>& hits = depth.Buffer();
    int n = 0;
    // A full buffer may have cut the result short, so it is doubled and the query repeated. Even
    // exactly 64 hits cause a second query, with 128 slots.
    while ((n = Physics::OverlapSphereNonAlloc(origin, ExplosionRange, hits, AffectedLayerMask)) == static_cast<int>(hits.size()))
        hits.resize(hits.size() * 2);
    // Only the first n slots belong to this query; later ones may hold colliders from an earlier
    // blast.
    for (int i = 0; i < n; ++i)
        if (hits[i]) Affect(hits[i], origin, ignored);
    explodedEntities.clear();
    oldLayersList.clear();
    // Returned last: were this copy back in the pool during the loop, a nested blast could take it
    // and overwrite the values still in use.
    if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(gameObject());
}

bool Explosion::Blocked(const Vector3& origin, const Vector3& target) const {
    // An empty mask means nothing shields a target, so no line is cast.
    if (ExplosionBlockerLayerMask == 0) return false;
    return Physics::Linecast(origin, target, ExplosionBlockerLayerMask);
}

void Explosion::Affect(platform::Collider* collider, const Vector3& origin, std::span<GameObject* const> ignored) {
    if (IsIgnored(collider, ignored)) return;
    // Measured to the nearest point of the bounds, not the centre, so large objects take damage by
    // their closest side. An origin inside the bounds gives distance 0, a zero direction and full
    // damage.
    currentTargetPos = collider->ClosestPointOnBounds(origin);
    Vector3 direction = currentTargetPos - origin;
    currentDistance = direction.magnitude();
    currentDirection = currentDistance > 0.00001f ? direction / currentDistance : Vector3::zero();
    // A range of 0 reaches only what touches the blast point, at full strength.
    float falloff = ExplosionRange > 0.0f ? 1.0f - currentDistance / ExplosionRange : (currentDistance <= 0.0f ? 1.0f : 0.0f);
    if (falloff < 0.0f) falloff = 0.0f;
    currentForce = MaxForce * falloff;
    // With range 10, damage 100 and force 1000, a target 4 away has falloff 0.6 and gets damage 60
    // and force 600.
    currentDamage = currentMaxDamage * falloff;

    GameObject* go = collider->gameObject();
    // The first match wins, so a prop that also carries a HitEntity is replaced by its dynamic
    // form and not damaged.
    if (auto* prop = go->GetComponent<PseudoDynamicObject>()) {
        if (!Blocked(origin, currentTargetPos))
            prop->ReplaceOnDynamic(currentDirection * currentForce * ForceMultipliers.PDO, Vector3::zero());
    } else if (auto* part = go->GetComponent<BodyPartDamageReciever>()) {
        // A body part passes the hit to the entity it belongs to, which is how several limbs lead
        // to the same target.
        AffectEntity(part->RerouteEntity.get(), Blocked(origin, currentTargetPos));
    } else if (auto* entity = go->GetComponent<HitEntity>()) {
        AffectEntity(entity, Blocked(origin, currentTargetPos));
    } else if (go->GetComponent<RagdollMark>()) {
        PushRagdoll(go->GetComponent<Rigidbody>(), Blocked(origin, currentTargetPos));
    }
}

void Explosion::AffectEntity(HitEntity* entity, bool blocked) {
    if (!entity || !entity->isActiveAndEnabled() || blocked) return;
    // One hit per entity and blast, with the damage of its first unshielded collider in query
    // order. Shielded colliders return above without being recorded, so a limb in the open still
    // counts after a covered one.
    for (HitEntity* done : explodedEntities)
        if (done == entity) return;
    entity->OnHit(DamageType, explosionInitiator.get(), currentDamage, currentTargetPos, currentDirection, 0.0f);
    explodedEntities.push_back(entity);
    // This flag also gates the ragdoll and vehicle pushes below, not just the knock-down of
    // humans.
    if (!ChangeHumanOnRagdoll) return;
    auto* human = dynamic_cast<Human*>(entity);
    // Checked after the hit, so a human killed by this very blast is not thrown here.
    if (human && !human->IsDead() && !human->RDExpInvul()) {
        // Thrown with a little lift so the body leaves the ground; it may get up again.
        human->ReplaceOnRagdoll(true, currentDirection * currentForce * ForceMultipliers.human + Vector3::up(), false);
    } else if (auto* npc = dynamic_cast<HumanoidStatusNPC*>(entity); npc && !npc->IsDead() && npc->Ragdollable) {
        npc->ReplaceOnRagdoll(true, currentDirection * currentForce * ForceMultipliers.human + Vector3::up(), DamageType::Bullet);
    } else if (auto* ragdoll = dynamic_cast<RagdollStatus*>(entity)) {
        PushRagdoll(ragdoll->GetComponent<Rigidbody>(), false);
    } else if (auto* vehicle = dynamic_cast<Game::Vehicle::VehicleStatus*>(entity)) {
        DrivableVehicle* body = vehicle->rootDrivableVehicle.get();
        Rigidbody* rb = body ? body->GetComponent<Rigidbody>() : nullptr;
        if (!rb) return;
        float m = dynamic_cast<DrivableTank*>(body) ? ForceMultipliers.hevyVehicle : ForceMultipliers.car;
        float r = Random::Range(0.3f, 1.0f);
        float s = currentDirection.y < 0.0f ? 1.0f : -1.0f;
        // For a car with force 600, direction (1, 0, 0) and a lift of 0.5, the multiplier 2 gives
        // an impulse of (1200, 600, 0).
        Vector3 force = (Vector3::up() * r + currentDirection) * (m * currentForce);
        // The axis is horizontal and square to the push, and its sign flips when the blast comes
        // from above. A push straight up or down gives a zero axis, and Push then skips the
        // torque.
        Vector3 torque = Vector3::Cross(currentDirection, Vector3::up()) * (m * currentForce * s * rb->mass());
        Push(rb, force, torque, false);
    }
}

void Explosion::PushRagdoll(Rigidbody* body, bool blocked) {
    // A limb weighs a few kilograms: the impulse is bounded like every throw of a body.
    const Vector3 impulse = currentDirection * currentForce * ForceMultipliers.ragdoll;
    // The bound applies to speed, so the impulse is divided by mass, limited and multiplied back.
    // The floor on the mass avoids division by zero; a missing body is left for Push to reject.
    Push(body, body ? Human::BoundThrow(impulse / std::max(body->mass(), 1e-3f)) * body->mass() : impulse, Vector3::zero(), blocked);
}

void Explosion::Push(Rigidbody* body, const Vector3& force, const Vector3& torque, bool blocked) {
    if (blocked || !body || body->mass() < MinMassToBeExploded) return;
    body->AddForce(force, ForceMode::Impulse);
    if (torque.sqrMagnitude() >= 1e-10f) body->AddTorque(torque, ForceMode::Impulse);
}

void ExplosionSFX::Awake() {
    // Emptied first, so waking again does not list the same emitters twice.
    emmiters.clear();
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>(true)) emmiters.emplace_back(ps);
    // The last one to wake becomes the shared instance.
    instance = this;
}

void ExplosionSFX::Emit(const Vector3& position, GameObject* prefab) { Emit(position, prefab, nullptr, 1.0f); }

void ExplosionSFX::Emit(const Vector3& position, GameObject* prefab, const std::shared_ptr<AudioClip>& customSound,
                        float customVolume) {
    ExplosionPrefab = prefab;
    if (PointSoundManager* sounds = PointSoundManager::Instance()) {
        if (customSound)
            sounds->PlaySoundAtPoint(position, customSound, customVolume);
        else
            sounds->PlaySoundAtPoint(position, Game::GlobalComponent::TypeOfSound::Explosion);
    }
    if (prefab) {
        PoolManager* pool = PoolManager::Instance();
        if (GameObject* copy = pool->GetFromPool(prefab, position, Quaternion::identity())) {
            copy->transform()->set_position(position);
            // The copy goes back after a fixed time, so an effect longer than PrefabDestructTime
            // is cut off.
            pool->ReturnToPoolWithDelay(copy, PrefabDestructTime);
        }
        return;
    }
    // Without a prefab this shared object moves to the blast and replays its own emitters.
    transform()->set_position(position);
    for (auto& ps : emmiters)
        if (ps) ps->Play();
}

}  // namespace Game::Weapons
