#pragma once
// The hit entity of one ragdoll bone: what hits the bone (head shots five times over) and hard knocks
// against the ground really hurt the ragdoll's status.
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

class RagdollStatus;
namespace platform {
class Transform;
}

class RagdollDamageReciever : public HitEntity {
public:
    static constexpr float CollisionTreshold = 6.0f;
    // -1 until the first receiver wakes.
    static int TerrainLayerNumber;
    static int SimpleStaticObjectLayerNumber;
    static int ComplexStaticObjectLayerNumber;
    static int WaterLayerNumber;

    platform::Ref<RagdollStatus> RdStatus;
    // The pooled chest sensor (chest bone only).
    platform::Ref<platform::GameObject> RecieverSensor;
    platform::Ref<platform::Rigidbody> rigidBody;
    platform::Ref<platform::Transform> rootParent;
    float DamageMultiplier = 1.0f;

    void Awake() override;
    void Start() override {}
    void OnCollisionEnter(const platform::Collision& collision) override;
    // A bone's contact with the other side's velocity relative to it and the normal pointing at it.
    void TakeCollision(const platform::Vector3& relativeVelocity, const platform::Vector3& normal, const platform::Vector3& point,
                       platform::Collider* other);

    float Magnitude() const;
    platform::Rigidbody* BodyPartRigidbody() const { return rigidBody.get(); }
    // Disarmed: the chest sensor goes back to its pool.
    void DeInit();

    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override;
    void OnDie(DamageType) override {}
};
