#pragma once
// A pooled blast that does all its work in one call: damage with linear falloff, knock-downs and
// pushes for everything in range, then straight back to the pool.
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/math/Vector3.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/DamageType.h"

class HitEntity;
namespace platform {
class Collider;
class Rigidbody;
}

namespace Game::Weapons {

enum class ExplodableTypes : int32_t { None = 0, Rigidbody = 1, HitEntity = 2, BodyPartDMGReceiver = 3, PDO = 4, Ragdoll = 5 };

struct ForceMultipliers {
    float none = 1.5f;
    float car = 2.0f;
    float motorcycle = 1.5f;
    float human = 5.0f;
    float ragdoll = 5.0f;
    float PDO = 1.5f;
    float hevyVehicle = 0.3f;
};

class Effect : public platform::GameBehaviour {
public:
    virtual void Init() {}
    virtual void DeInit() {}
};

class Explosion : public Effect {
public:
    static constexpr float MinMassToBeExploded = 4.5f;
    static constexpr size_t ExplodedCapacity = 100;

    int AffectedLayerMask = ~0;
    int ExplosionBlockerLayerMask = 0;
    platform::Ref<platform::GameObject> ExplosionFxPrefab;
    float ExplosionRange = 10.0f;
    float MaxDamage = 100.0f;
    ::DamageType DamageType = ::DamageType::Explosion;
    float MinDamageToReplaceHumanOnRagdoll = 10.0f;
    bool ChangeHumanOnRagdoll = false;
    float MaxForce = 1000.0f;
    Game::Weapons::ForceMultipliers ForceMultipliers;

    Explosion();
    Explosion(const Explosion& other);

    // Blasts with the values last stored on this copy.
    void Init(HitEntity* initiator, std::span<platform::GameObject* const> ignored = {});
    // Stores damage and range on the copy (later two-argument blasts reuse them), then blasts.
    void Init(HitEntity* initiator, float maxDamage, float explosionRange, std::span<platform::GameObject* const> ignored = {});
    // Also stores the force on the copy.
    void Init(HitEntity* initiator, float maxDamage, float explosionRange, float explosionForce,
              std::span<platform::GameObject* const> ignored = {});

    // Impulse then torque impulse, unless the target is shielded, missing or too light.
    static void Push(platform::Rigidbody* body, const platform::Vector3& force, const platform::Vector3& torque, bool blocked);
    // A push of a ragdoll part, its speed change bounded as every throw of a body is.
    void PushRagdoll(platform::Rigidbody* body, bool blocked);

private:
    void Blast(std::span<platform::GameObject* const> ignored);
    void Affect(platform::Collider* collider, const platform::Vector3& origin, std::span<platform::GameObject* const> ignored);
    void AffectEntity(HitEntity* entity, bool blocked);
    bool Blocked(const platform::Vector3& origin, const platform::Vector3& target) const;

    platform::Ref<HitEntity> explosionInitiator;
    platform::Vector3 currentTargetPos;
    platform::Vector3 currentDirection;
    float currentMaxDamage = 100.0f;
    float currentForce = 0.0f;
    float currentDistance = 0.0f;
    float currentDamage = 0.0f;
    std::vector<int> oldLayersList;
    std::vector<HitEntity*> explodedEntities;
};

// The scene's blast effect and sound player.
class ExplosionSFX : public platform::GameBehaviour {
public:
    static ExplosionSFX* Instance() { return instance.get(); }

    float PrefabDestructTime = 3.0f;
    std::vector<platform::Ref<platform::ParticleSystem>> emmiters;
    platform::Ref<platform::GameObject> ExplosionPrefab;

    void Awake() override;
    void Emit(const platform::Vector3& position, platform::GameObject* prefab);
    void Emit(const platform::Vector3& position, platform::GameObject* prefab,
              const std::shared_ptr<platform::AudioClip>& customSound, float customVolume);

private:
    static platform::Ref<ExplosionSFX> instance;
};

}  // namespace Game::Weapons
