#pragma once
// The hit entity of a human NPC: the player's hits and kills on it are crimes, it drowns, and it is
// knocked down (or killed) into a pooled ragdoll posed like its body, which may get up again.
#include "npc/BaseStatusNPC.h"
#include "npc/RagdollStatus.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

#include "player/CharacterWaterSensor.h"
#include "weapons/EffectDifferentiator.h"

class HumanoidStatusNPC : public BaseStatusNPC {
public:
    static constexpr float DeductedHpForDrowning = 12.0f;
    static constexpr float VelocityTreshold = 30.0f;
    static constexpr float VelocityReduction = 5.0f;
    static constexpr const char* HipsPath = "metarig/hips";

    // -1 until the first human NPC wakes.
    static int SmallDynamicLayerNumber;

    platform::Ref<CharacterWaterSensor> WaterSensor;
    // False: contacts and speed never knock the NPC down.
    bool Ragdollable = true;
    platform::Ref<platform::GameObject> Ragdoll;
    // Seconds a dead ragdoll stays before it goes back to the pool; 0 or less: it stays.
    float RagdollDestroyTime = 0.0f;
    platform::Ref<::RagdollWakeUper> RagdollWakeUper;
    // Robots: their death ragdoll is never replaced by a damage-type ragdoll.
    bool IsTransformer = false;
    float LastWaterHeight = 0.0f;

    platform::GameObject* CurrentRagdoll() const { return currentRagdoll.get(); }
    ::RagdollWakeUper* CurrentWakeUper() const { return currentWakeUper.get(); }
    const platform::Vector3& RagdollStartVelocity() const { return ragdollStartVelocity; }

    void Awake() override;
    void Init() override;
    // Pool return: the ragdoll keeps its own lifetime.
    void DeInit() override;

    void OnHit(DamageType damageType, HitEntity* owner, float damage, const platform::Vector3& hitPos,
               const platform::Vector3& hitVector, float defenceReduction) override;
    void Drowning(float waterHeight, float counter) override;
    void OnDie(DamageType damageType) override;
    // Knocked down by a contact or a sudden speed: a ragdoll that may get up while alive.
    void KnockDown() override;

    void ReplaceOnRagdoll(bool canWakeUp, DamageType damageType);
    // The swap, then `force` as an impulse on the ragdoll's hips body (blasts).
    void ReplaceOnRagdoll(bool canWakeUp, const platform::Vector3& force, DamageType damageType);
    void ReplaceOnRagdoll(float health, platform::GameObject*& ragdoll);
    // The ragdoll now standing in, or none when nothing happened.
    void ReplaceOnRagdoll(bool canWakeUp, platform::GameObject*& ragdoll, DamageType damageType);
    // The ragdoll effect of a damage type: bubble, balloons and net their own, fire for the rest.
    static EffectDifferentiator::RagdollType EffectFor(DamageType damageType);
    platform::Transform* GetRagdollHips() const;
    // A body's hips: the rig names them "mixamorig:Hips" under "metarig"; "metarig/hips" is the
    // simple rig's name. Null when neither is there.
    static platform::Transform* FindHips(platform::Transform* root);

private:
    // The ragdoll's health is the person's unless `currentHealth` (0 or more) gives another.
    // With a damage type, a ragdoll that carries an effect selector shows that type's effect.
    void Swap(bool canWakeUp, platform::GameObject*& ragdoll, float currentHealth = -1.0f, const DamageType* damageType = nullptr);

    platform::Ref<platform::GameObject> currentRagdoll;
    platform::Ref<::RagdollWakeUper> currentWakeUper;
    platform::Vector3 ragdollStartVelocity;
};
