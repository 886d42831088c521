#pragma once
// Trigger volumes that keep a list of what is inside them while active: the base lists colliders,
// the growing kind widens its sphere as it runs, the damage-over-time kind hits every entity inside
// at a fixed period. An area may drive a visual.
#include <vector>

#include "platform/math/LayerMask.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "player/DamageType.h"
#include "weapons/BaseFX.h"

class HitEntity;

class EffectArea : public platform::GameBehaviour {
public:
    bool DebugLog = false;
    platform::Ref<platform::Collider> TriggerCollider;
    // Below 0.001 the area is permanent (active while enabled); otherwise it ends itself.
    float EffectDuration = 0.0f;
    platform::LayerMask AffectedLayers;
    platform::Ref<BaseFX> VisualEffects;

    bool IsActive() const { return effectIsActive; }
    const std::vector<platform::Ref<platform::Collider>>& AffectedColliders() const { return affectedColliders; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;

    virtual void Activate();
    void Activate(HitEntity* initiator);
    virtual void Deactivate();
    virtual void StartEffect();
    virtual void StopEffect() {}
    // What the collider's shape overlaps now, on the affected layers.
    virtual std::vector<platform::Collider*> CheckTrigger(platform::Collider* sensorCollider);
    void SetIgnorable(const std::vector<platform::Collider*>& ignorableObjects);

protected:
    bool Ignored(const platform::Collider* c) const;
    bool AddCollider(platform::Collider* c);
    bool InLayers(const platform::Collider* c) const;

    std::vector<platform::Ref<platform::Collider>> affectedColliders;
    bool effectIsActive = false;
    std::vector<platform::Ref<platform::Collider>> ignoreColliders;
    float activationTime = 0.0f;
    platform::Ref<HitEntity> areaInitiator;
};

class EffectGrowingArea : public EffectArea {
public:
    bool DebugLog_EGArea = false;
    float MinRadius = 1.0f;
    float MaxRadius = 1.0f;
    float GrowPerSecond = 0.0f;
    bool StartFromMin = true;

    float CurrRadius() const { return currRadius; }
    void SetAreaRadius(float radius);
    void Awake() override;
    void FixedUpdate() override;
    void Activate() override;

protected:
    float defaultRadius = 0.0f;
    float currRadius = 0.0f;
    platform::Ref<platform::SphereCollider> sphereTriggerCollider;
};

class DamageOverTimeArea : public EffectGrowingArea {
public:
    bool DebugLog_DoTArea = false;
    float TicPeriod = 1.0f;
    float DamagePerTic = 100.0f;
    ::DamageType DamageType = ::DamageType::Instant;

    const std::vector<platform::Ref<HitEntity>>& AffectedHitEntities() const { return affectedHitEntities; }
    void SetIgnorable(const std::vector<HitEntity*>& ignorableObjects);
    void FixedUpdate() override;
    void Activate() override;
    void Deactivate() override;
    void StartEffect() override {}
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;

private:
    void AddEntity(HitEntity* entity);
    void RemoveEntity(HitEntity* entity);
    static HitEntity* EntityOf(platform::Collider* c);

    std::vector<platform::Ref<HitEntity>> affectedHitEntities;
    std::vector<platform::Ref<HitEntity>> ignoreHitEntities;
    float lastTicTime = 0.0f;
};
