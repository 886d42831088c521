/*
 * Turns hits and collisions on one ragdoll bone into damage on the shared `RagdollStatus`. Hits
 * come through `OnHit` and are scaled by the bone's multiplier; physics contacts come through
 * `OnCollisionEnter` into `TakeCollision`, which filters them by owner, layer and strength.
 * `RdStatus` and `rootParent` are set from outside, and once `DeInit` clears them both paths do
 * nothing.
 */
#include "npc/RagdollDamageReciever.h"

#include <cmath>

#include "foundation/PoolManager.h"
#include "npc/RagdollStatus.h"
#include "platform/scene/Transform.h"

using platform::Vector3;

int RagdollDamageReciever::TerrainLayerNumber = -1;
int RagdollDamageReciever::SimpleStaticObjectLayerNumber = -1;
int RagdollDamageReciever::ComplexStaticObjectLayerNumber = -1;
int RagdollDamageReciever::WaterLayerNumber = -1;

void RagdollDamageReciever::Awake() {
    HitEntity::Awake();
    // The layer numbers are static, so one lookup serves all receivers; it is repeated at the next
    // wake-up only while the Terrain number is still negative.
    if (TerrainLayerNumber < 0) {
        TerrainLayerNumber = platform::LayerNames::NameToLayer("Terrain");
        SimpleStaticObjectLayerNumber = platform::LayerNames::NameToLayer("SimpleStaticObject");
        ComplexStaticObjectLayerNumber = platform::LayerNames::NameToLayer("ComplexStaticObject");
        WaterLayerNumber = platform::LayerNames::NameToLayer("Water");
    }
    if (!rigidBody) rigidBody = GetComponent<platform::Rigidbody>();
}

// Without a body the bone counts as still, so it can't hold back the get-up check.
float RagdollDamageReciever::Magnitude() const {
    platform::Rigidbody* rb = rigidBody.get();
    return rb ? rb->velocity().magnitude() : 0.0f;
}

void RagdollDamageReciever::DeInit() {
    if (platform::GameObject* sensor = RecieverSensor.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(sensor);
    RecieverSensor = nullptr;
    RdStatus = nullptr;
    rootParent = nullptr;
}

void RagdollDamageReciever::OnHit(DamageType damageType, HitEntity* owner, float damage, const Vector3& hitPos,
                                  const Vector3& hitVector, float defenceReduction) {
    RagdollStatus* status = RdStatus.get();
    if (!status) return;
    status->OnHit(damageType, owner, damage * DamageMultiplier, hitPos, hitVector, defenceReduction);
    SpecifficEffect(hitPos);
}

void RagdollDamageReciever::OnCollisionEnter(const platform::Collision& collision) {
    if (collision.contactCount() == 0) return;
    const platform::ContactPoint first = collision.GetContact(0);
    TakeCollision(collision.relativeVelocity(), first.normal(), first.point(), collision.collider());
}

void RagdollDamageReciever::TakeCollision(const Vector3& relativeVelocity, const Vector3& normal, const Vector3& point,
                                          platform::Collider* other) {
    RagdollStatus* status = RdStatus.get();
    if (!status || !other) return;
    // Contacts between parts of the same ragdoll end here; otherwise its own limbs would hurt it.
    if (rootParent && other->transform()->IsChildOf(rootParent.get())) return;
    const int layer = other->gameObject()->layer();
    const bool ground = layer == TerrainLayerNumber || layer == SimpleStaticObjectLayerNumber || layer == ComplexStaticObjectLayerNumber;
    // The ground hurts only a body that lies free, not one the get-up animation moves.
    if (ground && (!status->wakeUper || status->wakeUper->CurrentState != RagdollState::Ragdolled)) return;
    // Only the speed along the normal counts: a velocity of (8, -7, 0) against the normal (0, -1,
    // 0) gives 7, over the limit of 6, while the sideways 8 is ignored.
    const float impact = Vector3::Dot(relativeVelocity, normal);
    if (std::fabs(impact) < CollisionTreshold) return;
    if (status->wakeUper && status->wakeUper->IsPlayer() && layer == 13) return;
    status->OnHit(DamageType::Collision, nullptr, impact, point, normal.normalized(), 0.0f);
}
